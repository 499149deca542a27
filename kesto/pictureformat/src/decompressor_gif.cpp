// GIF pictures, decoded here (the first image only) into blue, green, red,
// alpha bytes of the logical screen's size.
//
// Colour components above 250 are shown as 255: the pictures were authored
// for a display path where near-white had to become white. Transparency is
// not applied; a GIF used as an alpha mask carries the alpha in its colours.

#include "decoders.h"
#include "factories.h"

#include <cstring>

namespace kesto::pictureformat::detail {
namespace {

// Twelve bits is the widest LZW code read; max_codes, 4096, sizes the string tables in lzw and is
// the count after which no new strings are added.
constexpr int max_code_bits = 12;
constexpr int max_codes = 1 << max_code_bits;

// Reads image data across its sub-blocks, least significant bit first.
class CodeReader {
public:
    // data_ is held by reference, so the vector passed in must outlive the reader; pos must point
    // at the length byte of the first sub-block, just after the LZW minimum code size byte.
    CodeReader(const std::vector<std::uint8_t>& data, std::size_t pos) : data_(data), pos_(pos) {}

    // -1 when the data ends (the block terminator or the end of the file).
    int next(int bits) {
        // Whole bytes are appended above the bits already buffered until at least bits are held;
        // left_ counts the unread bytes of the current sub-block, and when it reaches zero the
        // next byte is taken as the following sub-block's length.
        while (count_ < bits) {
            if (left_ == 0) {
                if (pos_ >= data_.size()) {
                    cut_off_ = true;
                    return -1;
                }
                left_ = data_[pos_++];
                // A zero length byte is the block terminator, which ends the data without counting
                // as cut off.
                if (left_ == 0) {
                    ended_ = true;
                    return -1;
                }
            }
            if (pos_ >= data_.size()) {
                cut_off_ = true;
                return -1;
            }
            // Codes come out from the low end: with 3-bit codes, a byte 0xD1 gives code 1, then
            // code 2, with two bits left over for the next call.
            buffer_ |= std::uint32_t(data_[pos_++]) << count_;
            count_ += 8;
            --left_;
        }
        int code = int(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        count_ -= bits;
        return code;
    }
    // Tells a file that ran out apart from a terminator or end code; lzw reports an error only for
    // the former.
    bool cut_off() const { return cut_off_; }
    std::size_t position() const { return pos_; }

private:
    const std::vector<std::uint8_t>& data_;
    std::size_t pos_;
    std::size_t left_ = 0;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
    bool ended_ = false;
    bool cut_off_ = false;
};

class DecompressorGif final : public LevelDecompressor {
public:
    DecompressorGif(std::vector<std::uint8_t> bytes, std::string name)
        : LevelDecompressor(std::move(name), "kesto::pictureformat::DecompressorGif::reset",
                            "Frame is out of range"),
          data_(std::move(bytes)) {
        // decode reports its own failures through bad; on success the single level starts at the
        // last row and steps back one row at a time, so the bottom row comes first.
        if (decode()) {
            const std::size_t w = std::size_t(width_), h = std::size_t(height_);
            levels_.push_back(Level{.width = width_, .height = height_, .layout = 0,
                                    .first = pixels_.data() + (h - 1) * w * 4,
                                    .stride = -std::ptrdiff_t(w * 4)});
        } else {
            pixels_.clear();
        }
        // The level points into pixels_, not into the file bytes, so the input can be released
        // once decoding is over.
        data_.clear();
        data_.shrink_to_fit();
    }

    Format get_format() const override { return 2; }

private:
    // Returns false so that a failing check can be written as return bad(...).
    bool bad(std::size_t pos, std::string what) {
        fail("byte " + std::to_string(pos) + ": " + std::move(what));
        return false;
    }

    // Compares against the remaining length instead of adding pos and count, so nothing can wrap;
    // a pos past the end never has room.
    bool has(std::size_t pos, std::size_t count) const {
        return pos <= data_.size() && data_.size() - pos >= count;
    }

