// PVR files holding a PVRTC-compressed picture (2 or 4 bits per pixel). Only
// the first level is decompressed, into red, green, blue, alpha bytes, top
// row first as the data stores it.
//
// PVRTC in short: the picture is split into blocks (4 x 4 pixels at 4 bits,
// 8 x 4 at 2 bits) of 64 bits each, stored in Morton order. A block carries
// two low-precision colours A and B and one modulation weight per pixel. The
// A and B colours of the four blocks nearest a pixel are interpolated
// bilinearly (block centres as sample points, wrapping at the edges), and the
// pixel is the mix of the two by its weight.

#include "decoders.h"
#include "factories.h"

#include <cstring>

namespace kesto::pictureformat::detail {
namespace {

// Turns a PVR file's bytes into one RGBA level. DecompressorPvr checks the 52-byte header, derives
// power-of-two block counts and hands the block data to Pvrtc. Pvrtc decodes the whole padded
// block grid, and the result is then cropped to the stated size. Inside Pvrtc, weights() first
// fills a modulation weight and punch-through flag for every pixel. decompress() then blends the A
// and B colours of each pixel's four nearest blocks, found through block_index's Morton
// addressing, and mixes the two by that weight.
constexpr std::size_t header_size = 52;

struct Colour {
    // Alpha keeps a 4-bit range: opaque colours get 15, translucent ones a 3-bit value doubled to
    // 0..14.
    int r, g, b, a; // 5-bit colour, 4-bit alpha
};

// Both widen by repeating the top bits in the freed low bits, so extremes stay extremes: four-bit
// 15 becomes 30 | 1 = 31, three-bit 7 becomes 28 | 3 = 31, and 0 stays 0.
int five_from_four(int v) { return v << 1 | v >> 3; }
int five_from_three(int v) { return v << 2 | v >> 1; }

// Colour B sits in the high half of the colour word; bit 31 picks opaque 5:5:5 with alpha 15,
// otherwise a 3-bit alpha with 4:4:4 colour widened to 5 bits.
Colour colour_b(std::uint32_t w) {
    if (w & 0x80000000u)
        return {int(w >> 26 & 31), int(w >> 21 & 31), int(w >> 16 & 31), 15};
    return {five_from_four(int(w >> 24 & 15)), five_from_four(int(w >> 20 & 15)),
            five_from_four(int(w >> 16 & 15)), int(w >> 28 & 7) << 1};
}

// Colour A sits in the low half with bit 0 left out, since that bit is the block's modulation mode
// read in weights(); bit 15 picks opaque 5:5:4, otherwise a 3-bit alpha with 4:4:3.
Colour colour_a(std::uint32_t w) {
    if (w & 0x8000u)
        return {int(w >> 10 & 31), int(w >> 5 & 31), five_from_four(int(w >> 1 & 15)), 15};
    return {five_from_four(int(w >> 8 & 15)), five_from_four(int(w >> 4 & 15)),
            five_from_three(int(w >> 1 & 7)), int(w >> 12 & 7) << 1};
}

// Smallest power of two not below v: 0 and 1 give 1, 25 gives 32.
std::uint32_t round_up_pow2(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Morton order of blocks: y takes the even bits, x the odd ones, as far as
// the smaller dimension goes; the rest of the larger one sits above.
std::size_t block_index(std::uint32_t x, std::uint32_t y, std::uint32_t nx, std::uint32_t ny) {
    const std::uint32_t smaller = std::min(nx, ny);
    std::size_t index = 0;
    int shift = 0;
    // Both counts are powers of two, so this runs log2(smaller) times and shift ends as the number
    // of interleaved bit pairs.
    for (std::uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift) {
        if (y & bit)
            index |= std::size_t(1) << (2 * shift);
        if (x & bit)
            index |= std::size_t(1) << (2 * shift + 1);
    }
    // With nx = 4, ny = 2 only bit 1 interleaves: block (3, 1) puts y's bit at 0 and x's at 1
    // (index 3), then the remaining x bits, 3 >> 1 = 1, land at bit 2, giving 7 of the 8 blocks.
    const std::uint32_t rest = (nx > ny ? x : y) >> shift;
    return index | std::size_t(rest) << (2 * shift);
}

// Decodes a whole grid of nx by ny blocks, block_width pixels across and 4 down, from data_, which
// must hold nx * ny * 8 bytes and stay alive while the object is used; no cropping happens here.
class Pvrtc {
public:
    // punch_ is sized from weight_, which works because weight_ is declared first and so is built
    // first.
    Pvrtc(const std::uint8_t* data, std::uint32_t nx, std::uint32_t ny, int block_width)
        : data_(data), nx_(nx), ny_(ny), bw_(block_width), width_(nx * std::uint32_t(block_width)),
          height_(ny * 4), weight_(std::size_t(width_) * height_), punch_(weight_.size()) {}

    // Writes width_ x height_ RGBA pixels.
    void decompress(std::uint8_t* out) {
        // Every pixel's weight must exist before any pixel is mixed, since 2-bit gap filling reads
        // neighbours that may lie in other blocks.
        weights();
        // The four bilinear weights always add up to bw_ * 4 (16 or 32), the divisor used below.
        const int total = bw_ * 4;
        for (std::uint32_t y = 0; y < height_; ++y) {
            const int py = int(y) - 2;
            const int by = floor_div(py, 4), fy = py - by * 4;
            for (std::uint32_t x = 0; x < width_; ++x) {
                // Shifting by half a block makes block centres the sample points: with 4-wide
                // blocks pixel x = 0 gives px = -2, bx = -1, fx = 2, an even blend of the last
                // block column (wrapped) and the first. Rows shift by 2 the same way.
                const int px = int(x) - bw_ / 2;
                const int bx = floor_div(px, bw_), fx = px - bx * bw_;
                const std::uint32_t x0 = wrap(bx, nx_), x1 = wrap(bx + 1, nx_);
                const std::uint32_t y0 = wrap(by, ny_), y1 = wrap(by + 1, ny_);
                const int w00 = (bw_ - fx) * (4 - fy), w10 = fx * (4 - fy);
                const int w01 = (bw_ - fx) * fy, w11 = fx * fy;
                int a[4] = {}, b[4] = {};
                mix(a, b, x0, y0, w00);
                mix(a, b, x1, y0, w10);
                mix(a, b, x0, y1, w01);
                mix(a, b, x1, y1, w11);
                const std::size_t i = std::size_t(y) * width_ + x;
                const int m = weight_[i];
                std::uint8_t* p = out + i * 4;
                for (int c = 0; c < 4; ++c) {
                    const int max = c == 3 ? 15 : 31;
                    // Rounded rescale of a weighted sum to 0..255: four blocks all at red 31 with
                    // 4-wide blocks give 31 * 16 = 496, and (496 * 255 + 248) / 496 = 255. Alpha
                    // uses 15 as its maximum.
                    const int a8 = (a[c] * 255 + max * total / 2) / (max * total);
                    const int b8 = (b[c] * 255 + max * total / 2) / (max * total);
                    // m runs 0..8, so this is (A * (8 - m) + B * m) / 8 rounded; m = 4 gives the
                    // plain average.
                    p[c] = std::uint8_t((a8 * (8 - m) + b8 * m + 4) / 8);
                }
                // Punch-through pixels end transparent whatever the mix gave.
                if (punch_[i])
                    p[3] = 0;
            }
        }
    }

private:
    // Rounds toward minus infinity for negative a (with b > 0): floor_div(-2, 4) = -1, where -2 /
    // 4 would give 0.
    static int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    static std::uint32_t wrap(int v, std::uint32_t n) {
        // Lands in 0..n-1 for negative v too: wrap(-1, n) = n - 1.
        return std::uint32_t((v % int(n) + int(n)) % int(n));
    }

    const std::uint8_t* block(std::uint32_t x, std::uint32_t y) const {
        return data_ + block_index(x, y, nx_, ny_) * 8;
    }

    void mix(int* a, int* b, std::uint32_t x, std::uint32_t y, int w) const {
        // The second little-endian word of a block holds both colours; the first holds the
        // modulation bits, used only by weights().
        const std::uint32_t word = le32(block(x, y) + 4);
        const Colour ca = colour_a(word), cb = colour_b(word);
        a[0] += ca.r * w, a[1] += ca.g * w, a[2] += ca.b * w, a[3] += ca.a * w;
        b[0] += cb.r * w, b[1] += cb.g * w, b[2] += cb.b * w, b[3] += cb.a * w;
    }

    // Fills weight_ (0 = colour A .. 8 = colour B) and punch_ for every pixel.
    void weights() {
        // standard maps a 2-bit value to 0, 3, 5 or 8 eighths of B; punch_through makes values 1
        // and 2 both an even mix, value 2 also marking the pixel transparent.
        static constexpr std::uint8_t standard[4] = {0, 3, 5, 8};
        static constexpr std::uint8_t punch_through[4] = {0, 4, 4, 8};
        // Marks a checkerboard gap during the first pass; real weights never exceed 8, so it
        // cannot collide with one.
        constexpr std::uint8_t missing = 0xff;
        std::vector<std::uint8_t> flavour(weight_.size(), 0); // 1 both, 2 across, 3 down
        for (std::uint32_t by = 0; by < ny_; ++by) {
            for (std::uint32_t bx = 0; bx < nx_; ++bx) {
                const std::uint8_t* blk = block(bx, by);
                std::uint32_t bits = le32(blk);
                // Bit 0 of the colour word is the modulation mode.
                const bool mode = le32(blk + 4) & 1;
                const std::size_t x0 = std::size_t(bx) * std::size_t(bw_), y0 = std::size_t(by) * 4;
                auto at = [&](int x, int y) { return (y0 + std::size_t(y)) * width_ + x0 + std::size_t(x); };
                // 4-bit blocks: 16 two-bit values, row by row, starting from the lowest bits.
                if (bw_ == 4) {
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 4; ++x, bits >>= 2) {
                            const int v = int(bits & 3);
                            weight_[at(x, y)] = mode ? punch_through[v] : standard[v];
                            punch_[at(x, y)] = mode && v == 2;
                        }
                } else if (!mode) {
                    // 2-bit blocks without interpolation: one bit per pixel for all 32 pixels,
                    // full A or full B.
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 8; ++x, bits >>= 1)
                            weight_[at(x, y)] = (bits & 1) ? 8 : 0;
                } else {
                    // Half the pixels are stored (a checkerboard); two of their
                    // bits are borrowed to say how the others are filled in.
                    std::uint8_t how = 1;
                    // Bit 0 set asks for a one-direction fill, bit 20 choosing down (3) over
                    // across (2); bit 20 is then overwritten with bit 21, so the pixel stored in
                    // bits 20..21 reads as 0 or 3.
                    if (bits & 1) {
                        how = (bits & (1u << 20)) ? 3 : 2;
                        bits = (bits & (1u << 21)) ? bits | (1u << 20) : bits & ~(1u << 20);
                    }
                    // Bit 0 is borrowed as well, so the first stored pixel copies bit 1 into it
                    // and also reads as 0 or 3.
                    bits = (bits & 2) ? bits | 1u : bits & ~1u;
                    for (int y = 0; y < 4; ++y)
                        for (int x = 0; x < 8; ++x) {
                            // Stored pixels are those with x + y even: 16 of them at 2 bits each
                            // use all 32 bits.
                            if (((x ^ y) & 1) == 0) {
                                weight_[at(x, y)] = standard[bits & 3];
                                bits >>= 2;
                            } else {
                                weight_[at(x, y)] = missing;
                                flavour[at(x, y)] = how;
                            }
                        }
                }
            }
        }
        // Only 2-bit pictures have gaps to fill.
        if (bw_ == 4)
            return;
        // Neighbours are read from this copy, so gaps filled earlier never feed later ones.
        std::vector<std::uint8_t> known = weight_;
        for (std::uint32_t y = 0; y < height_; ++y)
            for (std::uint32_t x = 0; x < width_; ++x) {
                const std::size_t i = std::size_t(y) * width_ + x;
                if (known[i] != missing)
                    continue;
                auto get = [&](int dx, int dy) {
                    // Neighbours wrap around the picture edges.
                    std::uint32_t sx = wrap(int(x) + dx, width_), sy = wrap(int(y) + dy, height_);
                    std::uint8_t v = known[std::size_t(sy) * width_ + sx];
                    return v == missing ? 0 : int(v);
                };
                const int across = get(-1, 0) + get(1, 0), down = get(0, -1) + get(0, 1);
                // Flavour 1 averages four neighbours, 2 the left and right, 3 the upper and lower,
                // rounded: neighbours 3 and 5 across with 0 and 8 down give (16 + 2) / 4 = 4 for
                // flavour 1 and (8 + 1) / 2 = 4 for flavour 2.
                weight_[i] = std::uint8_t(flavour[i] == 1   ? (across + down + 2) / 4
                                          : flavour[i] == 2 ? (across + 1) / 2
                                                            : (down + 1) / 2);
            }
    }

