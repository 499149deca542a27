// The shared part of the decoders: level bookkeeping and row delivery.

#include "decoders.h"
#include "factories.h"

#include "kesto/gluck.h"

#include <algorithm>

namespace kesto::pictureformat {

// Holds the parts the decoders share: fail, make_decompressor, the size checks and
// LevelDecompressor. fail records only the first error. make_decompressor hands the bytes to the
// factory for each Kind. acceptable_size and size_problem apply the pixel limit. LevelDecompressor
// delivers rows from its levels_ list and needs a reset to a level before unpack gives any rows.
// Each unpack then converts one row through convert_row and advances, while skip moves ahead
// without converting.
void Decompressor::fail(std::string what) {
    if (error_.empty())
        error_ = std::move(what);
}

std::unique_ptr<Decompressor> make_decompressor(Kind kind, std::vector<std::uint8_t> bytes,
                                                std::string name) {
    switch (kind) {
    case Kind::bmp: return detail::make_bmp(std::move(bytes), std::move(name));
    case Kind::ppm: return detail::make_ppm(std::move(bytes), std::move(name));
    case Kind::jpeg: return detail::make_jpeg(std::move(bytes), std::move(name));
    case Kind::gif: return detail::make_gif(std::move(bytes), std::move(name));
    case Kind::png: return detail::make_png(std::move(bytes), std::move(name));
    case Kind::pvr: return detail::make_pvr(std::move(bytes), std::move(name));
    }
    // Reached only for a Kind value outside the enumerators.
    return nullptr;
}

namespace detail {

// Bounding each side by max_pixels first keeps the product below 2^48, so it cannot overflow; 4096
// x 4096 passes and 4097 x 4096 is refused.
bool acceptable_size(std::int64_t width, std::int64_t height) {
    // Only the total counts: a long strip (65535 x 1) is small, and the
    // texture layer makes a picture the device cannot hold smaller.
    return width > 0 && height > 0 && width <= max_pixels && height <= max_pixels &&
           width * height <= max_pixels;
}

// Meant for a size already refused: 0 x 5 gives "size 0 x 5 is empty", and any other size is
// reported as over the limit.
std::string size_problem(std::int64_t width, std::int64_t height) {
    std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0)
        return "size " + size + " is empty";
    return "size " + size + " is above the limit of " + std::to_string(max_pixels) + " pixels in all";
}

int LevelDecompressor::get_width(int level) const {
    return level >= 0 && level < get_levels() ? levels_[std::size_t(level)].width : 0;
}

int LevelDecompressor::get_height(int level) const {
    return level >= 0 && level < get_levels() ? levels_[std::size_t(level)].height : 0;
}

void LevelDecompressor::reset(Format format, int level) {
    // Both checks throw before any state changes, so the previous level, format and row stay in
    // effect.
    if (level < 0 || level >= get_levels())
        throw GluckBadResource(reset_place_, reset_message_, name_);
    if (!is_format(format))
        throw GluckBadResource(reset_place_, "pixel format " + std::to_string(format) +
                                                 " does not exist",
                               name_);
    format_ = format;
    current_ = level;
    row_ = 0;
}

void LevelDecompressor::unpack(void* destination) {
    // Before the first successful reset, nothing is written.
    if (current_ < 0)
        return;
    const Level& l = levels_[std::size_t(current_)];
    if (row_ >= l.height)
        return;
    // The row address steps by stride, which is negative when the data holds rows in the opposite
    // order to delivery; with stride -12, row 2 starts 24 bytes before first.
    convert_row(l.layout, l.first + l.stride * row_, format_,
                static_cast<std::uint8_t*>(destination), std::size_t(l.width));
    ++row_;
}

void LevelDecompressor::skip(int rows) {
    if (current_ < 0 || rows <= 0)
        return;
    // Clamped to the height, so unpack writes nothing once the end is passed.
    row_ = std::min(levels_[std::size_t(current_)].height, row_ + rows);
}

} // namespace detail
} // namespace kesto::pictureformat
