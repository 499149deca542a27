#pragma once
// Pictures, atlases and fonts loaded ahead of need and kept loaded.
//
// Resources are shared by file name and freed when their last holder lets
// go, so a picture that every level shows would otherwise be read again for
// each level. A PreloadedPictures holds one fixed set for as long as it
// lives: the application keeps the water and cloud pictures from start-up
// to the end, and the game screen keeps what a level may need at any click
// (bottle, tutorial frame, achievement frame, the monster, lightning and
// bomb atlases, the score font).
//
// Loading goes the textures' default way (in the background once the
// application runs its loader). Where pictures are optional, a file that
// is not there is left out; otherwise a missing or broken file throws
// GluckBadResource naming it. Main thread only; destroy it before the
// rendering hardware goes.

#include "level/level_services.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kesto::font {
class GenericFontRep;
}
namespace kesto::lib3d::material {
class TextureAtlasRep;
class TextureSimpleRep;
} // namespace kesto::lib3d::material

namespace tarbell {

class PreloadedPictures {
public:
    enum class Set { Application, GameScreen };
    enum class Kind { Picture, Atlas, Font };
    struct Entry {
        Kind kind;
        std::string_view file; // pictures without extension
    };

    // The files of a set, in loading order.
    static std::span<const Entry> Files(Set set);

    PreloadedPictures(Set set, PictureMode mode);
    ~PreloadedPictures();
    PreloadedPictures(const PreloadedPictures&) = delete;
    PreloadedPictures& operator=(const PreloadedPictures&) = delete;

    // How many resources are held (fewer than the set's files when optional
    // ones were missing).
    std::size_t HeldCount() const;

private:
    std::vector<std::shared_ptr<kesto::lib3d::material::TextureSimpleRep>> pictures_;
    std::vector<std::shared_ptr<kesto::lib3d::material::TextureAtlasRep>> atlases_;
    std::vector<std::shared_ptr<kesto::font::GenericFontRep>> fonts_;
};

} // namespace tarbell
