/*
 * Loads pictures into texture reps that are shared by file name, optionally decoding in the
 * background, and uploads them to each hardware device on demand. A PictureSource supplies the
 * decoded picture; the default one wraps a PictureLoader unless a factory has been installed.
 * TextureRep polls that source, checks the picture, records its sizes rounded up to powers of two
 * and keeps it. Background reps wait on a pending list that finish_pending_textures drains within
 * a caller's time budget. get_texture makes one device texture per Hardware, fills it with
 * converted rows and padded edges, and refills it when its contents are lost. TextureReflectionRep
 * does the same for six stacked square faces uploaded as a cube map.
 */
#include "kesto/lib3d/material/texture.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/pictureformat/picture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>
#include <type_traits>

namespace kesto::lib3d::material {

namespace {

// The default source: readiness, validity and errors come from the loader, and take_picture
// decodes through it.
class LoaderSource : public PictureSource {
public:
    explicit LoaderSource(const FilesystemString& name) : loader_(name) {}
    bool is_ready() override { return loader_.is_ready(); }
    bool is_valid() const override { return loader_.is_valid(); }
    pictureformat::Picture take_picture() override { return pictureformat::decode_picture(loader_); }
    std::string error() const override { return loader_.error(); }

private:
    pictureformat::PictureLoader loader_;
};

// A function-local static, so the factory exists on first use. It stays empty until
// set_picture_factory installs one.
PictureFactory& picture_factory() {
    static PictureFactory factory;
    return factory;
}

// Weak references by picture name: the first holder creates, the last one's
// release frees.
template <class T> class Cache {
public:
    template <class Make>
    std::shared_ptr<T> share(const FilesystemString& name, TextureRep::Loading loading, Make make) {
        auto it = entries_.find(name.str());
        if (it != entries_.end())
            if (auto alive = it->second.lock()) {
                // Someone asked for it in the background; this caller wants it now.
                if constexpr (std::is_base_of_v<TextureRep, T>)
                    if (loading == TextureRep::Loading::sync)
                        alive->finish_now();
                return alive;
            }
        // make() runs before the entry is stored. If a synchronous load throws inside it, nothing
        // is cached under the name.
        std::shared_ptr<T> made = make();
        // This overwrites an expired entry of the same name. The sweep below runs only after
        // storing, when the size reaches 128, 192, 256 and so on; 64 itself fails the > test.
        entries_[name.str()] = made;
        // Forget expired names now and then so the map does not grow without end.
        if (entries_.size() > 64 && entries_.size() % 64 == 0)
            std::erase_if(entries_, [](const auto& e) { return e.second.expired(); });
        return made;
    }

private:
    std::map<std::string, std::weak_ptr<T>> entries_;
};

// Yields the thread in a loop with no timeout, and returns at once when the source is already
// ready.
void wait_until_ready(PictureSource& source) {
    while (!source.is_ready())
        std::this_thread::yield();
}

// Only reported and changed through the TextureRep accessors below; share takes its mode from the
// caller.
TextureRep::Loading g_default_loading = TextureRep::Loading::sync;

// Reps loading in the background whose pictures are not decoded yet, in the
// order they were asked for. A rep leaves when it is ready or destroyed.
std::vector<TextureRep*>& pending_reps() {
    static std::vector<TextureRep*> reps;
    return reps;
}

// Removes every occurrence, and does nothing for a rep that is not on the list.
void forget_pending(TextureRep* rep) { std::erase(pending_reps(), rep); }

} // namespace

TextureRep::Loading TextureRep::default_loading() { return g_default_loading; }
void TextureRep::set_default_loading(Loading loading) { g_default_loading = loading; }

int pending_texture_count() { return static_cast<int>(pending_reps().size()); }

// Polls in request order until time_left says stop, and returns how many were waiting at the
// start, not how many finished. A poll that throws for a broken picture leaves that rep on the
// list, so the next call hits it again.
int finish_pending_textures(const std::function<bool()>& time_left) {
    // A copy: polling a rep takes it off the list.
    const std::vector<TextureRep*> waiting = pending_reps();
    for (TextureRep* rep : waiting) {
        if (!time_left())
            break;
        // A rep destroyed by an earlier one's poll is gone from the list.
        if (std::find(pending_reps().begin(), pending_reps().end(), rep) != pending_reps().end())
            rep->poll();
    }
    return static_cast<int>(waiting.size());
}

void set_picture_factory(PictureFactory factory) { picture_factory() = std::move(factory); }

std::unique_ptr<PictureSource> open_picture(const FilesystemString& name) {
    // An installed factory takes precedence over the default loader source.
    if (picture_factory())
        return picture_factory()(name);
    return std::make_unique<LoaderSource>(name);
}

// The smallest power of two at least value, stopping at 2^30: 300 gives 512, 256 stays 256, and 0
// or a negative value gives 1.
int next_power_of_two(int value) {
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

// ---- TextureRep ------------------------------------------------------------

TextureRep::TextureRep(FilesystemString name, Loading loading)
    : name_(std::move(name)), loading_(loading) {}

// No source is kept, so poll returns true straight away and the rep never joins the pending list.
TextureRep::TextureRep(FilesystemString name, pictureformat::Picture picture)
    : name_(std::move(name)), loading_(Loading::sync) {
    accept(std::move(picture));
}

// Leaving the pending list here keeps finish_pending_textures from polling a destroyed rep.
TextureRep::~TextureRep() { forget_pending(this); }

// Meant to be called once, right after construction, as the share functions do. A synchronous rep
// blocks until it is decoded. A background rep joins the pending list unless its source is already
// ready and decodes at once.
void TextureRep::start_loading() {
    source_ = open_picture(name_);
    if (loading_ == Loading::sync) {
        finish_now();
        return;
    }
    if (!source_->is_ready() || !poll())
        pending_reps().push_back(this);
}

// Does nothing once decoded or when there is no source.
void TextureRep::finish_now() {
    if (picture_ || !source_)
        return;
    wait_until_ready(*source_);
    poll();
}

// Returns true once a picture is held and false while the source is not ready. It throws when the
// source is invalid, or when the picture has no levels or a non-positive first-level size. On
// success the source is dropped and the rep leaves the pending list.
bool TextureRep::poll() {
    if (picture_)
        return true;
    if (!source_ || !source_->is_ready())
        return false;
    if (!source_->is_valid()) {
        // Keep the source: asking again repeats the same error.
        throw GluckBadResource(place(), "pl is not valid", name_.str());
    }
    pictureformat::Picture picture = source_->take_picture();
    if (picture.levels.empty() || picture.levels[0].width <= 0 || picture.levels[0].height <= 0)
        throw GluckBadResource(place(), "pl is not valid", name_.str());
    check_picture(picture);
    source_.reset();
    accept(std::move(picture));
    forget_pending(this);
    return true;
}

// The texture is padded up to powers of two and uv_scale_ is the fraction the picture covers. A
// 300x200 picture gets a 512x256 texture and a scale of about 0.586 by 0.781.
void TextureRep::accept(pictureformat::Picture picture) {
    picture_width_ = picture.levels[0].width;
    picture_height_ = picture.levels[0].height;
    texture_width_ = next_power_of_two(picture_width_);
    texture_height_ = next_power_of_two(picture_height_);
    uv_scale_ = {float(picture_width_) / float(texture_width_),
                 float(picture_height_) / float(texture_height_)};
    // Only the listed picture formats are treated as carrying alpha.
    has_alpha_ = picture.format == 0 || picture.format == 1 || picture.format == 7;
    if (texture_width_ != picture_width_ || texture_height_ != picture_height_)
        logs::log_if_exists("WARNING: used non power-of-two texture!\n");
    picture_ = std::make_unique<pictureformat::Picture>(std::move(picture));
}

// One device texture per Hardware, keyed by its address, created at the padded size with as many
// levels as the picture has. Returns null while the picture is still pending.
hard::Texture* TextureRep::get_texture(hard::Hardware& hardware) {
    if (!poll())
        return nullptr;
    hard::Texture* texture = textures_.try_find_data(&hardware);
    if (!texture) {
        auto made = hardware.create_texture(texture_width_, texture_height_,
                                            texture_format(hardware, picture_->format),
                                            static_cast<int>(picture_->levels.size()));
        made->set_has_alpha(has_alpha_);
        texture = &textures_.set_data(&hardware, std::move(made));
        fill(*texture);
    } else if (texture->contents_lost()) {
        fill(*texture);
    }
    return texture;
}

namespace {

// Rows can be converted from these layouts only (see convert_row).
bool convertible(pictureformat::Format format) { return format == 0 || format == 1 || format == 2 || format == 4; }

// Half the size in each direction, each pixel the rounded mean of its 2x2
// block (16-bit layouts take the block's first pixel). For a device that
// cannot hold the picture's full size.
pictureformat::Picture::Level halve(const pictureformat::Picture::Level& level, pictureformat::Format format) {
    // A 5x3 level halves to 2x1, and a 1x1 level stays 1x1.
    const int bpp = pictureformat::format_size(format);
    pictureformat::Picture::Level out{std::max(1, level.width / 2), std::max(1, level.height / 2), {}};
    out.rows.resize(static_cast<std::size_t>(out.width) * out.height * bpp);
    // Coordinates clamp to the last column and row, so an odd or one-pixel edge samples its own
    // border pixel again.
    const auto at = [&](int x, int y) {
        x = std::min(x, level.width - 1);
        y = std::min(y, level.height - 1);
        return level.rows.data() + (static_cast<std::size_t>(y) * level.width + x) * bpp;
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::uint8_t* target = out.rows.data() + (static_cast<std::size_t>(y) * out.width + x) * bpp;
            const std::uint8_t *a = at(2 * x, 2 * y), *b = at(2 * x + 1, 2 * y), *c = at(2 * x, 2 * y + 1),
                               *d = at(2 * x + 1, 2 * y + 1);
            // Adding 2 before the shift rounds to nearest: samples 1, 2, 2 and 2 average 1.75 and
            // give 2.
            for (int i = 0; i < bpp; ++i)
                target[i] = bpp == 2 ? a[i] : static_cast<std::uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) >> 2);
        }
    return out;
}

} // namespace

