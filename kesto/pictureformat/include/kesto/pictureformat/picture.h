#pragma once
// Pictures: finding the file for a picture name, decoding it and handing its
// rows out in the pixel format a texture wants.
//
// Data files name pictures without an extension. A PictureLoader asks the
// background loader for the nine candidate files of a base name at once,
// picks one decoder for the colours and optionally one for a separate alpha
// mask, and then lets a texture filler pull each level row by row:
//
//     PictureLoader pl(name);             // queues the nine reads
//     while (!pl.is_ready()) { ... }      // poll from the main thread
//     if (!pl.is_valid()) throw ...;      // the caller names the picture
//     for each level: pl.reset(format, level); pl.unpack(row) per row
//
// Rows come bottom row first (PVR: in the order of its data); unpack writes
// exactly get_width(level) * format_size(format) bytes.
//
// Decoders never throw for a bad file: a file they cannot read gives no
// levels (PNG and PVR: a size of 0 x 0), and error() says what was wrong and
// where (byte offset or field). Asking for a level that does not exist is a
// GluckBadResource (a Gluck) with the decoder's place.
//
// Threads: a loader is used from one thread (the main thread); only the file
// reads run on the background loader.
//
// Limits: no decoder accepts a picture with more than max_pixels pixels, so a
// hostile header cannot make it allocate gigabytes. Either side alone may be
// long (a 65535 x 1 strip); a picture larger than the device allows is made
// smaller by the texture layer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesto {
class FilesystemString;
}
namespace kesto::resource {
class Request;
}

namespace kesto::pictureformat {

// Pixel formats, byte order as stored in memory:
//   0  4 bytes  blue, green, red, alpha
//   1  4 bytes  red, green, blue, alpha
//   2  3 bytes  red, green, blue
//   3  3 bytes  blue, green, red; black is the transparent key: alpha 0 gives
//               (0, 0, 0) and an opaque pixel that is exactly black gives
//               blue 0, green 0, red 1
//   4  3 bytes  blue, green, red (a source layout only)
//   5  16 bits  red 11-15, green 5-10, blue 0-4
//   6  16 bits  red 10-14, green 5-9, blue 0-4; bit 15 set when alpha is 0
//   7  16 bits  alpha 12-15, red 8-11, green 4-7, blue 0-3
//   8  16 bits  as 5, but alpha 0 gives 0 and an opaque pixel whose value
//               would be 0 gives 1
// 16-bit values are stored in the machine's byte order. Sources without
// alpha give alpha 255.
using Format = int;

inline constexpr Format format_bgra = 0;
inline constexpr Format format_rgba = 1;
inline constexpr Format format_rgb = 2;
inline constexpr Format format_bgr_keyed = 3;
inline constexpr Format format_bgr = 4;
inline constexpr Format format_r5g6b5 = 5;
inline constexpr Format format_x1r5g5b5 = 6;
inline constexpr Format format_a4r4g4b4 = 7;
inline constexpr Format format_r5g6b5_keyed = 8;
inline constexpr int format_count = 9;

inline constexpr std::int64_t max_pixels = std::int64_t{1} << 24;

constexpr bool is_format(Format f) { return f >= 0 && f < format_count; }
// Bytes per pixel of a format (0 for a value that is not a format).
constexpr int format_size(Format f) {
    constexpr int sizes[format_count] = {4, 4, 3, 3, 3, 2, 2, 2, 2};
    return is_format(f) ? sizes[f] : 0;
}

// Converts count pixels from a source layout (0, 1, 2 or 4) to any format
// 0 to 8. Source and destination must not overlap.
void convert_row(Format source_layout, const std::uint8_t* source, Format target,
                 std::uint8_t* destination, std::size_t count);

// One decoded file. Operations in the order every decoder provides them.
class Decompressor {
public:
    virtual ~Decompressor() = default;
    virtual int get_width(int level) const = 0;
    virtual int get_height(int level) const = 0;
    // The format a texture for this picture should have: 0 with alpha, 2 without.
    virtual Format get_format() const = 0;
    virtual int get_levels() const = 0;
    // Starts delivering the rows of a level in a format (0 to 8).
    virtual void reset(Format format, int level) = 0;
    // Writes the next row and advances; past the last row it writes nothing.
    virtual void unpack(void* destination) = 0;
    virtual void skip(int rows) = 0;
    // True when rows come bottom row first (every decoder but PVR, whose
    // rows come in the order of its data, top row first).
    virtual bool bottom_up() const { return true; }

