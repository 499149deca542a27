// BMP pictures: up to 20 files one after the other, one per level.
//
// 24-bit rows and plain 32-bit rows are converted straight from the file
// data; 16-bit and bit-field pixels are unpacked once into a buffer of
// blue, green, red, alpha bytes. Rows are delivered bottom row first whatever
// order the file keeps them in.

#include "decoders.h"
#include "factories.h"

#include <bit>

namespace kesto::pictureformat::detail {
namespace {

constexpr int max_files = 20;
constexpr std::size_t file_header = 14;
constexpr std::uint32_t bi_rgb = 0, bi_bitfields = 3, bi_alphabitfields = 6;

// One colour channel inside a packed pixel: where it sits and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
            if (bits > 8) { // keep the top 8 bits of a wide channel
                shift += bits - 8;
                bits = 8;
            }
        }
    }
    // Scales the channel's value to 0..255 by repeating its bits.
    std::uint8_t get(std::uint32_t pixel, std::uint8_t absent) const {
        if (!mask)
            return absent;
        std::uint32_t v = (pixel >> shift) & ((1u << bits) - 1);
        std::uint32_t out = 0;
        for (int have = 0; have < 8; have += bits)
            out = out << bits | v;
        return std::uint8_t(out >> (((8 + bits - 1) / bits) * bits - 8));
    }
};

class DecompressorBmp final : public LevelDecompressor {
public:
    DecompressorBmp(std::vector<std::uint8_t> bytes, std::string name)
        : LevelDecompressor(std::move(name), "kesto::pictureformat::DecompressorBmp::reset",
                            "frame does not exist"),
          data_(std::move(bytes)) {
        buffers_.reserve(max_files);
        std::size_t pos = 0;
        while (levels_.size() < std::size_t(max_files) && data_.size() - pos >= 54 &&
               read_file(pos)) {
        }
        if (levels_.empty() && error_.empty())
            fail("file is " + std::to_string(data_.size()) +
                 " bytes, too short for a BMP header (54 bytes)");
    }

    Format get_format() const override { return has_alpha_ ? 0 : 2; }

private:
    std::string at(std::size_t pos, std::string what) const {
        return "byte " + std::to_string(pos) + ": " + std::move(what);
    }

