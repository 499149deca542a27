#pragma once
// The 32 achievement rules, in registration order (which is also the order
// they are saved in and shown in).
//
// "Direct" rules are called by the gameplay at a particular moment through
// the collection (a fish swallows a shape, a monster or a rock leaves the
// field, a group is picked or removed); the rest react to the level's
// events. Thresholds are exact: "more than 4" means 5 or more.

#include "achievements/achievement_base.h"

#include <cstdint>
#include <set>
#include <string_view>

namespace tarbell {

// The sum of monsters collected by the current click and by the unbroken
// run of earlier clicks that collected any; 0 when the current click
// collected none.
int MonsterStreak(const AchievementReport& report);

class AchievementMonsterFinger : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementNarrowEscape : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementFeedTheFish : public AchievementBase {
public:
    void OnLevelStart(const AchievementLevel& level) override { swallowed_ = 0; }
    // A fish swallowed a shape.
    void OnSwallowed(bool wasMonster);

private:
    int swallowed_ = 0;
};

class AchievementRainbow : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

// Rules about things sinking into the water: asleep on underwater levels
// and on levels without water.
class WaterAchievement : public AchievementBase {
public:
    void OnLevelStart(const AchievementLevel& level) override;
};

class AchievementMassDiving : public WaterAchievement {
public:
    void OnLevelStart(const AchievementLevel& level) override;
    void OnMonsterLeft(bool belowWater);

private:
    int dived_ = 0;
};

class AchievementOverboard : public WaterAchievement {
public:
    void OnMonsterLeft(bool belowWater, bool heldByLink);
};

class AchievementShortNight : public AchievementBase {
public:
    void OnLevelEnd(const AchievementLevel& level) override;
};

class AchievementQuickDiver : public AchievementBase {
public:
    void OnLevelEnd(const AchievementLevel& level) override;
};

class AchievementHomelessMonsters : public AchievementBase {
public:
    void OnLevelEnd(const AchievementLevel& level) override;
};

class AchievementGlobalWarming : public AchievementBase {
public:
    static constexpr int kGoal = 100;
    void OnLevelStart(const AchievementLevel& level) override { thisLevel_ = 0; }
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
    void OnLevelEnd(const AchievementLevel& level) override;
    int StateTag() const override { return kGoal; }

private:
    int total_ = 0; // ice melted in won levels since the profile was loaded
    int thisLevel_ = 0;
};

class AchievementLetemFly : public AchievementBase {
public:
    static constexpr int kGoal = 150;
    void OnLevelStart(const AchievementLevel& level) override { thisLevel_ = 0; }
    void OnMonsterLeft(bool aboveTop);
    void OnLevelEnd(const AchievementLevel& level) override;
    int StateTag() const override { return 200; }

private:
    int total_ = 0;
    int thisLevel_ = 0;
};

class AchievementMoneyBags : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementChainMaster : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementChainLightnings : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class Achievement5050 : public AchievementBase {
public:
    void OnLevelEnd(const AchievementLevel& level) override;
};

class AchievementBlackJack : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementEpicFail : public AchievementBase {
public:
    void OnLevelEnd(const AchievementLevel& level) override;
};

class AchievementAesthete : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementKaleidoscope : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementMonsterMafia : public AchievementBase {
public:
    // A clicked group was removed with this many monsters in it.
    void OnGroupRemoved(int monsters);
};

class AchievementColorManiac : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementZebra : public AchievementBase {
public:
    void OnLevelEnd(const AchievementLevel& level) override;
};

class AchievementCaviar : public AchievementBase {
public:
    // A click picked a group of this size, before it is removed.
    void OnGroupSelected(int size);
};

class AchievementBillionaire : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementIceBaby : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementTitanic : public AchievementBase {
public:
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

class AchievementRustyAnchor : public WaterAchievement {
public:
    void OnRockLeft(bool belowWater);
};

class AchievementScrapMetal : public WaterAchievement {
public:
    void OnLevelStart(const AchievementLevel& level) override;
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
    void OnRockLeft(bool belowWater);

private:
    int sunk_ = 0;
};

class AchievementCharmed : public AchievementBase {
public:
    static constexpr float kSeconds = 20.0f;
    void OnLevelStart(const AchievementLevel& level) override { idle_ = 0; }
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
    void OnUpdate(const AchievementLevel& level, float dt) override;

private:
    float idle_ = 0;
};

class AchievementHungryFish : public AchievementBase {
public:
    // Distances in field units; the inner bound is the fish's swallowing
    // distance and grows with the field, the outer one does not.
    static constexpr float kSwallowDistance = 80.0f;
    static constexpr float kOuterDistance = 120.0f;
    // The start of each level frame: forget last frame's monsters.
    void OnFrameStarted() { near_.clear(); }
    // A fish sees a monster (by any stable identity) at that distance from its mouth.
    void OnMonsterNearFish(std::uintptr_t monster, float distance, float scale);
    void OnMonsterCollected(std::uintptr_t monster);

private:
    std::set<std::uintptr_t> near_;
};

class AchievementNerd : public AchievementBase {
public:
    void OnLevelEnd(const AchievementLevel& level) override;

private:
    int lastNumber_ = -1;
    GameMode lastMode_ = GameMode::Standard;
};

class AchievementComeThroughUnscathed : public AchievementBase {
public:
    void OnLevelStart(const AchievementLevel& level) override;
    void OnMonsterLeft(bool belowWater);
    void OnRemoval(const AchievementLevel& level, const AchievementReport& report) override;
};

} // namespace tarbell
