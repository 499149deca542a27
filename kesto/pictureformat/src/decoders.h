#pragma once
// What the decoders share: a list of levels, each a run of rows in some
// source layout that the base class converts on the way out.

#include "kesto/pictureformat/picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesto::pictureformat::detail {

// Reads a little-endian value; the caller has checked the bounds.
inline std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// A size the decoders accept (positive, at most max_pixels in all).
bool acceptable_size(std::int64_t width, std::int64_t height);
// "W x H" plus why it is refused, for error texts.
std::string size_problem(std::int64_t width, std::int64_t height);

// The decoded pixels of a picture. Its bytes start undefined: the decoder
// writes every one of them (or clears the buffer on failure), and zeroing
// megabytes first would cost a good part of the decoding again.
class PixelBuffer {
public:
    void allocate(std::size_t size) {
        bytes_.reset(new std::uint8_t[size]);
        size_ = size;
    }
    void clear() {
        bytes_.reset();
        size_ = 0;
    }
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

class LevelDecompressor : public Decompressor {
public:
    int get_width(int level) const override;
    int get_height(int level) const override;
    int get_levels() const override { return int(levels_.size()); }
    void reset(Format format, int level) override;
    void unpack(void* destination) override;
    void skip(int rows) override;

protected:
    // place: the decoder's qualified name + "::reset"; message: what reset
    // says for a level that does not exist.
    LevelDecompressor(std::string name, std::string reset_place, std::string reset_message)
        : Decompressor(std::move(name)), reset_place_(std::move(reset_place)),
          reset_message_(std::move(reset_message)) {}

    struct Level {
        int width = 0;
        int height = 0;
        Format layout = 0;          // source layout of the rows: 0, 1, 2 or 4
        const std::uint8_t* first = nullptr; // the row delivered first
        std::ptrdiff_t stride = 0;  // bytes from one delivered row to the next
    };
    std::vector<Level> levels_;

private:
    std::string reset_place_;
    std::string reset_message_;
    Format format_ = 0;
    int current_ = -1;
    int row_ = 0;
};

} // namespace kesto::pictureformat::detail