pictureformat::Format TextureRep::texture_format(const hard::Hardware& hardware, pictureformat::Format picture_format) {
    // The device's preferred format is used when it equals the picture's, or when the picture's
    // rows can be converted and the preference is a known format. Otherwise the picture's own
    // format is kept.
    const pictureformat::Format wanted = hardware.texture_format_for(picture_format);
    return wanted == picture_format || (convertible(picture_format) && pictureformat::is_format(wanted))
               ? wanted
               : picture_format;
}

// Writes each level the device lets us lock, converted to the texture's
// layout. The area beyond the picture (a power-of-two texture is larger)
// repeats the picture's last column and row, so scaling and the smaller mip
// levels never blend in anything that is not the picture's own edge. A level
// that cannot be locked (the device keeps only smaller ones) passes a halved
// copy of the picture on to the next.
void TextureRep::fill(hard::Texture& texture) const {
    const pictureformat::Format source_format = picture_->format, target_format = texture.format();
    const int source_bpp = pictureformat::format_size(source_format);
    const int bpp = pictureformat::format_size(target_format);
    const int picture_levels = static_cast<int>(picture_->levels.size());
    pictureformat::Picture::Level halved;
    // level always points at the last source used, so levels beyond the picture's own each halve
    // the one before.
    const pictureformat::Picture::Level* level = &picture_->levels[0];
    for (int l = 0; l < texture.levels(); ++l) {
        if (l > 0) {
            if (l < picture_levels) {
                level = &picture_->levels[l];
            } else {
                halved = halve(*level, source_format);
                level = &halved;
            }
        }
        hard::LockedRect rect = texture.lock(l);
        // A null or empty lock skips the level without stopping the loop: the next level is still
        // derived and tried.
        const bool written = rect.bits != nullptr && rect.width > 0 && rect.height > 0;
        if (written) {
            const int width = std::min(level->width, rect.width);
            const int height = std::min(level->height, rect.height);
            // Source rows are packed with no padding, so the stride is the picture width times the
            // source pixel size.
            const std::size_t row_bytes = static_cast<std::size_t>(level->width) * source_bpp;
            // Rows arrive bottom first and are stored in that order: texture
            // row 0 holds the picture's bottom row, so v grows upward with the
            // picture and the padding lies beyond the picture's top.
            for (int y = 0; y < rect.height; ++y) {
                std::uint8_t* target = rect.bits + static_cast<std::size_t>(y) * rect.pitch;
                if (y >= height) {
                    // Rows past the picture copy the row just written. Row 0 always comes from the
                    // picture, because height is at least 1 here.
                    std::memcpy(target, target - rect.pitch, static_cast<std::size_t>(rect.width) * bpp);
                    continue;
                }
                const std::uint8_t* source = level->rows.data() + static_cast<std::size_t>(y) * row_bytes;
                if (target_format == source_format)
                    std::memcpy(target, source, static_cast<std::size_t>(width) * bpp);
                else
                    pictureformat::convert_row(source_format, source, target_format, target,
                                               static_cast<std::size_t>(width));
                // Columns past the picture repeat its last pixel: a 300-wide picture in a 512-wide
                // texture fills columns 300 to 511 with column 299.
                for (int x = width; x < rect.width; ++x)
                    std::memcpy(target + static_cast<std::size_t>(x) * bpp,
                                target + static_cast<std::size_t>(width - 1) * bpp, static_cast<std::size_t>(bpp));
            }
        }
        texture.unlock(l);
        // The device makes every smaller level from the last one written.
        if (written && l + 1 >= picture_levels)
            break;
    }
}

