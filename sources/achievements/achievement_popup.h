#pragma once
// The notice that pops up in a level when an achievement is earned.
//
// The scene "data/achievements/achievement.scene" is loaded under the
// level's interface node; its "Label" shows the title and its "Picture" the
// badge "data/achievements/screen/" + texture. A notice that arrives while
// others are still up sits 100 field units (times the field scale) below
// the one before. It fades in over 0.1 s, stays 3 s and fades out over
// 0.5 s on the shared animation player; then it leaves the scene and the
// count of notices on screen goes down again.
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
inline constexpr float kStackStep = 100.0f; // field units per notice already up

// Builds one notice under parent, raising stack for it. Returns the notice.
kesto::lib3d::node::Node* Show(kesto::lib3d::node::Node& parent, const AchievementBase& rule,
                               std::shared_ptr<int> stack, float fieldScale,
                               game::AnimationPlayer& player);

// Makes every collection show its notices this way (the game calls it once
// at start-up), with the field scale of the running game and the shared
// animation player.
void Install();

} // namespace achievement_popup

} // namespace tarbell