    bool read_table(std::size_t& pos, int size_bits) {
        // size_bits is three flag bits, so entries runs from 2 (for 0) to 256 (for 7), taking 6 to
        // 768 bytes.
        const std::size_t entries = std::size_t(1) << (size_bits + 1);
        if (!has(pos, entries * 3))
            return bad(pos, "colour table of " + std::to_string(entries) + " entries is cut off");
        // A local table replaces the global one, size included; indices past the new size become
        // opaque black in put.
        table_.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            std::uint8_t c[3];
            for (int k = 0; k < 3; ++k) {
                std::uint8_t v = data_[pos + i * 3 + std::size_t(k)];
                c[k] = v > 250 ? 255 : v;
            }
            // Stored as blue, green, red and full alpha, the byte order of pixels_.
            table_[i] = {c[2], c[1], c[0], 255};
        }
        pos += entries * 3;
        return true;
    }

    bool decode() {
        if (data_.size() < 13 || (std::memcmp(data_.data(), "GIF87a", 6) != 0 &&
                                  std::memcmp(data_.data(), "GIF89a", 6) != 0))
            return bad(0, "not a GIF file (no \"GIF87a\" or \"GIF89a\" header)");
        width_ = le16(&data_[6]);
        height_ = le16(&data_[8]);
        if (!acceptable_size(width_, height_))
            return bad(6, size_problem(width_, height_));
        std::size_t pos = 13;
        // Bit 0x80 of the packed byte at offset 10 announces a global colour table right after the
        // 13-byte header; its low three bits give the size.
        if (data_[10] & 0x80 && !read_table(pos, data_[10] & 7))
            return false;

        // Skip extensions up to the first image descriptor.
        for (;;) {
            if (pos >= data_.size())
                return bad(pos, "the file ends before an image");
            std::uint8_t kind = data_[pos];
            if (kind == ',')
                break;
            if (kind != '!')
                return bad(pos, "no image before block " + std::to_string(kind));
            pos += 2; // introducer and label
            for (;;) {
                if (pos >= data_.size())
                    return bad(pos, "extension is cut off");
                // Each sub-block is a length byte and that many bytes; a zero length ends the
                // extension, and a length running past the end is caught at the top of the next
                // round.
                std::size_t len = data_[pos];
                pos += 1 + len;
                if (len == 0)
                    break;
            }
        }
        if (!has(pos, 10))
            return bad(pos, "image descriptor is cut off");
        // After the ',' come left, top, width and height as 16-bit values and one flags byte whose
        // bit 0x40 marks interlacing.
        const int left = le16(&data_[pos + 1]), top = le16(&data_[pos + 3]);
        const int iw = le16(&data_[pos + 5]), ih = le16(&data_[pos + 7]);
        const std::uint8_t flags = data_[pos + 9];
        pos += 10;
        if (flags & 0x80 && !read_table(pos, flags & 7))
            return false;
        if (!has(pos, 1))
            return bad(pos, "image data is cut off");
        const int min_bits = data_[pos++];
        if (min_bits < 1 || min_bits > 8)
            return bad(pos - 1, "LZW code size " + std::to_string(min_bits) + " is not 1 to 8");

        // Pixels the image does not cover stay zero in all four bytes, alpha included.
        pixels_.assign(std::size_t(width_) * std::size_t(height_) * 4, 0);
        // A single image covering the screen is written row after row; a
        // smaller one at its place, an interlaced one in its pass order.
        Placement place{left, top, iw ? iw : width_, ih ? ih : height_, (flags & 0x40) != 0};
        return lzw(pos, min_bits, place);
    }

    struct Placement {
        int left, top, width, height;
        bool interlaced;
        int x = 0, y = 0, pass = 0;
    };

