// Decoding a 1024 x 1024 PNG and JPEG through the picture loader (decode plus
// every row unpacked in the picture's own format, as a texture filler does)
// beside the bare library decoding the same bytes into one buffer.

#include "picture_fixtures.h"

#include "kesto/pictureformat/picture.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>

namespace pf = kesto::pictureformat;
using namespace tarbell::test::pictures;

namespace {

constexpr int side = 1024;

const Bytes& png_file() {
    static const Bytes bytes = png(gradient(side, side), true);
    return bytes;
}
const Bytes& jpeg_file() {
    static const Bytes bytes = jpeg(gradient(side, side), 90);
    return bytes;
}

void through_loader(benchmark::State& state, const Bytes& file, std::size_t slot) {
    std::vector<std::uint8_t> texture(std::size_t(side) * side * 4);
    for (auto _ : state) {
        // The loader takes the file's bytes by value, as read from disk; the
        // copy that gives it a fresh one each round is not the loader's work
        // (the raw decoders read the same bytes in place).
        state.PauseTiming();
        std::array<Bytes, 9> files;
        files[slot] = file;
        state.ResumeTiming();
        pf::PictureLoader pl("bench", std::move(files));
        const pf::Format format = pl.get_format();
        const std::size_t pitch = std::size_t(pl.get_width(0)) * std::size_t(pf::format_size(format));
        pl.reset(format, 0);
        for (int y = 0; y < pl.get_height(0); ++y)
            pl.unpack(texture.data() + pitch * std::size_t(y));
        benchmark::DoNotOptimize(texture.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4);
}

void BM_LoaderPng(benchmark::State& state) { through_loader(state, png_file(), 7); }
void BM_LoaderJpeg(benchmark::State& state) { through_loader(state, jpeg_file(), 4); }

// The whole picture into memory, as a texture takes it (decode_picture): the
// rows land in a new buffer of their own each time.
void whole_picture(benchmark::State& state, const Bytes& file, std::size_t slot) {
    for (auto _ : state) {
        state.PauseTiming();
        std::array<Bytes, 9> files;
        files[slot] = file;
        state.ResumeTiming();
        pf::PictureLoader pl("bench", std::move(files));
        pf::Picture picture = pf::decode_picture(pl);
        benchmark::DoNotOptimize(picture.levels[0].rows.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4);
}

void BM_DecodePicturePng(benchmark::State& state) { whole_picture(state, png_file(), 7); }

struct PngReader {
    const Bytes* bytes;
    std::size_t offset;
};

void BM_RawLibpng(benchmark::State& state) {
    const Bytes& file = png_file();
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4);
    std::vector<png_bytep> rows(side);
    for (int y = 0; y < side; ++y)
        rows[std::size_t(y)] = pixels.data() + std::size_t(y) * side * 4;
    for (auto _ : state) {
        PngReader reader{&file, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
            auto* r = static_cast<PngReader*>(png_get_io_ptr(p));
            std::memcpy(out, r->bytes->data() + r->offset, n);
            r->offset += n;
        });
        png_read_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 4);
}

void BM_RawLibjpeg(benchmark::State& state) {
    const Bytes& file = jpeg_file();
    std::vector<std::uint8_t> pixels(std::size_t(side) * side * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * side * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * side * side * 3);
}

BENCHMARK(BM_RawLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoaderJpeg)->Unit(benchmark::kMillisecond);
// Last: its fresh buffers of megabytes leave the allocator in another state,
// which showed in the benchmarks run after it.
BENCHMARK(BM_DecodePicturePng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::run_with_ratios(argc, argv,
                                  {{"PNG loader / libpng", "BM_LoaderPng", "BM_RawLibpng"},
                                   {"PNG decode_picture / libpng", "BM_DecodePicturePng",
                                    "BM_RawLibpng"},
                                   {"JPEG loader / libjpeg", "BM_LoaderJpeg", "BM_RawLibjpeg"}});
}
