#pragma once
// What the achievement rules see of the running level and of its clicks.
//
// The rules never touch the level itself: an adapter (level_achievements.h)
// copies what they need into these plain values at each event, so the rules
// can be driven by a table in tests and by the level in play alike.

#include "meta/level_profile.h"

#include <string>
#include <vector>

namespace tarbell {

// The level's look, which also changes its rules: 0 day, 1 night, 2 underwater.
enum class LevelBackground : int { Day = 0, Night = 1, Underwater = 2 };

struct AchievementLevel {
    LevelBackground background = LevelBackground::Day;
    bool disableAchievements = false;
    bool hasMana = true; // the level spends mana at all
    float mana = 100.0f; // 0..100
    int score = 0;
    float elapsed = 0.0f; // seconds of play so far
    // The level's catalogue entry.
    int number = 0;
    GameMode mode = GameMode::Standard;
    std::string fileName;
    int bestScore = 0;
    int zenBestSum = 0; // sum of the best scores of every Zen level in the catalogue
    // Height of the water surface in field units, the field's bottom being 0
    // and heights growing upwards; 0 or less means the level has no water.
    float waterLevel = 0.0f;
    bool ended = false;
    bool lost = false;
    int monstersOnField = 0;
    bool hasMonstersBar = true;
    int goal = 0;                      // monsters to collect; 0 = no goal
    int collected = 0;                 // monsters collected so far
    std::vector<int> collectedColours; // colours 0..4 in collection order

    bool GoalReached() const { return goal != 0 && collected >= goal; }
};

// One removed shape as the rules see it.
struct RemovedShapeInfo {
    int kind = 0;     // 1 = monster
    int colour = -1;  // 0..4, -1 for shapes without a colour
    bool ice = false; // the shape was frozen
};

// One click: what it collected, fired and removed.
struct TapStep {
    int monstersCollected = 0;
    int lightningStrikes = 0;
    std::vector<RemovedShapeInfo> removed;
};

// The click just handled and the level's earlier clicks, most recent first.
struct AchievementReport {
    TapStep current;
    std::vector<TapStep> preceding;
};

} // namespace tarbell
