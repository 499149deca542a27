#include "level/water.h"

#include <algorithm>

namespace tarbell {

namespace {
constexpr float kHighest = 230.0f; // the rising water stops here (x scale)
constexpr float kTurnTime = 2.0f;  // seconds to go up or down in a cycle
} // namespace

Water::Water(std::shared_ptr<float> level, float scale)
    : level_(level ? std::move(level) : std::make_shared<float>(-50.0f)), base_(*level_),
      scale_(scale) {}

void Water::Configure(float raise, float upTime, float downTime, float upTransitionTime,
                      bool visible) {
    raise_ = raise;
    upTime_ = upTime;
    downTime_ = downTime;
    upTransitionTime_ = upTransitionTime;
    visible_ = visible;
    base_ = *level_;
    time_ = 0;
}

void Water::Update(float dt) {
    if (!IsMoving())
        return;
    time_ += dt;
    const float t = time_;
    if (upTransitionTime_ > 1.0f) {
        *level_ = std::min(base_ + raise_ * t / upTransitionTime_, kHighest * scale_);
        return;
    }
    const float d = downTime_, u = upTime_;
    if (t < d)
        *level_ = base_;
    else if (t < d + kTurnTime)
        *level_ = base_ + raise_ * (t - d) / kTurnTime;
    else if (t < d + kTurnTime + u)
        *level_ = base_ + raise_;
    else if (t < d + u + 2 * kTurnTime)
        *level_ = base_ + raise_ * (1.0f - (t - d - kTurnTime - u) / kTurnTime);
    else
        time_ -= d + u + 2 * kTurnTime; // the level stays as it was this frame
}

} // namespace tarbell
