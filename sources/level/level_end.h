#pragma once
// The level's end: the sequences that play on the field once a level is
// won or lost, and the steps they are made of.
//
// Both sequences run on the level's animation player, so they advance with
// the frame and stop with the level. The lost level's sequence: a pause,
// the end label, a pause. The won level's: a pause, the end label, a bonus
// for every monster still on the field, a pause, then a sweep that removes
// the field's groups from the top down. When a sequence has finished the
// result goes to the catalogue and the host (Level::ReportEnd).

#include "game/animation/base_animation.h"

#include <functional>
#include <string>

// Animation groups of the two sequences.
inline const std::string kFinishAnimationGroup = "FinishAnimation";
inline const std::string kGameoverAnimationGroup = "GameoverAnimation";

// Seconds the parts of the sequences take.
namespace level_end_timing {
constexpr float kFirstPause = 1.0f;
constexpr float kLostLastPause = 1.0f;
constexpr float kMonsterBonusStep = 0.5f;
constexpr float kPauseBeforeSweep = 1.0f;
constexpr float kSweepStep = 0.07f;
constexpr int kBonusPerMonster = 200;
} // namespace level_end_timing

// A step that does something as it starts and then waits its duration.
class ActionStep : public WaitAnimation {
public:
    ActionStep(float duration, std::function<void()> action)
        : WaitAnimation(duration), action_(std::move(action)) {}
    void OnStart() override {
        if (action_)
            action_();
    }

private:
    std::function<void()> action_;
};
