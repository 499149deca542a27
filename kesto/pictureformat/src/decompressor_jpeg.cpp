// JPEG pictures through libjpeg, decoded once into red, green, blue bytes
// (every pixel opaque; keeping three bytes lets the usual 24-bit texture take
// the rows as they are). Grey pictures come out as grey colours; CMYK
// pictures are turned into RGB here, since the library does not do it.

#include "decoders.h"
#include "factories.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

namespace kesto::pictureformat::detail {
namespace {

// The library hands the data over in pieces, as a stream reader would.
constexpr std::size_t piece = 4096;

struct Source {
    jpeg_source_mgr manager{};
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0; // bytes handed to the library so far
    bool ran_out = false;
};

struct Errors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump;
    std::string first_warning;
};

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr info) {
    auto* src = reinterpret_cast<Source*>(info->src);
    if (src->offset >= src->size) {
        // A file that ends early: end the stream cleanly and remember it.
        static const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};
        src->ran_out = true;
        src->manager.next_input_byte = end_of_image;
        src->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    std::size_t n = std::min(piece, src->size - src->offset);
    src->manager.next_input_byte = src->data + src->offset;
    src->manager.bytes_in_buffer = n;
    src->offset += n;
    return TRUE;
}

void skip_input_data(j_decompress_ptr info, long count) {
    auto* src = reinterpret_cast<Source*>(info->src);
    while (count > long(src->manager.bytes_in_buffer)) {
        count -= long(src->manager.bytes_in_buffer);
        src->manager.bytes_in_buffer = 0;
        fill_input_buffer(info);
        if (src->ran_out)
            return;
    }
    if (count > 0) {
        src->manager.next_input_byte += count;
        src->manager.bytes_in_buffer -= std::size_t(count);
    }
}

void term_source(j_decompress_ptr) {}

[[noreturn]] void error_exit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

void emit_message(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    if (level < 0 && errors->first_warning.empty()) {
        char text[JMSG_LENGTH_MAX];
        info->err->format_message(info, text);
        errors->first_warning = text;
    }
}

class DecompressorJpeg final : public LevelDecompressor {
public:
    DecompressorJpeg(std::vector<std::uint8_t> bytes, std::string name)
        : LevelDecompressor(std::move(name), "kesto::pictureformat::DecompressorJpeg::reset",
                            "Frame is out of range") {
        decode(bytes);
    }

    Format get_format() const override { return 2; }

private:
    void decode(const std::vector<std::uint8_t>& bytes) {
        jpeg_decompress_struct info{};
        Errors errors;
        Source source;
        info.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = error_exit;
        errors.manager.emit_message = emit_message;
        source.data = bytes.data();
        source.size = bytes.size();
        source.manager.init_source = init_source;
        source.manager.fill_input_buffer = fill_input_buffer;
        source.manager.skip_input_data = skip_input_data;
        source.manager.resync_to_restart = jpeg_resync_to_restart;
        source.manager.term_source = term_source;

        // Nothing with a destructor may live between setjmp and longjmp: the
        // pixel buffer is a member, the rest is plain data.
        if (setjmp(errors.jump)) {
            char text[JMSG_LENGTH_MAX];
            errors.manager.format_message(reinterpret_cast<j_common_ptr>(&info), text);
            report(std::string(text), source.offset);
            jpeg_destroy_decompress(&info);
            pixels_.clear();
            inks_.clear();
            levels_.clear();
            return;
        }
        jpeg_create_decompress(&info);
        info.src = &source.manager;
        jpeg_read_header(&info, TRUE);
        if (!acceptable_size(info.image_width, info.image_height)) {
            fail(size_problem(info.image_width, info.image_height));
            jpeg_destroy_decompress(&info);
            return;
        }
        const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
        jpeg_start_decompress(&info);
        const std::size_t w = info.output_width, h = info.output_height;
        pixels_.allocate(w * h * 3);
        if (cmyk)
            inks_.assign(w * 4, 0);
        while (info.output_scanline < info.output_height) {
            std::uint8_t* out = pixels_.data() + std::size_t(info.output_scanline) * w * 3;
            JSAMPROW row = cmyk ? inks_.data() : out;
            jpeg_read_scanlines(&info, &row, 1);
            if (cmyk)
                cmyk_to_rgb(out, info.saw_Adobe_marker != 0);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        if (source.ran_out) {
            report("the file ends before the picture does", bytes.size());
            pixels_.clear();
            return;
        }
        levels_.push_back(Level{.width = int(w), .height = int(h), .layout = 2,
                                .first = pixels_.data() + (h - 1) * w * 3,
                                .stride = -std::ptrdiff_t(w * 3)});
    }

    void report(std::string what, std::size_t offset) {
        // libjpeg reads ahead, so the offset is where its last piece ended.
        fail("near byte " + std::to_string(offset) + ": " + what);
    }

    // Adobe writers store the inks inverted; others store them as they are.
    void cmyk_to_rgb(std::uint8_t* out, bool inverted) {
        for (std::size_t i = 0, o = 0; i < inks_.size(); i += 4, o += 3) {
            unsigned c = inks_[i], m = inks_[i + 1], y = inks_[i + 2], k = inks_[i + 3];
            if (!inverted)
                c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            out[o] = std::uint8_t((c * k + 127) / 255);
            out[o + 1] = std::uint8_t((m * k + 127) / 255);
            out[o + 2] = std::uint8_t((y * k + 127) / 255);
        }
    }

    // Members rather than locals, so that they survive libjpeg's longjmp intact.
    PixelBuffer pixels_;
    std::vector<std::uint8_t> inks_;
};

} // namespace

std::unique_ptr<Decompressor> make_jpeg(std::vector<std::uint8_t> bytes, std::string name) {
    return std::make_unique<DecompressorJpeg>(std::move(bytes), std::move(name));
}

} // namespace kesto::pictureformat::detail
