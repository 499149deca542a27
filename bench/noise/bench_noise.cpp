// Decoding the same songs through the sound layer and through the raw
// libraries in one run: MP3 through the MP3 source beside libmpg123 alone,
// and the game's main theme through the module player beside libxmp.

#include "kesto/noise/data_source.h"
#include "songs.h"
#include "xm_writer.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <mpg123.h>
#include <string>
#include <vector>
#include <xmp.h>

namespace {

// The file is read whole from the TARBELL_NOISE_DATA directory. A file that cannot be opened
// yields an empty vector.
std::vector<std::uint8_t> file(const char* name) {
    std::ifstream in(std::string(TARBELL_NOISE_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes are loaded on the first call and reused after that; song() works the same way.
const std::vector<std::uint8_t>& mp3() {
    static const auto bytes = file("mpeg1_stereo.mp3");
    return bytes;
}

const std::vector<std::uint8_t>& song() {
    static const auto bytes = tarbell::music::write_xm(tarbell::music::main_theme());
    return bytes;
}

// This is ten seconds of stereo frames at 22050 Hz.
constexpr std::size_t song_frames = 22050 * 10;

// Each iteration builds a fresh source and reads up to 4,096 stereo frames at a time, until read
// returns 0.
void Mp3Source(benchmark::State& state) {
    std::vector<std::int16_t> out(4096 * 2);
    for (auto _ : state) {
        auto source = kesto::noise::mp3_from_bytes(mp3(), "bench.mp3");
        std::size_t frames = 0;
        while (std::size_t n = source->read(out.data(), 4096))
            frames += n;
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * mp3().size()));
}
BENCHMARK(Mp3Source);

void Mp3Baseline(benchmark::State& state) {
    std::vector<std::int16_t> out(4096 * 2);
    for (auto _ : state) {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        // The handle is limited to 44100 Hz, stereo, signed 16-bit output, and the whole file is
        // fed before any read. Decoding stops at the first code other than OK or NEW_FORMAT.
        mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0);
        mpg123_format_none(h);
        mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(h);
        mpg123_feed(h, mp3().data(), mp3().size());
        std::size_t done = 0, frames = 0;
        int rc;
        // out.size() × 2 is 16,384 bytes, or 4,096 frames. Each frame is 4 bytes: 2 channels of 2
        // bytes each.
        while ((rc = mpg123_read(h, out.data(), out.size() * 2, &done)) == MPG123_OK ||
               rc == MPG123_NEW_FORMAT)
            frames += done / 4;
        mpg123_delete(h);
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * mp3().size()));
}
BENCHMARK(Mp3Baseline);

void XmPlayer(benchmark::State& state) {
    std::vector<std::int16_t> out(4096 * 2);
    for (auto _ : state) {
        auto source = kesto::noise::xm_from_bytes(song(), "bench.xm");
        // At 4,096 frames per read, it takes 54 reads to reach 220,500 frames, because 53 reads
        // give only 217,088.
        for (std::size_t done = 0; done < song_frames;)
            done += source->read(out.data(), 4096);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * song_frames));
}
BENCHMARK(XmPlayer);

void XmBaseline(benchmark::State& state) {
    std::vector<std::int16_t> out(4096 * 2);
    for (auto _ : state) {
        xmp_context ctx = xmp_create_context();
        xmp_load_module_from_memory(ctx, const_cast<std::uint8_t*>(song().data()),
                                    long(song().size()));
        xmp_start_player(ctx, 22050, 0);
        // Each call fills 16,384 bytes, which is 4,096 frames of 16-bit stereo, so this loop also
        // makes 54 calls.
        for (std::size_t done = 0; done < song_frames; done += 4096)
            xmp_play_buffer(ctx, out.data(), int(out.size() * 2), 0);
        xmp_end_player(ctx);
        xmp_release_module(ctx);
        xmp_free_context(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * song_frames));
}
BENCHMARK(XmBaseline);

} // namespace

BENCHMARK_MAIN();