    // Reads the file at pos; on success adds a level and moves pos past it.
    bool read_file(std::size_t& pos) {
        const std::uint8_t* f = data_.data() + pos;
        const std::size_t remain = data_.size() - pos;
        if (f[0] != 'B' || f[1] != 'M')
            return fail(at(pos, "not a BMP file (no \"BM\")")), false;
        const std::uint32_t header = le32(f + 14);
        if (header < 40 || header > remain - file_header)
            return fail(at(pos + 14, "header size " + std::to_string(header) +
                                         " is not supported")), false;
        const std::int64_t width = std::int32_t(le32(f + 18));
        const std::int64_t signed_height = std::int32_t(le32(f + 22));
        const bool top_down = signed_height < 0;
        const std::int64_t height = top_down ? -signed_height : signed_height;
        const int bpp = le16(f + 28);
        const std::uint32_t compression = le32(f + 30);
        if (bpp != 16 && bpp != 24 && bpp != 32)
            return fail(at(pos + 28, std::to_string(bpp) + " bits per pixel is not supported")),
                   false;
        if (!levels_.empty() && bpp != bpp_)
            return fail(at(pos + 28, std::to_string(bpp) + " bits per pixel differs from the first "
                                     "level's " + std::to_string(bpp_))), false;
        const bool fields = compression == bi_bitfields || compression == bi_alphabitfields;
        if (compression != bi_rgb && !(fields && bpp != 24))
            return fail(at(pos + 30, "compression " + std::to_string(compression) +
                                         " is not supported")), false;
        if (!acceptable_size(width, height))
            return fail(at(pos + 18, size_problem(width, height))), false;

        // Masks follow a 40-byte header; longer headers hold them inside.
        std::size_t start = file_header + header;
        std::uint32_t masks[4] = {0, 0, 0, 0};
        if (fields) {
            std::size_t count = compression == bi_alphabitfields ? 4 : 3;
            if (header >= 56)
                count = 4;
            if (header == 40)
                start += 4 * (compression == bi_alphabitfields ? 4 : 3);
            if (file_header + 40 + 4 * count > remain)
                return fail(at(pos + 54, "bit-field masks are cut off")), false;
            for (std::size_t i = 0; i < count; ++i)
                masks[i] = le32(f + 54 + 4 * i);
        } else if (bpp == 16) {
            masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
        }
        // The declared pixel offset wins when it is plausible (a colour table
        // may sit in between); a zero or short one is a careless writer.
        const std::uint32_t declared = le32(f + 10);
        if (declared >= start && declared <= remain)
            start = declared;

        const std::int64_t row = (width * bpp / 8 + 3) / 4 * 4;
        const std::int64_t need = row * height;
        if (std::int64_t(remain - start) < need)
            return fail(at(pos + start, "pixel data needs " + std::to_string(need) + " bytes, " +
                                            std::to_string(remain - start) + " remain")), false;

        if (levels_.empty()) {
            bpp_ = bpp;
            has_alpha_ = bpp == 32 || (fields && masks[3] != 0);
        }
        const std::uint8_t* pixels = f + start;
        Level level{.width = int(width), .height = int(height)};
        if (bpp == 24 || (bpp == 32 && !fields)) {
            level.layout = bpp == 24 ? 4 : 0;
            level.first = top_down ? pixels + row * (height - 1) : pixels;
            level.stride = top_down ? -row : row;
            if (bpp == 32 && alpha_all_zero(pixels, row, height, width))
                unpack_fields(level, pixels, row, top_down, bpp,
                              {0x00ff0000, 0x0000ff00, 0x000000ff, 0});
            levels_.push_back(level);
        } else {
            unpack_fields(level, pixels, row, top_down, bpp,
                          {masks[0], masks[1], masks[2], masks[3]});
            levels_.push_back(level);
        }
        pos += start + std::size_t(need);
        return true;
    }

    // A 32-bit file whose fourth bytes are all zero was written without alpha
    // (the usual case for 32-bit BMP writers); showing it invisible would be wrong.
    static bool alpha_all_zero(const std::uint8_t* pixels, std::int64_t row, std::int64_t height,
                               std::int64_t width) {
        for (std::int64_t y = 0; y < height; ++y)
            for (std::int64_t x = 0; x < width; ++x)
                if (pixels[y * row + x * 4 + 3] != 0)
                    return false;
        return true;
    }

    void unpack_fields(Level& level, const std::uint8_t* pixels, std::int64_t row, bool top_down,
                       int bpp, std::array<std::uint32_t, 4> masks) {
        const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
        const std::size_t w = std::size_t(level.width), h = std::size_t(level.height);
        std::vector<std::uint8_t>& out = buffers_.emplace_back(w * h * 4);
        for (std::size_t y = 0; y < h; ++y) {
            // Delivery order is bottom row first.
            const std::uint8_t* src = pixels + row * std::int64_t(top_down ? h - 1 - y : y);
            std::uint8_t* dst = out.data() + y * w * 4;
            for (std::size_t x = 0; x < w; ++x, dst += 4) {
                std::uint32_t p = bpp == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
                dst[0] = b.get(p, 0), dst[1] = g.get(p, 0), dst[2] = r.get(p, 0);
                dst[3] = a.get(p, 255);
            }
        }
        level.layout = 0;
        level.first = out.data();
        level.stride = std::ptrdiff_t(w * 4);
    }

    std::vector<std::uint8_t> data_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    int bpp_ = 0;
    bool has_alpha_ = false;
};

} // namespace

std::unique_ptr<Decompressor> make_bmp(std::vector<std::uint8_t> bytes, std::string name) {
    return std::make_unique<DecompressorBmp>(std::move(bytes), std::move(name));
}

} // namespace kesto::pictureformat::detail
