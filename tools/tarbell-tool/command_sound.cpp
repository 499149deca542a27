// tarbell-tool sound and listen: what a sound or song gives, as a WAV file.
//
// "sound" writes what the data source delivers, at its own rate and channel
// count; "listen" plays it through the game's mixer (22050 Hz stereo), as an
// effect on a static channel or, with --music, on a streamed channel the way
// the music player does. Both stop at the end of the sound (a song at its
// end, or after 600 s) or after --seconds.

#include "commands.h"
#include "kesto/gluck.h"
#include "kesto/noise/data_source.h"
#include "kesto/noise/mixer_hardware.h"
#include "kesto/noise/properties.h"
#include "kesto/resource/resource.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tarbell::tool {
namespace {

namespace noise = kesto::noise;

// This is both the default length and the largest value --seconds accepts.
constexpr double longest_seconds = 600;

// The header and every sample are collected in one byte buffer and written with a single fwrite.
// At 22050 Hz stereo, the byte rate is 22050·2·2 = 88200 and the block alignment is 4.
void write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int rate,
               int channels) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw kesto::GluckBadResource("tarbell::tool::sound", "cannot create the file", path);
    std::vector<std::uint8_t> h;
    // The lowest byte goes first, as WAV needs little-endian fields.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        h.push_back(std::uint8_t(v)), h.push_back(std::uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { h.insert(h.end(), t, t + 4); };
    // Two bytes per 16-bit sample. The RIFF size, 36 + bytes, counts everything after its own
    // first 8 bytes: the 36 header bytes that remain, plus the data.
    const auto bytes = std::uint32_t(samples.size() * 2);
    // A fmt chunk of 16 bytes with format 1, uncompressed PCM.
    tag("RIFF"), u32(36 + bytes), tag("WAVE"), tag("fmt "), u32(16), u16(1);
    u16(std::uint16_t(channels)), u32(std::uint32_t(rate)), u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2)), u16(16), tag("data"), u32(bytes);
    // The cast keeps the two's complement bits, so a negative sample such as -1 is stored as
    // 0xFFFF.
    for (std::int16_t s : samples)
        u16(std::uint16_t(s));
    // The file is closed before any error is thrown, so it is not left open on failure.
    const bool ok = std::fwrite(h.data(), 1, h.size(), f) == h.size() && std::fflush(f) == 0;
    if (std::fclose(f) != 0 || !ok)
        throw kesto::GluckBadResource("tarbell::tool::sound", "cannot write the file", path);
}

struct Arguments {
    std::string name, out, root;
    double seconds = longest_seconds;
    bool music = false;
};

// Returns false on any unknown, repeated or malformed argument, and the caller then prints the
// usage line. --music counts only when allow_music is set, so "sound" rejects it. NAME and --out
// are both required.
bool parse(std::span<char*> args, Arguments& a, bool allow_music) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view s = args[i];
        const bool has_value = i + 1 < args.size();
        if (s == "--out" && has_value)
            a.out = args[++i];
        else if (s == "--root" && has_value)
            a.root = args[++i];
        else if (s == "--seconds" && has_value) {
            // Writing !(seconds > 0) also rejects NaN, because every comparison with NaN is false.
            if (!parse_number(args[++i], a.seconds) || !(a.seconds > 0) ||
                a.seconds > longest_seconds)
                return false;
        } else if (s == "--music" && allow_music)
            a.music = true;
        else if (a.name.empty() && !s.starts_with("--"))
            a.name = s;
        else
            return false;
    }
    return !a.name.empty() && !a.out.empty();
}

// Without --root, the current directory is used. When the source cannot be opened, the collected
// problems are reported; only when there are none does the generic message about the three
// extensions appear.
std::unique_ptr<noise::DataSource> open(const Arguments& a) {
    use_program_folder(a.root.empty() ? std::filesystem::current_path().string() : a.root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);
    noise::OpenReport report;
    auto source = noise::open_data_source(a.name, &report);
    if (!source)
        throw kesto::GluckBadResource("tarbell::tool::sound",
                                      report.problems.empty()
                                          ? "no \".wav\", \".mp3\" or \".xm\" file of that name"
                                          : report.text(),
                                      a.name);
    return source;
}

int run_sound(std::span<char*> args) {
    Arguments a;
    if (!parse(args, a, false))
        return std::fputs(
                   "usage: tarbell-tool sound NAME --out OUT.wav [--seconds S] [--root DIR]\n",
                   stderr),
               2;
    auto source = open(a);
    // The frame count is seconds times the source's own rate, truncated: 2.5 s at 44100 Hz gives
    // 110250 frames.
    const auto frames = std::size_t(a.seconds * source->sample_rate());
    const auto samples = noise::read_whole(*source, source->channels(), frames);
    write_wav(a.out, samples, source->sample_rate(), source->channels());
    return 0;
}

int run_listen(std::span<char*> args) {
    Arguments a;
    if (!parse(args, a, true))
        return std::fputs("usage: tarbell-tool listen NAME --out OUT.wav [--music] [--seconds S] "
                          "[--root DIR]\n",
                          stderr),
               2;
    noise::MixerHardware hardware;
    std::unique_ptr<noise::Channel> channel;
    if (a.music) {
        channel = hardware.create_stream_channel(noise::names().type_2d);
        channel->play(open(a));
    } else {
        // The opened source is thrown away. The call matters because it throws, with the reasons,
        // before the channel is made by name.
        open(a); // the reasons for a damaged file
        channel = hardware.create_static_channel(noise::names().type_2d, a.name);
        channel->play();
    }
    // Frames as the device would ask for them, one game frame's worth at a time.
    const auto total = std::size_t(a.seconds * noise::Mixer::output_rate);
    std::vector<std::int16_t> out;
    // Interleaved stereo means two samples per frame.
    std::vector<std::int16_t> block(noise::MixerHardware::device_frames * 2);
    std::size_t done = 0;
    // Stops at the requested length or when the channel reports it has finished, whichever comes
    // first. The last block is shortened so that exactly total frames are collected.
    while (done < total && !channel->is_finished()) {
        hardware.update(0);
        const std::size_t n =
            std::min<std::size_t>(noise::MixerHardware::device_frames, total - done);
        hardware.mixer().mix(block.data(), n);
        // Only the n frames just mixed are copied, which is n·2 samples; the rest of the block
        // holds stale data from an earlier pass.
        out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(n * 2));
        done += n;
    }
    write_wav(a.out, out, noise::Mixer::output_rate, 2);
    return 0;
}

const Registration sound({
    .name = "sound",
    .usage = "NAME --out OUT.wav [--seconds S] [--root DIR]",
    .summary = "open sound NAME as the game does (.wav, .mp3, .xm) and write what it delivers as "
               "a 16-bit WAV at its own rate and channel count",
    .run = run_sound,
});

const Registration listen({
    .name = "listen",
    .usage = "NAME --out OUT.wav [--music] [--seconds S] [--root DIR]",
    .summary = "play sound NAME through the game's mixer (an effect, or a song with --music) and "
               "write the 22050 Hz stereo output as a WAV",
    .run = run_listen,
});

} // namespace
} // namespace tarbell::tool
