/*
 * Builds test pictures from known pixels and encodes them as BMP, PPM, GIF, JPEG or PNG bytes.
 * pattern and gradient fill an Image, and each encoder turns an Image into a complete file; gif
 * takes a palette and per-pixel indices instead. BMP and GIF are written by hand through the
 * little-endian put16 and put32 helpers. JPEG goes through libjpeg into a memory buffer, and PNG
 * through libpng with a write callback that appends to a Bytes vector. The functions share no
 * state, so they can be called in any order.
 */
#include "picture_fixtures.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace tarbell::test::pictures {
namespace {

// Writes the low byte first (little-endian), as BMP and GIF store numbers, and keeps only the low
// 16 bits of v; for example, 0x1234 gives 0x34 then 0x12.
void put16(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
// Writes two little-endian halves, low half first, so 0x0000f800 becomes the bytes 00 f8 00 00.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

} // namespace

Image pattern(int width, int height, unsigned seed, bool with_alpha) {
    Image image{width, height, std::vector<Rgba>(std::size_t(width) * std::size_t(height))};
    // The multiplicative scramble spreads neighbouring seeds far apart, and the +1 makes seed 0
    // start at 1 rather than 0.
    std::uint32_t s = seed * 2654435761u + 1;
    for (auto& p : image.pixels) {
        // This is a linear congruential step that wraps modulo 2^32. Each pixel takes successive
        // bytes of the new state, with alpha from bits 4 to 11 when with_alpha is set and opaque
        // 255 otherwise.
        s = s * 1664525u + 1013904223u;
        p = {std::uint8_t(s >> 24), std::uint8_t(s >> 16), std::uint8_t(s >> 8),
             with_alpha ? std::uint8_t(s >> 4) : std::uint8_t(255)};
    }
    return image;
}

Image gradient(int width, int height) {
    // Each channel scales a coordinate to 0..255, and max(1, ...) keeps a width or height of 1
    // from dividing by zero. With width 5, x=2 gives 127 and x=4 gives 255; blue only climbs to
    // 127 at the far corner.
    Image image{width, height, std::vector<Rgba>(std::size_t(width) * std::size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at(x, y) = {std::uint8_t(x * 255 / std::max(1, width - 1)),
                              std::uint8_t(y * 255 / std::max(1, height - 1)),
                              std::uint8_t((x + y) * 127 / std::max(1, width + height - 2)), 255};
    return image;
}

Bytes bmp(const Image& image, BmpOptions o) {
    // The 5-6-5 bit-field layout applies only at 16 bpp; fields_565 is ignored at other depths.
    const bool fields = o.bpp == 16 && o.fields_565;
    // Rows are padded to a multiple of 4 bytes: width 5 at 24 bpp is 15 bytes, and (15+3)/4*4
    // gives 16.
    const std::size_t row = (std::size_t(image.width) * std::size_t(o.bpp / 8) + 3) / 4 * 4;
    // With the 40-byte header, the three colour masks follow it as 12 extra bytes; the 108 and
    // 124-byte headers hold them inside.
    const std::size_t masks = (fields && o.header == 40) ? 12 : 0;
    // The 14-byte file header plus the info header plus any masks gives the pixel offset: 54
    // normally, or 66 for 16-bit fields with the 40-byte header.
    const std::size_t offset = 14 + std::size_t(o.header) + masks;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, std::uint32_t(offset + row * std::size_t(image.height)));
    // These are the reserved bytes of the file header.
    put32(b, 0);
    put32(b, std::uint32_t(offset));
    put32(b, std::uint32_t(o.header));
    put32(b, std::uint32_t(image.width));
    // A negative height marks top-down rows; the cast stores its two's-complement bit pattern.
    put32(b, std::uint32_t(o.top_down ? -image.height : image.height));
    put16(b, 1);
    put16(b, unsigned(o.bpp));
    // Compression is 3 for bit fields and 0 for plain pixels; the image data size follows.
    put32(b, fields ? 3 : 0);
    put32(b, std::uint32_t(row * std::size_t(image.height)));
    put32(b, 2835);
    put32(b, 2835);
    // The colours-used and important-colours counts are both 0.
    put32(b, 0);
    put32(b, 0);
    // Masks are always written in the larger headers (zero unless fields), but in the 40-byte
    // header only when fields are used.
    if (o.header > 40 || fields) {
        put32(b, fields ? 0xf800 : 0);
        put32(b, fields ? 0x07e0 : 0);
        put32(b, fields ? 0x001f : 0);
    }
    // After the zero alpha mask, the rest of the 108 or 124-byte header is filled with zeros.
    if (o.header > 40) {
        put32(b, 0); // alpha mask
        while (b.size() < 14 + std::size_t(o.header))
            b.push_back(0);
    }
    for (int i = 0; i < image.height; ++i) {
        // Bottom-up is the default, so the first stored row is the image's last row.
        const int y = o.top_down ? i : image.height - 1 - i;
        const std::size_t start = b.size();
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            if (o.bpp == 16) {
                // With fields, red's top 5 bits go to bits 11-15 and green keeps 6 bits; otherwise
                // the layout is 5-5-5. White becomes 0xffff with fields and 0x7fff without.
                unsigned v = fields ? (p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3)
                                    : (p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3);
                put16(b, v);
            } else {
                // Channels are stored blue, green, red.
                b.push_back(p.b);
                b.push_back(p.g);
                b.push_back(p.r);
                if (o.bpp == 32)
                    b.push_back(o.zero_alpha ? 0 : p.a);
            }
        }
        // Pads the row with zeros up to the 4-byte stride.
        b.resize(start + row, 0);
    }
    return b;
}

// Writes a binary P6 header with an optional comment line. Each channel is scaled by c*maximum/255
// with truncation, so maximum 15 and c 200 give 11.
Bytes ppm(const Image& image, int maximum, const std::string& comment) {
    std::string head = "P6\n";
    if (!comment.empty())
        head += "# " + comment + "\n";
    head += std::to_string(image.width) + " " + std::to_string(image.height) + "\n" +
            std::to_string(maximum) + "\n";
    Bytes b(head.begin(), head.end());
    for (const Rgba& p : image.pixels)
        for (std::uint8_t c : {p.r, p.g, p.b})
            b.push_back(std::uint8_t(c * maximum / 255));
    return b;
}

Bytes gif(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& palette,
          const std::vector<std::uint8_t>& indices, bool interlaced) {
    // Finds the smallest table_bits with 2^(table_bits+1) >= palette size; 5 entries give
    // table_bits 2, which means an 8-entry table.
    int table_bits = 0;
    while ((2u << table_bits) < palette.size())
        ++table_bits;
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    put16(b, unsigned(width));
    put16(b, unsigned(height));
    // 0x80 flags a global colour table and the low bits hold its size code; the background index
    // and aspect bytes are 0.
    b.push_back(std::uint8_t(0x80 | table_bits));
    b.push_back(0);
    b.push_back(0);
    // Entries beyond the palette are filled with black up to the full table size.
    for (std::size_t i = 0; i < (2u << table_bits); ++i)
        for (int k = 0; k < 3; ++k)
            b.push_back(i < palette.size() ? palette[i][std::size_t(k)] : 0);
    // A comment extension, which the decoder must skip.
    for (int c : {0x21, 0xfe, 3, 'h' + 0, 'i' + 0, 0x21, 0})
        b.push_back(std::uint8_t(c));
    // The image descriptor at position 0,0 covers the whole picture; 0x40 marks interlacing, and
    // no local table is used.
    b.push_back(',');
    put16(b, 0);
    put16(b, 0);
    put16(b, unsigned(width));
    put16(b, unsigned(height));
    b.push_back(interlaced ? 0x40 : 0);

    // The pixels in stored order.
    std::vector<std::uint8_t> order;
    if (!interlaced) {
        order = indices;
    } else {
        // The four interlace passes store rows 0,8,16..., then 4,12..., then 2,6..., then the odd
        // rows; a height of 5 stores rows 0, 4, 2, 1, 3.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step)
                order.insert(order.end(), indices.begin() + y * width,
                             indices.begin() + (y + 1) * width);
    }
    // The LZW minimum code size is at least 2. The clear code is 2^min_bits and end is the next
    // code; new codes start at clear+2, and codes start one bit wider than min_bits.
    const int min_bits = std::max(2, table_bits + 1);
    b.push_back(std::uint8_t(min_bits));
    const int clear = 1 << min_bits, end = clear + 1;
    Bytes stream;
    std::uint32_t acc = 0;
    int acc_bits = 0, bits = min_bits + 1, next = clear + 2;
    // Packs each code least-significant bit first into acc and flushes whole bytes to stream.
    auto emit = [&](int code) {
        acc |= std::uint32_t(code) << acc_bits;
        acc_bits += bits;
        while (acc_bits >= 8) {
            stream.push_back(std::uint8_t(acc));
            acc >>= 8;
            acc_bits -= 8;
        }
    };
    // Maps (prefix code << 8 | next index) to its code; single indices are implicitly the codes
    // below clear.
    std::unordered_map<std::uint32_t, int> dict;
    emit(clear);
    // prefix holds the code of the longest string matched so far, beginning with the first index.
    int prefix = order.empty() ? 0 : order[0];
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::uint32_t key = std::uint32_t(prefix) << 8 | order[i];
        // A known string is extended by one index without output.
        if (auto it = dict.find(key); it != dict.end()) {
            prefix = it->second;
            continue;
        }
        // Otherwise the code for the matched string is output and the string plus this index
        // becomes the next code.
        emit(prefix);
        if (next < 4096) {
            dict[key] = next++;
            // Widens codes once next passes 2^bits, up to 12 bits; with min_bits 2, bits goes from
            // 3 to 4 when next reaches 9.
            if (next > (1 << bits) && bits < 12)
                ++bits;
        } else {
            emit(clear);
            dict.clear();
            bits = min_bits + 1;
            next = clear + 2;
        }
        prefix = order[i];
    }
    // Flushes the last string, the end code, and any partial byte.
    emit(prefix);
    emit(end);
    if (acc_bits > 0)
        stream.push_back(std::uint8_t(acc));
    // The stream is cut into sub-blocks of at most 255 bytes, each led by its length; a zero block
    // and ';' close the file.
    for (std::size_t i = 0; i < stream.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, stream.size() - i);
        b.push_back(std::uint8_t(n));
        b.insert(b.end(), stream.begin() + std::ptrdiff_t(i), stream.begin() + std::ptrdiff_t(i + n));
    }
    b.push_back(0);
    b.push_back(';');
    return b;
}