// ---- shared kinds ----------------------------------------------------------

std::shared_ptr<TextureSimpleRep> TextureSimpleRep::share(const FilesystemString& name,
                                                          Loading loading) {
    // Each kind has its own cache, so one file name shared as two different kinds yields two
    // separate reps.
    static Cache<TextureSimpleRep> cache;
    return cache.share(name, loading, [&] {
        std::shared_ptr<TextureSimpleRep> rep(new TextureSimpleRep(name, loading));
        rep->start_loading();
        return rep;
    });
}

// Bypasses the cache: a later share under the same name loads its own copy.
std::shared_ptr<TextureSimpleRep> TextureSimpleRep::from_picture(FilesystemString name,
                                                                 pictureformat::Picture picture) {
    if (picture.levels.empty() || picture.levels[0].width <= 0 || picture.levels[0].height <= 0)
        throw GluckBadResource("kesto::lib3d::material::TextureSimpleRep::load", "pl is not valid",
                               name.str());
    return std::shared_ptr<TextureSimpleRep>(new TextureSimpleRep(std::move(name), std::move(picture)));
}

std::shared_ptr<TextureSequenceFrameRep> TextureSequenceFrameRep::share(const FilesystemString& name,
                                                                        Loading loading) {
    static Cache<TextureSequenceFrameRep> cache;
    return cache.share(name, loading, [&] {
        std::shared_ptr<TextureSequenceFrameRep> rep(new TextureSequenceFrameRep(name, loading));
        rep->start_loading();
        return rep;
    });
}

