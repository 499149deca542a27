#pragma once
// The level-wide values of one level, as read from its file.
//
// The running level keeps a copy; the water level alone is shared between
// the level, its decorations and its water, which all see the same number
// move. Distances are field units, times seconds, probabilities 0-1.

#include "kesto/math.h"

#include <memory>

namespace tarbell {

enum class BackgroundType : int { Day = 0, Night = 1, Underwater = 2 };

struct LevelParameters {
    std::shared_ptr<float> waterLevel = std::make_shared<float>(-50.0f);
    float waterLevelRaise = 0;          // field units
    float waterUpTime = 0;
    float waterDownTime = 0;
    float waterUpTransitionTime = 0;
    int maxShapeCount = 30;             // shapes on the field at most; the file always sets it
    int linearDumping = 0;              // carried, unused by the rules
    int initialDropCount = 0;           // carried, unused by the rules
    int parallelStarCount = 0;          // carried, unused by the rules
    int starCountGoal = 0;              // monsters to collect; 0 = no goal
    int levelEnergy = 100;              // starting mana; 0 = no mana
    int maxMana = 100;
    float probabilityBonusColor = 0;
    float probabilitySoapBubble = 0;
    float probabilityRock = 0;
    float fishSpawnInterval = 8;        // clicks between fish; -1 = never
    bool threeColors = false;
    bool disableLightning = false;
    bool disableAchievements = false;
    float probabilityBonusColorGrowSpeed = 0; // percent per click
    float probabilityRockGrowSpeed = 0;       // percent per click
    kesto::Vector2f gravityPoint{0, 0};       // field units
    float gravityPointStrength = 0;           // 0 = uniform gravity
    BackgroundType backgroundType = BackgroundType::Day;
    float gravity = 10;
    kesto::Rectf fieldRect{};                 // (0, 0, field width, field height)
    int minGroupSize = 2;
    int monsterGroupSize = 5;                 // 100 in night levels: no births
};

} // namespace tarbell
