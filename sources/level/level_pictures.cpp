/*
 * Decides per file whether a picture or animation may be loaded, and loads it only then. In
 * Required mode every file passes; otherwise only a file a resource can be created from passes,
 * with each answer, false ones too, cached in known_. SetAtlas, LoadAnimation and AnimationStep
 * all check Available first, so a skipped file leaves the sprite unchanged or yields null.
 */
#include "level/level_pictures.h"

#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"

#include "kesto/lib3d/scene/sprite.h"
#include "kesto/resource/resource.h"

namespace tarbell {

bool LevelPictures::Available(const std::string& file) const {
    if (mode_ == PictureMode::Required)
        return true;
    auto found = known_.find(file);
    if (found != known_.end())
        return found->second;
    bool exists = kesto::resource::create_resource(kesto::FilesystemString(file)) != nullptr;
    known_.emplace(file, exists);
    return exists;
}

void LevelPictures::SetAtlas(kesto::lib3d::node::Sprite& sprite, const std::string& file) const {
    if (Available(file))
        sprite.set_atlas(kesto::FilesystemString(file));
}

std::unique_ptr<kesto::animate::Animation> LevelPictures::LoadAnimation(const std::string& name) const {
    // Names are relative to data/: shapes/lightning.anim is checked as data/shapes/lightning.anim.
    if (!Available("data/" + name))
        return nullptr;
    return game::SharedAnimations::Instance().Load(name);
}

std::unique_ptr<game::BaseAnimation> LevelPictures::AnimationStep(kesto::lib3d::node::Node& node,
                                                                  const std::string& name) const {
    std::unique_ptr<kesto::animate::Animation> animation = LoadAnimation(name);
    if (!animation)
        return nullptr;
    return std::make_unique<game::ResourceAnimation>(&node, std::move(animation));
}

} // namespace tarbell
