// Binary PPM pictures ("P6"): up to 20 images one after the other, one per
// level. Rows are converted straight from the file data, last row first.

#include "decoders.h"
#include "factories.h"

#include <algorithm>
#include <cctype>

namespace kesto::pictureformat::detail {
namespace {

// At most 20 images are read from one file, and buffers_ reserves room for as many scaled copies.
constexpr int max_images = 20;

class DecompressorPPM final : public LevelDecompressor {
public:
    DecompressorPPM(std::vector<std::uint8_t> bytes, std::string name)
        : LevelDecompressor(std::move(name), "kesto::pictureformat::DecompressorPPM::reset",
                            "frame does not exist"),
          data_(std::move(bytes)) {
        // With every slot reserved, emplace_back never moves the scaled buffers that levels point
        // into.
        buffers_.reserve(max_images);
        std::size_t pos = 0;
        // Images are read back to back until the limit, the end of the data or a failure; a
        // failing later image leaves the levels read before it.
        while (levels_.size() < std::size_t(max_images) && pos < data_.size() && read_image(pos)) {
        }
        if (levels_.empty() && error_.empty())
            fail("file is empty");
    }

    Format get_format() const override { return 2; }

private:
    std::string at(std::size_t pos, std::string what) const {
        return "byte " + std::to_string(pos) + ": " + std::move(what);
    }

    bool space(std::uint8_t c) const { return std::isspace(c) != 0; }

    // Skips white space and comments, then reads a decimal number.
    bool number(std::size_t& pos, const char* field, std::int64_t& value) {
        // A '#' starts a comment up to the line break, which is then skipped as white space.
        while (pos < data_.size()) {
            if (data_[pos] == '#') {
                while (pos < data_.size() && data_[pos] != '\n' && data_[pos] != '\r')
                    ++pos;
            } else if (space(data_[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        if (pos >= data_.size() || !std::isdigit(data_[pos]))
            return fail(at(pos, std::string("expected the ") + field)), false;
        value = 0;
        while (pos < data_.size() && std::isdigit(data_[pos])) {
            value = value * 10 + (data_[pos++] - '0');
            // Capping at one billion keeps the next multiplication by ten far inside 64 bits.
            if (value > 1'000'000'000)
                return fail(at(pos, std::string("the ") + field + " is too large")), false;
        }
        return true;
    }

    bool read_image(std::size_t& pos) {
        const std::size_t begin = pos;
        // The caller keeps pos inside the data, so the subtraction cannot wrap.
        if (data_.size() - pos < 2 || data_[pos] != 'P' || data_[pos + 1] != '6')
            return fail(at(pos, "not a binary PPM image (no \"P6\")")), false;
        pos += 2;
        std::int64_t width = 0, height = 0, maximum = 0;
        if (!number(pos, "width", width) || !number(pos, "height", height) ||
            !number(pos, "maximum value", maximum))
            return false;
        if (maximum > 255 || maximum == 0)
            return fail(at(pos, "maximum value " + std::to_string(maximum) +
                                    " is not between 1 and 255")), false;
        if (!acceptable_size(width, height))
            return fail(at(begin, size_problem(width, height))), false;
        // Exactly one white-space byte separates the header from the pixels; any more would be
        // read as pixel data.
        if (pos >= data_.size() || !space(data_[pos]))
            return fail(at(pos, "expected one white-space character before the pixels")), false;
        ++pos;
        const std::size_t row = std::size_t(width) * 3;
        const std::size_t need = row * std::size_t(height);
        // need is width × 3 × height; fewer remaining bytes is an error, while extra bytes are
        // left for the next image.
        if (data_.size() - pos < need)
            return fail(at(pos, "pixel data needs " + std::to_string(need) + " bytes, " +
                                    std::to_string(data_.size() - pos) + " remain")), false;
        const std::uint8_t* pixels = data_.data() + pos;
        // With maximum 255 the level points straight into data_, which is therefore kept for the
        // object's lifetime.
        if (maximum != 255) {
            // Scale to the full byte range so that the picture's brightness is right.
            std::vector<std::uint8_t>& out = buffers_.emplace_back(need);
            // Samples are clamped to maximum and rounded to nearest: with maximum 15, 7 becomes
            // (7·255 + 7) / 15 = 119 and 15 becomes 255.
            for (std::size_t i = 0; i < need; ++i)
                out[i] = std::uint8_t((std::min<std::int64_t>(pixels[i], maximum) * 255 +
                                       maximum / 2) / maximum);
            pixels = out.data();
        }
        // The level starts at the last row and steps back one row at a time, so the bottom row
        // comes first.
        levels_.push_back(Level{.width = int(width), .height = int(height), .layout = 2,
                                .first = pixels + row * std::size_t(height - 1),
                                .stride = -std::ptrdiff_t(row)});
        // pos moves past this image's pixels, where the next "P6" must begin.
        pos += need;
        return true;
    }

    std::vector<std::uint8_t> data_;
    std::vector<std::vector<std::uint8_t>> buffers_;
};

} // namespace

std::unique_ptr<Decompressor> make_ppm(std::vector<std::uint8_t> bytes, std::string name) {
    return std::make_unique<DecompressorPPM>(std::move(bytes), std::move(name));
}

} // namespace kesto::pictureformat::detail
