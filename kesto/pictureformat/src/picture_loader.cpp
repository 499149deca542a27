// The picture loader: nine background reads, the choice of decoders, and the
// row delivery that merges a separate alpha mask into the colours.

#include "decoders.h"

#include "kesto/gluck.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/loader.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kesto::pictureformat {
namespace {

// Finds and decodes a picture that may come as several candidate files under one base name.
// PictureLoader either requests all nine candidate files in the background or takes their bytes
// directly. choose() then picks the first present colour file and the first present alpha-mask
// file. Callers poll is_ready(), then for each level call reset() and unpack() once per row. With
// a mask, each row is decoded from both files, and the mask's first byte of each pixel becomes the
// alpha; decode_picture and load_picture run that sequence into a Picture.
constexpr std::array<std::size_t, 6> colour_candidates = {0, 2, 4, 5, 7, 8};
// Indices into candidate_suffixes tried, in this order, for a separate alpha mask.
constexpr std::array<std::size_t, 3> mask_candidates = {1, 3, 6};

// Maps a candidate index to its decoder kind; index 8, and any larger, falls to pvr.
Kind kind_of(std::size_t candidate) {
    switch (candidate) {
    case 0: case 1: return Kind::bmp;
    case 2: case 3: return Kind::ppm;
    case 4: return Kind::jpeg;
    case 5: case 6: return Kind::gif;
    case 7: return Kind::png;
    default: return Kind::pvr;
    }
}

// Lists every level as "w x h", comma-separated, for error messages.
std::string sizes_of(const Decompressor& d) {
    std::string out;
    for (int l = 0; l < d.get_levels(); ++l)
        out += (l ? ", " : "") + std::to_string(d.get_width(l)) + " x " +
               std::to_string(d.get_height(l));
    return out;
}

} // namespace

PictureLoader::PictureLoader(const FilesystemString& base_name) : base_name_(base_name.str()) {
    requests_.reserve(candidate_suffixes.size());
    for (std::string_view suffix : candidate_suffixes)
        requests_.push_back(std::make_unique<resource::Request>(base_name + suffix));
}

PictureLoader::PictureLoader(std::string base_name, std::array<std::vector<std::uint8_t>, 9> files)
    : base_name_(std::move(base_name)) {
    // The files are chosen at once, so is_ready() answers true from the start.
    choose(files);
}

PictureLoader::~PictureLoader() = default;

bool PictureLoader::is_ready() {
    if (chosen_)
        return true;
    // Waits for every request, not only the first colour candidate, because the choice depends on
    // which files exist.
    for (const auto& r : requests_)
        if (!r->is_ready())
            return false;
    std::array<std::vector<std::uint8_t>, 9> files;
    for (std::size_t i = 0; i < requests_.size(); ++i) {
        resource::Request& r = *requests_[i];
        // A missing or empty file leaves its slot empty, which choose() treats as absent; read may
        // return fewer bytes, so the vector shrinks to what arrived.
        if (r.is_valid() && r.get_size() > 0) {
            files[i].resize(r.get_size());
            files[i].resize(r.read(files[i].data(), files[i].size()));
        }
    }
    // Requests are dropped once read; chosen_ keeps later calls from reading again.
    requests_.clear();
    choose(files);
    return true;
}

void PictureLoader::choose(std::array<std::vector<std::uint8_t>, 9>& files) {
    chosen_ = true;
    // The first non-empty colour file wins even if it then fails to decode; no later candidate is
    // tried.
    for (std::size_t c : colour_candidates) {
        if (files[c].empty())
            continue;
        colour_file_ = base_name_ + std::string(candidate_suffixes[c]);
        colour_ = make_decompressor(kind_of(c), std::move(files[c]), colour_file_);
        break;
    }
    if (!colour_) {
        error_ = base_name_ + ": no picture file (tried";
        for (std::size_t c : colour_candidates)
            error_ += std::string(c == 0 ? " " : ", ") + base_name_ + std::string(candidate_suffixes[c]);
        error_ += ")";
        return;
    }
    // A decoder that produced no level counts as the failure, reported with its own error text.
    if (colour_->get_levels() == 0) {
        error_ = colour_file_ + ": " + colour_->error();
        return;
    }
    for (std::size_t m : mask_candidates) {
        if (files[m].empty())
            continue;
        std::string file = base_name_ + std::string(candidate_suffixes[m]);
        auto mask = make_decompressor(kind_of(m), std::move(files[m]), file);
        // The mask is used only when its level count and every level's size equal the colour's;
        // otherwise error_ is set, but the colour picture stays valid.
        bool same = mask->get_levels() == colour_->get_levels();
        for (int l = 0; same && l < mask->get_levels(); ++l)
            same = mask->get_width(l) == colour_->get_width(l) &&
                   mask->get_height(l) == colour_->get_height(l);
        if (same) {
            mask_ = std::move(mask);
            mask_file_ = std::move(file);
        } else {
            error_ = file + ": alpha mask ignored: its levels (" + sizes_of(*mask) +
                     ") differ from " + colour_file_ + " (" + sizes_of(*colour_) + ")";
            if (!mask->error().empty())
                error_ += "; " + mask->error();
        }
        // Only the first present mask file is considered, whether it matches or not.
        break;
    }
}

