#pragma once
// Tuning values kept out of the level files, and the fixed rules of play.
//
// "data/balance.xml" holds a few numbers the designers adjust between
// releases. It is read once, on first use; a missing or broken file leaves
// the built-in values in force without complaint, and so does an entry that
// is missing or not a number.

#include <string_view>

namespace tarbell {

struct Balance {
    int manaPerMonsterTap = 2;          // mana a successful click costs above the red zone
    int manaPerMonsterTapInRedZone = 1; // ... and inside it
    int manaPerFishTap = 5;             // mana a click on a fish costs
    int moneybagsScore = 50000;         // score an achievement asks for
    int epicfailScore = 15000;          // score another achievement asks for
    int zenPrice = 500000;              // saved total that opens the Zen series

    static const Balance& Instance();

    // The built-in values overlaid with what the document gives.
    static Balance FromText(std::string_view xml);
    // Reads "data/balance.xml" through the resource manager now.
    static Balance Read();
};

// Fixed values of play. Distances are for a field 960 wide: multiply them by
// FieldMetrics::scale.
namespace gameplay_constants {
constexpr float kShapeRadius = 35.0f;
constexpr float kLinkDistance = 85.0f;
constexpr float kLinkMinRestFactor = 0.85f;   // rest length >= 0.85 x link distance
constexpr float kLinkFrequencyHz = 7.5f;
constexpr float kLinkDampingRatio = 0.5f;
constexpr int kMinGroupSize = 2;
constexpr int kMonsterGroupSize = 5;
constexpr int kNightMonsterGroupSize = 100;
constexpr float kLaunchSpeed = 800.0f;         // per second
constexpr float kUnderwaterLaunchFactor = 0.25f;
constexpr float kLaunchPause = 0.125f;         // seconds
constexpr float kIdleBeforeNoMoveTest = 3.5f;  // seconds
constexpr float kIdleBeforeHints = 5.0f;       // seconds
constexpr float kOutsideGraceTime = 1.2f;      // seconds
constexpr float kYoungPeriod = 3.0f;           // seconds
constexpr int kPointsSmallGroup = 25;          // groups of 1-4
constexpr int kPointsMediumGroup = 50;         // groups of 5-9
constexpr int kPointsLargeGroup = 75;          // groups of 10 or more
constexpr int kPointsPerMonster = 200;
constexpr float kManaMin = 0.0f;
constexpr float kManaMax = 100.0f;
constexpr float kRedZoneMana = 15.0f;          // mana <= this is the red zone
constexpr float kManaPerMonster = 10.0f;
constexpr int kLightningScoreStep = 2500;
constexpr float kGrowingProbabilityCap = 0.2f;
} // namespace gameplay_constants

} // namespace tarbell