    void put(Placement& p, std::uint8_t index) {
        // Once y is past the image, as after the last interlace pass, indices are dropped; pixels
        // past the screen's right or bottom edge are skipped but still advance the position.
        if (p.y < p.height) {
            const int sx = p.left + p.x, sy = p.top + p.y;
            if (sx < width_ && sy < height_) {
                std::array<std::uint8_t, 4> c =
                    index < table_.size() ? table_[index] : std::array<std::uint8_t, 4>{0, 0, 0, 255};
                std::memcpy(&pixels_[(std::size_t(sy) * std::size_t(width_) + std::size_t(sx)) * 4],
                            c.data(), 4);
            }
        }
        if (++p.x < p.width)
            return;
        p.x = 0;
        ++written_rows_;
        if (!p.interlaced) {
            ++p.y;
            return;
        }
        // Passes start at rows 0, 4, 2, 1 and step by 8, 8, 4, 2; for height 5 the rows come out
        // 0, 4, 2, 1, 3, and the loop skips passes whose start is already past the height.
        static constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        p.y += step[p.pass];
        while (p.y >= p.height && p.pass < 3) {
            ++p.pass;
            p.y = start[p.pass];
        }
    }

    bool lzw(std::size_t pos, int min_bits, Placement& place) {
        // For min_bits 2, clear is 4, end is 5, the first new code is 6, and codes start 3 bits
        // wide, widening to 4 when next reaches 8.
        const int clear = 1 << min_bits, end = clear + 1;
        // Each code is a prefix code plus one last index; a string is rebuilt
        // backwards into stack.
        std::vector<std::uint16_t> prefix(max_codes);
        // stack holds one string's indices in reverse; its extra slot takes the index added when a
        // code refers to itself.
        std::vector<std::uint8_t> suffix(max_codes), stack(max_codes + 1);
        std::vector<std::uint8_t> first(max_codes);
        for (int i = 0; i < clear; ++i)
            suffix[std::size_t(i)] = first[std::size_t(i)] = std::uint8_t(i);
        int bits = min_bits + 1, next = clear + 2, previous = -1;
        const std::int64_t wanted = std::int64_t(place.height);
        CodeReader reader(data_, pos);
        for (;;) {
            int code = reader.next(bits);
            if (code < 0 || code == end)
                break;
            if (code == clear) {
                bits = min_bits + 1;
                next = clear + 2;
                previous = -1;
                continue;
            }
            // Right after a clear the first code must be a single index; it adds no string, having
            // none before it to extend.
            if (previous < 0) {
                if (code >= clear)
                    return bad(reader.position(), "LZW code " + std::to_string(code) +
                                                      " before any string");
                put(place, std::uint8_t(code));
                previous = code;
                continue;
            }
            // A code may be at most the next one to be defined, and that only while the table has
            // room.
            if (code > next || (code == next && next >= max_codes))
                return bad(reader.position(), "LZW code " + std::to_string(code) +
                                                  " is not yet defined");
            int cur = code;
            std::size_t depth = 0;
            if (code == next) { // the string being defined: previous + its own first
                stack[depth++] = first[std::size_t(previous)];
                cur = previous;
            }
            // Following prefixes collects the indices last to first; cur ends as the string's
            // first index, which the new entry takes as its last.
            while (cur >= clear) {
                stack[depth++] = suffix[std::size_t(cur)];
                cur = prefix[std::size_t(cur)];
            }
            stack[depth++] = std::uint8_t(cur);
            while (depth > 0)
                put(place, stack[--depth]);
            // Once 4096 codes exist none are added and the width stays at 12 bits until a clear
            // code.
            if (next < max_codes) {
                prefix[std::size_t(next)] = std::uint16_t(previous);
                suffix[std::size_t(next)] = std::uint8_t(cur);
                first[std::size_t(next)] = first[std::size_t(previous)];
                ++next;
                if (next == (1 << bits) && bits < max_code_bits)
                    ++bits;
            }
            previous = code;
        }
        // An end code or terminator ends decoding without error even with rows missing; only data
        // cut off by the end of the file before every row is written fails.
        if (reader.cut_off() && written_rows_ < wanted)
            return bad(data_.size(), "image data ends after " + std::to_string(written_rows_) +
                                         " of " + std::to_string(wanted) + " rows");
        return true;
    }

    std::vector<std::uint8_t> data_;
    std::vector<std::array<std::uint8_t, 4>> table_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    std::int64_t written_rows_ = 0;
};

} // namespace

std::unique_ptr<Decompressor> make_gif(std::vector<std::uint8_t> bytes, std::string name) {
    return std::make_unique<DecompressorGif>(std::move(bytes), std::move(name));
}

} // namespace kesto::pictureformat::detail