bool PictureLoader::is_valid() const { return colour_ && colour_->get_levels() > 0; }

Format PictureLoader::get_format() const {
    // With a mask, the merged rows are delivered in format 0.
    if (mask_)
        return 0;
    return colour_ ? colour_->get_format() : 0;
}

int PictureLoader::get_width(int level) const { return colour_ ? colour_->get_width(level) : 0; }
int PictureLoader::get_height(int level) const { return colour_ ? colour_->get_height(level) : 0; }
int PictureLoader::get_levels() const { return colour_ ? colour_->get_levels() : 0; }
// Answers true when there is no colour decoder.
bool PictureLoader::bottom_up() const { return colour_ ? colour_->bottom_up() : true; }

void PictureLoader::reset(Format format, int level) {
    if (!colour_)
        throw GluckBadResource("kesto::pictureformat::PictureLoader::reset", "Picture loader is not valid",
                               base_name_);
    if (!mask_) {
        colour_->reset(format, level);
        return;
    }
    // Checked here because with a mask the requested format goes to convert_row, not to a decoder.
    if (!is_format(format))
        throw GluckBadResource("kesto::pictureformat::PictureLoader::reset",
                               "pixel format " + std::to_string(format) + " does not exist",
                               base_name_);
    // Colour rows come in format 0 and mask rows in format 2, matching the 4- and 3-byte-per-pixel
    // row buffers sized below.
    colour_->reset(0, level);
    mask_->reset(2, level);
    format_ = format;
    level_ = level;
    const std::size_t width = std::size_t(colour_->get_width(level));
    colour_row_.resize(width * 4);
    mask_row_.resize(width * 3);
}

void PictureLoader::unpack(void* destination) {
    if (!colour_)
        return;
    if (!mask_) {
        colour_->unpack(destination);
        return;
    }
    colour_->unpack(colour_row_.data());
    mask_->unpack(mask_row_.data());
    const std::size_t width = colour_row_.size() / 4;
    // The mask's first byte of each pixel overwrites the fourth byte of the colour pixel, and the
    // merged row is then converted to the format given to reset().
    for (std::size_t x = 0; x < width; ++x)
        colour_row_[x * 4 + 3] = mask_row_[x * 3];
    convert_row(0, colour_row_.data(), format_, static_cast<std::uint8_t*>(destination), width);
}

// Both decoders skip the same rows so their next rows stay aligned.
void PictureLoader::skip(int rows) {
    if (colour_)
        colour_->skip(rows);
    if (mask_)
        mask_->skip(rows);
}

Picture decode_picture(PictureLoader& loader, Format format) {
    Picture picture;
    // A negative format asks for the loader's own format.
    picture.format = format < 0 ? loader.get_format() : format;
    picture.bottom_up = loader.bottom_up();
    for (int l = 0; l < loader.get_levels(); ++l) {
        Picture::Level& level = picture.levels.emplace_back();
        level.width = loader.get_width(l);
        level.height = loader.get_height(l);
        const std::size_t row = std::size_t(level.width) * std::size_t(format_size(picture.format));
        level.rows.resize(row * std::size_t(level.height));
        // reset comes before each level's rows; each unpack then writes one row of width *
        // format_size bytes.
        loader.reset(picture.format, l);
        for (int y = 0; y < level.height; ++y)
            loader.unpack(level.rows.data() + row * std::size_t(y));
    }
    return picture;
}

Picture load_picture(const FilesystemString& base_name, Format format) {
    PictureLoader loader(base_name);
    // Polls once a millisecond; is_ready() performs the file reads itself once all requests are
    // in.
    while (!loader.is_ready())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!loader.is_valid())
        throw GluckBadResource("kesto::pictureformat::load_picture",
                               "pl is not valid: " + loader.error(), base_name.str());
    return decode_picture(loader, format);
}

void flip_rows(Picture::Level& level, Format format) {
    const std::size_t row = std::size_t(level.width) * std::size_t(format_size(format));
    // Swaps rows from both ends inward: height 5 swaps 0 with 4 and 1 with 3 and leaves row 2,
    // while heights 0 and 1 swap nothing.
    for (std::size_t top = 0, bottom = std::size_t(level.height); top + 1 < bottom; ++top, --bottom)
        std::swap_ranges(level.rows.begin() + std::ptrdiff_t(top * row),
                         level.rows.begin() + std::ptrdiff_t((top + 1) * row),
                         level.rows.begin() + std::ptrdiff_t((bottom - 1) * row));
}

} // namespace kesto::pictureformat
