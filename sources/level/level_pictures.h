#pragma once
// Loading the pictures and animation files of the field, with the headless
// allowance of PictureMode::Optional: a file that is not there at all is
// skipped instead of failing the level.

#include "level/level_services.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace kesto::animate {
class Animation;
}
namespace kesto::lib3d::node {
class Node;
class Sprite;
} // namespace kesto::lib3d::node

namespace game {
class BaseAnimation;
}

namespace tarbell {

class LevelPictures {
public:
    explicit LevelPictures(PictureMode mode) : mode_(mode) {}
    PictureMode Mode() const { return mode_; }

    // Whether a file may be loaded: always in Required mode; in Optional
    // mode only when it exists.
    bool Available(const std::string& file) const;
    // Gives the sprite that atlas (first frame shown).
    void SetAtlas(kesto::lib3d::node::Sprite& sprite, const std::string& file) const;
    // A fresh copy of the ".anim" file "data/" + name, or null when it may
    // be skipped.
    std::unique_ptr<kesto::animate::Animation> LoadAnimation(const std::string& name) const;
    // A step playing the named animation on node, or null when skipped.
    std::unique_ptr<game::BaseAnimation> AnimationStep(kesto::lib3d::node::Node& node,
                                                       const std::string& name) const;

private:
    PictureMode mode_;
    // Asked per shape and per link: the answers are remembered.
    mutable std::unordered_map<std::string, bool> known_;
};

} // namespace tarbell
