#pragma once
// The notice that pops up in a level when an achievement is earned.
//
// The scene "data/achievements/achievement.scene" is loaded under the
// level's interface node; its "Label" shows the title and its "Picture" the
// badge "data/achievements/screen/" + texture. Every notice takes the same
// place, in the band above the end window's ribbon, so that the unlocks a
// level's end brings never cover that window: one that arrives while
// others are up or waiting waits, hidden, until the one before it has gone.
// A notice fades in over 0.1 s, stays 3 s and fades out over 0.5 s on the
// shared animation player; then it leaves the scene and the count of
// notices up or waiting goes down again.
//
// Main thread only.

#include <memory>

namespace kesto::lib3d::node {
class Node;
}
namespace game {
class AnimationPlayer;
}

namespace tarbell {

class AchievementBase;

namespace achievement_popup {

inline constexpr const char* kScene = "data/achievements/achievement.scene";
inline constexpr const char* kPictureFolder = "data/achievements/screen/";
inline constexpr const char* kAnimationGroup = "Achievement Animation";
inline constexpr float kFadeIn = 0.1f, kStay = 3.0f, kFadeOut = 0.5f;

// Builds one notice under parent, raising stack for it, and queues it after
// the notices already there. Returns the notice.
kesto::lib3d::node::Node* Show(kesto::lib3d::node::Node& parent, const AchievementBase& rule,
                               std::shared_ptr<int> stack, game::AnimationPlayer& player);

// Makes every collection show its notices this way (the game calls it once
// at start-up), on the shared animation player.
void Install();

} // namespace achievement_popup

} // namespace tarbell