    // Why the file gave no (or fewer) levels, with the byte or field; empty
    // when it decoded completely.
    const std::string& error() const { return error_; }
    // The name the bytes were read from (for error texts).
    const std::string& name() const { return name_; }

protected:
    explicit Decompressor(std::string name) : name_(std::move(name)) {}
    void fail(std::string what);

    std::string name_;
    std::string error_;
};

// The decoders. Each takes the whole file; BMP and PPM keep the bytes and
// convert rows straight from them, the others decode once into a buffer.
enum class Kind { bmp, ppm, jpeg, gif, png, pvr };
std::unique_ptr<Decompressor> make_decompressor(Kind kind, std::vector<std::uint8_t> bytes,
                                                std::string name);

// The candidate files of a base name, in the order they are requested.
inline constexpr std::array<std::string_view, 9> candidate_suffixes = {
    ".bmp", "_a.bmp", ".ppm", "_a.ppm", ".jpg", ".gif", "_a.gif", ".png", ".pvr"};

class PictureLoader {
public:
    // Queues the nine background reads of base_name + each suffix.
    explicit PictureLoader(const FilesystemString& base_name);
    // Takes the contents of the nine candidates directly (same order as
    // candidate_suffixes; an empty vector is a file that is not there). Ready
    // at once. For tools and tests that already hold the bytes.
    PictureLoader(std::string base_name, std::array<std::vector<std::uint8_t>, 9> files);
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // False until every read has finished; the first time they all have, the
    // decoders are chosen and the reads released.
    bool is_ready();
    // The colour decoder has at least one level.
    bool is_valid() const;
    // 0 when an alpha mask is used, else the colour decoder's preferred format.
    Format get_format() const;
    int get_width(int level) const;
    int get_height(int level) const;
    int get_levels() const;
    // Prepares both decoders for a level; rows come out in format.
    void reset(Format format, int level);
    // Writes one row: get_width(level) * format_size(format) bytes.
    void unpack(void* destination);
    void skip(int rows);
    // The colour decoder's row order (see Decompressor::bottom_up).
    bool bottom_up() const;

    const std::string& base_name() const { return base_name_; }
    // The file the colours come from ("" when none), and the mask's.
    const std::string& colour_file() const { return colour_file_; }
    const std::string& mask_file() const { return mask_file_; }
    bool has_mask() const { return mask_ != nullptr; }
    // Why the picture is not valid (names the file and the byte or field), or
    // why a mask was dropped; empty when all is well.
    const std::string& error() const { return error_; }

private:
    void choose(std::array<std::vector<std::uint8_t>, 9>& files);

    std::string base_name_;
    std::vector<std::unique_ptr<resource::Request>> requests_;
    bool chosen_ = false;
    std::unique_ptr<Decompressor> colour_;
    std::unique_ptr<Decompressor> mask_;
    std::string colour_file_;
    std::string mask_file_;
    std::string error_;
    Format format_ = 0;
    int level_ = 0;
    std::vector<std::uint8_t> colour_row_;
    std::vector<std::uint8_t> mask_row_;
};

// A whole picture decoded into memory: every level's rows concatenated in the
// order the decoder delivers them (bottom row first), each row
// width * format_size(format) bytes with no padding.
struct Picture {
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rows;
    };
    Format format = 0;
    bool bottom_up = true; // false only for PVR pictures (top row first)
    std::vector<Level> levels;
};

// Pulls every level out of a ready, valid loader in a format (-1: the
// loader's own get_format()).
Picture decode_picture(PictureLoader& loader, Format format = -1);

// Loads a picture by base name, waiting for its reads. A picture that is not
// valid raises GluckBadResource(place "kesto::pictureformat::load_picture",
// "pl is not valid: " + the reason, base name).
Picture load_picture(const FilesystemString& base_name, Format format = -1);

// Turns a decoded level upside down in place (for a picture delivered bottom
// row first, when the top row is wanted first).
void flip_rows(Picture::Level& level, Format format);

} // namespace kesto::pictureformat
