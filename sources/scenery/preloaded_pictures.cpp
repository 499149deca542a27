/*
 * Holds the fixed preload lists and loads them. The constructor walks the chosen set's list in
 * order and, for each kind, checks availability and then asks the material or font library for the
 * shared resource by file name. Each returned shared pointer is kept in one of three vectors, and
 * holding those pointers keeps the resources loaded until the object is destroyed.
 */
#include "scenery/preloaded_pictures.h"

#include "kesto/font/font.h"
#include "kesto/lib3d/material/atlas.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/resource/filesystem_string.h"
#include "scenery/scenery_files.h"

#include <string>

namespace tarbell {

namespace {

using Entry = PreloadedPictures::Entry;
using Kind = PreloadedPictures::Kind;

// The water1 and cloud1 to cloud4 names are the same pictures the scenery draws.
constexpr Entry kApplicationFiles[]{
    {Kind::Picture, "data/decorations/water1"}, {Kind::Picture, "data/decorations/water2"},
    {Kind::Picture, "data/decorations/water3"}, {Kind::Picture, "data/decorations/cloud1"},
    {Kind::Picture, "data/decorations/cloud2"}, {Kind::Picture, "data/decorations/cloud3"},
    {Kind::Picture, "data/decorations/cloud4"},
};

// Atlases and the font carry their extensions and are checked as plain files. Pictures have no
// extension and are checked against each picture suffix.
constexpr Entry kGameScreenFiles[]{
    {Kind::Picture, "data/shapes/bottle"},
    {Kind::Picture, "data/tutorials/frame"},
    {Kind::Picture, "data/achievements/achievement_frame"},
    {Kind::Atlas, "data/monsters/monster_blue.atlas"},
    {Kind::Atlas, "data/monsters/monster_red.atlas"},
    {Kind::Atlas, "data/monsters/monster_yellow.atlas"},
    {Kind::Atlas, "data/monsters/monster_purple.atlas"},
    {Kind::Atlas, "data/monsters/monster_orange.atlas"},
    {Kind::Atlas, "data/shapes/lightning.atlas"},
    {Kind::Atlas, "data/shapes/bomb.atlas"},
    {Kind::Font, "data/fonts/score.symdict"},
};

} // namespace

std::span<const Entry> PreloadedPictures::Files(Set set) {
    if (set == Set::Application)
        return kApplicationFiles;
    return kGameScreenFiles;
}

PreloadedPictures::PreloadedPictures(Set set, PictureMode mode) {
    using namespace kesto::lib3d::material;
    for (const Entry& entry : Files(set)) {
        const std::string file(entry.file);
        const kesto::FilesystemString name(file);
        switch (entry.kind) {
        case Kind::Picture:
            // In required mode every check passes, so a missing file is reported by the share call
            // itself.
            if (PictureAvailable(file, mode))
                pictures_.push_back(TextureSimpleRep::share(name));
            break;
        case Kind::Atlas:
            if (FileAvailable(file, mode))
                atlases_.push_back(TextureAtlasRep::share(name));
            break;
        case Kind::Font:
            if (FileAvailable(file, mode))
                fonts_.push_back(kesto::font::GenericFontRep::share(name));
            break;
        }
    }
}

PreloadedPictures::~PreloadedPictures() = default;

std::size_t PreloadedPictures::HeldCount() const {
    // The sum of the three vectors, each of which receives only the resources that passed their
    // check.
    return pictures_.size() + atlases_.size() + fonts_.size();
}

} // namespace tarbell