    const std::uint8_t* data_;
    std::uint32_t nx_, ny_;
    int bw_;
    std::uint32_t width_, height_;
    // One weight 0..8 per pixel of the padded grid, row-major.
    std::vector<std::uint8_t> weight_;
    // Nonzero where a pixel is punch-through transparent.
    std::vector<std::uint8_t> punch_;
};

// Decodes at construction and then serves only the level recorded in levels_, whose first pointer
// is into pixels_, so pixels_ must not be resized afterwards.
class DecompressorPvr final : public LevelDecompressor {
public:
    DecompressorPvr(std::vector<std::uint8_t> bytes, std::string name)
        : LevelDecompressor(std::move(name), "kesto::pictureformat::DecompressorPvr::reset",
                            "Frame is out of range") {
        // decode adds a level only after every check passed; each failure returns through fail()
        // before that.
        decode(bytes);
    }

    Format get_format() const override { return 0; }
    bool bottom_up() const override { return false; }

private:
    void decode(const std::vector<std::uint8_t>& bytes) {
        // The magic "PVR!" sits at byte 44 of the 52-byte header; the size test comes first so the
        // memcmp stays inside the buffer.
        if (bytes.size() < header_size || std::memcmp(&bytes[44], "PVR!", 4) != 0)
            return fail("byte 44: not a PVR file (no \"PVR!\")");
        // Height is read before width: byte 4, then byte 8.
        const std::uint32_t height = le32(&bytes[4]), width = le32(&bytes[8]);
        const int type = bytes[16];
        int block_width = 0;
        // Pixel type 24 selects 8 x 4 blocks, 25 and 13 select 4 x 4; every other type is refused.
        if (type == 24)
            block_width = 8;
        else if (type == 25 || type == 13)
            block_width = 4;
        else
            return fail("byte 16: pixel type " + std::to_string(type) + " is not PVRTC");
        if (!acceptable_size(width, height))
            return fail("byte 4: " + size_problem(width, height));
        // Block counts are powers of two and at least 2 each way.
        const std::uint32_t nx =
            std::max(2u, round_up_pow2((width + std::uint32_t(block_width) - 1) / std::uint32_t(block_width)));
        const std::uint32_t ny = std::max(2u, round_up_pow2((height + 3) / 4));
        // Width 100 in 4-wide blocks gives (100 + 3) / 4 = 25 columns, rounded to 32; height 60
        // gives 15 rows, rounded to 16; so 32 * 16 * 8 = 4096 data bytes are needed.
        const std::size_t need = std::size_t(nx) * ny * 8;
        // The subtraction cannot wrap, since the header check already made the size at least 52.
        if (bytes.size() - header_size < need)
            return fail("byte 52: compressed data needs " + std::to_string(need) + " bytes, " +
                        std::to_string(bytes.size() - header_size) + " remain");
        Pvrtc codec(bytes.data() + header_size, nx, ny, block_width);
        const std::size_t full_width = std::size_t(nx) * std::size_t(block_width);
        // Holds the padded grid (128 x 64 pixels in the example above), of which only the top-left
        // width x height is copied out.
        std::vector<std::uint8_t> full(full_width * ny * 4 * 4);
        codec.decompress(full.data());
        pixels_.resize(std::size_t(width) * height * 4);
        for (std::size_t y = 0; y < height; ++y)
            std::memcpy(&pixels_[y * width * 4], &full[y * full_width * 4], std::size_t(width) * 4);
        // stride is in bytes, width * 4, as the copied rows are packed.
        levels_.push_back(Level{.width = int(width), .height = int(height), .layout = 1,
                                .first = pixels_.data(), .stride = std::ptrdiff_t(width) * 4});
    }

    std::vector<std::uint8_t> pixels_;
};

} // namespace

// Takes ownership of the file bytes; the object is returned even when decoding failed, so callers
// check that it has levels.
std::unique_ptr<Decompressor> make_pvr(std::vector<std::uint8_t> bytes, std::string name) {
    return std::make_unique<DecompressorPvr>(std::move(bytes), std::move(name));
}

} // namespace kesto::pictureformat::detail
