// PNG pictures through libpng, decoded once into red, green, blue (and
// alpha) bytes, bottom row first.
//
// Every colour type ends up as 3 or 4 channels of 8 bits: palettes and grey
// become RGB, a transparency chunk becomes alpha, 16-bit samples keep their
// high byte.

#include "decoders.h"
#include "factories.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace kesto::pictureformat::detail {
namespace {

struct Reader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    std::string message; // libpng's own words for the failure
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->size - r->offset < count) {
        r->offset = r->size;
        png_error(png, "the file ends early");
    }
    std::memcpy(out, r->data + r->offset, count);
    r->offset += count;
}

void on_error(png_structp png, png_const_charp text) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    if (r->message.empty())
        r->message = text;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

class DecompressorPng final : public LevelDecompressor {
public:
    DecompressorPng(std::vector<std::uint8_t> bytes, std::string name)
        : LevelDecompressor(std::move(name), "kesto::pictureformat::DecompressorPng::reset",
                            "Frame is out of range") {
        decode(bytes);
    }

    // The size is that of level 0 even when nothing decoded (0 x 0 then).
    Format get_format() const override { return channels_ == 4 ? 0 : 2; }

private:
    void decode(const std::vector<std::uint8_t>& bytes) {
        if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
            std::fputs("libpng error: specified image if to an PNG file.\n", stdout);
            fail("byte 0: not a PNG file (no PNG signature)");
            return;
        }
        Reader reader{bytes.data(), bytes.size(), 0, {}};
        png_structp png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
        if (!png) {
            std::fputs("libpng error: unable to create PNG image reader.\n", stdout);
            fail("unable to create PNG image reader");
            return;
        }
        png_infop info = png_create_info_struct(png);
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            std::fputs("libpng error: unable to create image info object.\n", stdout);
            fail("unable to create image info object");
            return;
        }
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            std::fputs("libpng error: unable to read PNG file.\n", stdout);
            fail("near byte " + std::to_string(reader.offset) + ": " + reader.message);
            pixels_.clear();
            rows_.clear();
            channels_ = 0;
            return;
        }
        png_set_read_fn(png, &reader, read_bytes);
        png_set_user_limits(png, max_pixels, max_pixels);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        if (!acceptable_size(w, h)) {
            reader.message = size_problem(w, h);
            png_error(png, "size");
        }
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        if (type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        if (depth == 16)
            png_set_strip_16(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        // Pictures with alpha are kept in libpng's own red, green, blue,
        // alpha order. Asked for blue first, libpng swaps the bytes of every
        // row in a pass of its own, one byte at a time; the row delivery
        // swaps whole pixels as it copies them out instead.
        const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        channels_ = png_get_channels(png, info);
        if (channels_ != (alpha ? 4 : 3))
            png_error(png, "unexpected channel count after conversion");
        const std::size_t row = std::size_t(w) * std::size_t(channels_);
        if (png_get_rowbytes(png, info) != row)
            png_error(png, "unexpected row size after conversion");
        pixels_.allocate(row * h);
        rows_.resize(h);
        for (std::size_t y = 0; y < h; ++y)
            rows_[y] = pixels_.data() + (h - 1 - y) * row; // bottom row first in memory
        png_read_image(png, rows_.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        rows_.clear();
        rows_.shrink_to_fit();
        levels_.push_back(Level{.width = int(w), .height = int(h),
                                .layout = channels_ == 4 ? 1 : 2, .first = pixels_.data(),
                                .stride = std::ptrdiff_t(row)});
    }

    // Members rather than locals, so that they survive libpng's longjmp intact.
    PixelBuffer pixels_;
    std::vector<png_bytep> rows_;
    int channels_ = 0;
};

} // namespace

std::unique_ptr<Decompressor> make_png(std::vector<std::uint8_t> bytes, std::string name) {
    return std::make_unique<DecompressorPng>(std::move(bytes), std::move(name));
}

} // namespace kesto::pictureformat::detail