std::shared_ptr<TextureSequenceFrames> TextureSequenceFrames::share(const FilesystemString& name,
                                                                    Loading loading) {
    static Cache<TextureSequenceFrames> cache;
    return cache.share(name, loading, [&] {
        std::shared_ptr<TextureSequenceFrames> rep(new TextureSequenceFrames(name, loading));
        rep->start_loading();
        return rep;
    });
}

// ---- cube maps -------------------------------------------------------------

namespace {
constexpr const char* reflection_place = "kesto::lib3d::material::TextureReflectionRep::load";
}

std::shared_ptr<TextureReflectionRep> TextureReflectionRep::share(const FilesystemString& name) {
    static Cache<TextureReflectionRep> cache;
    // Always synchronous, because the constructor reads the whole picture before returning.
    return cache.share(name, TextureRep::Loading::sync, [&] { return std::make_shared<TextureReflectionRep>(name); });
}

// Blocks until the picture is decoded. The first level must be six square faces stacked
// vertically: 128x768 gives an edge of 128.
TextureReflectionRep::TextureReflectionRep(FilesystemString name) : name_(std::move(name)) {
    auto source = open_picture(name_);
    wait_until_ready(*source);
    if (!source->is_valid())
        throw GluckBadResource(reflection_place, "pl is not valid", name_.str());
    auto picture = source->take_picture();
    if (picture.levels.empty() || picture.levels[0].width <= 0 || picture.levels[0].height <= 0)
        throw GluckBadResource(reflection_place, "pl is not valid", name_.str());
    const auto& level = picture.levels[0];
    if (level.height % 6 != 0)
        throw GluckBadResource(reflection_place, "pl->get_height() is not multiply of 6", name_.str());
    if (level.height / 6 != level.width)
        throw GluckBadResource(reflection_place, "Non-square textures are unsupported", name_.str());
    edge_ = level.width;
    picture_ = std::make_unique<pictureformat::Picture>(std::move(picture));
}

TextureReflectionRep::~TextureReflectionRep() = default;

hard::TextureCubic& TextureReflectionRep::get_texture(hard::Hardware& hardware) {
    // As with TextureRep, there is one cube texture per Hardware, refilled when the device reports
    // its contents lost.
    hard::TextureCubic* texture = textures_.try_find_data(&hardware);
    if (!texture) {
        texture = &textures_.set_data(&hardware, hardware.create_texture_cubic(edge_, picture_->format));
        fill(*texture);
    } else if (texture->contents_lost()) {
        fill(*texture);
    }
    return *texture;
}

void TextureReflectionRep::fill(hard::TextureCubic& texture) const {
    const auto& level = picture_->levels[0];
    const int bpp = pictureformat::format_size(picture_->format);
    const std::size_t row_bytes = static_cast<std::size_t>(level.width) * bpp;
    for (int face = 0; face < 6; ++face) {
        hard::LockedRect rect = texture.lock(face);
        for (int y = 0; y < edge_ && y < rect.height; ++y) {
            // Face 0 is the top of the picture; rows are stored bottom first.
            int picture_row = face * edge_ + y;
            // Rows are counted from the picture's top and read from the bottom-first storage. With
            // edge 128, face 1, row 0 is picture row 128 from the top, stored at index 767 - 128 =
            // 639.
            const std::uint8_t* source = level.rows.data() + (level.height - 1 - picture_row) * row_bytes;
            std::memcpy(rect.bits + static_cast<std::size_t>(y) * rect.pitch, source, row_bytes);
        }
        texture.unlock(face);
    }
}

} // namespace kesto::lib3d::material