// Compresses with libjpeg into a buffer it allocates through jpeg_mem_dest. Grey uses integer
// weights per thousand, so pure red 255 becomes 255*299/1000 = 76.
Bytes jpeg(const Image& image, int quality, bool grey) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The row is sized for three channels; grey fills only the first width bytes.
    std::vector<std::uint8_t> row(std::size_t(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            if (grey)
                row[std::size_t(x)] = std::uint8_t((p.r * 299 + p.g * 587 + p.b * 114) / 1000);
            else
                row[std::size_t(x) * 3] = p.r, row[std::size_t(x) * 3 + 1] = p.g,
                row[std::size_t(x) * 3 + 2] = p.b;
        }
        JSAMPROW r = row.data();
        // Writes one scanline per call, top row first.
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // Copies the output before the compressor is destroyed and the buffer freed.
    Bytes b(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return b;
}

namespace {
// libpng hands written data here; the io pointer is the Bytes vector set in png(). The flush
// callback does nothing because nothing is buffered.
void png_append(png_structp png, png_bytep data, png_size_t size) {
    auto* b = static_cast<Bytes*>(png_get_io_ptr(png));
    b->insert(b->end(), data, data + size);
}
void png_flush(png_structp) {}
} // namespace

Bytes png(const Image& image, bool with_alpha) {
    Bytes b;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps back here and becomes an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("png encoder failed");
    png_set_write_fn(png, &b, png_append, png_flush);
    // Uses 8 bits per channel, RGB or RGBA, and no interlacing.
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int channels = with_alpha ? 4 : 3;
    std::vector<std::uint8_t> row(std::size_t(image.width) * std::size_t(channels));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            // Packs each pixel into the row, dropping alpha when with_alpha is false.
            std::uint8_t* d = &row[std::size_t(x) * std::size_t(channels)];
            d[0] = p.r, d[1] = p.g, d[2] = p.b;
            if (with_alpha)
                d[3] = p.a;
        }
        png_write_row(png, row.data());
    }
    // Writes the closing chunks and frees both structs; b already holds every byte through
    // png_append.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return b;
}

} // namespace tarbell::test::pictures
