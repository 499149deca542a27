#pragma once
// The water surface of a level: a shared height in field units that the
// level, its shapes and the water pictures all read.
//
// A level shows moving water when its file puts the water above 0, it is not
// an underwater level, and it asks for a raise above 1. The water then
// either keeps rising (a transition time above 1) or cycles: low for the
// down time, 2 s up, high for the up time, 2 s down.

#include <memory>

namespace tarbell {

struct LevelParameters;

class Water {
public:
    // base: the level the file gives; scale: the field's size factor.
    Water(std::shared_ptr<float> level, float scale);

    void Configure(float raise, float upTime, float downTime, float upTransitionTime,
                   bool visible);
    // Moves the water by dt seconds; nothing when it does not move.
    void Update(float dt);

    bool IsVisible() const { return visible_; }
    bool IsMoving() const { return visible_ && raise_ > 1.0f; }
    float Level() const { return *level_; }
    float Base() const { return base_; }
    const std::shared_ptr<float>& SharedLevel() const { return level_; }

private:
    std::shared_ptr<float> level_;
    float base_;
    float scale_;
    float raise_ = 0;
    float upTime_ = 0, downTime_ = 0, upTransitionTime_ = 0;
    bool visible_ = false;
    float time_ = 0;
};

} // namespace tarbell
