/*
 * Implements the checks of the achievement rules. Each handler reads the plain level and click
 * values it is given and calls Unlock when its condition holds. Some rules keep counters for one
 * level, reset in OnLevelStart or folded into a total in OnLevelEnd. Setting active to false takes
 * a rule out of the rest of the current level. Small helpers count colours, runs and ice among
 * removed shapes.
 */
#include "achievements/achievement_rules.h"

#include "gameplay/balance.h"

#include <algorithm>
#include <array>
#include <span>

namespace tarbell {

namespace {

// The kind value that marks a removed shape as a monster.
constexpr int kMonsterKind = 1;
constexpr int kColours = 5;

bool AnyIce(const TapStep& step) {
    return std::any_of(step.removed.begin(), step.removed.end(),
                       [](const RemovedShapeInfo& shape) { return shape.ice; });
}

int IceCount(const TapStep& step) {
    return static_cast<int>(std::count_if(step.removed.begin(), step.removed.end(),
                                          [](const RemovedShapeInfo& shape) { return shape.ice; }));
}

// Colours outside 0..4, such as -1 for shapes without one, are rejected, so they never index the
// five-slot arrays.
bool IsColour(int colour) {
    return colour >= 0 && colour < kColours;
}

// How often each colour 0..4 occurs; other values are not counted.
std::array<int, kColours> ColourCounts(std::span<const int> colours) {
    std::array<int, kColours> counts{};
    for (int colour : colours)
        if (IsColour(colour))
            ++counts[colour];
    return counts;
}

// Runs of equal neighbours in a sequence ("2 2 4 4 2" has three).
int Runs(std::span<const int> colours) {
    int runs = 0;
    // Trace for "2 2 4 4 2": i=0 counts, i=2 (4 after 2) counts, i=4 (2 after 4) counts, giving 3.
    // An empty sequence gives 0.
    for (std::size_t i = 0; i < colours.size(); ++i)
        if (i == 0 || colours[i] != colours[i - 1])
            ++runs;
    return runs;
}

// The bound is strict: a win at exactly 60.0 s does not count.
bool WonInTime(const AchievementLevel& level, LevelBackground background) {
    return level.background == background && level.GoalReached() && level.elapsed < 60.0f;
}

} // namespace

// Adds the monsters of the current click to those of the directly preceding clicks, stopping at
// the first click that collected none. Example: current 2, preceding 1, 3, 0, 4 gives 6. The
// result is 0 when the current click collected none.
int MonsterStreak(const AchievementReport& report) {
    if (report.current.monstersCollected <= 0)
        return 0;
    int streak = report.current.monstersCollected;
    for (const TapStep& step : report.preceding) {
        if (step.monstersCollected <= 0)
            break;
        streak += step.monstersCollected;
    }
    return streak;
}

void AchievementMonsterFinger::OnRemoval(const AchievementLevel&, const AchievementReport& report) {
    // More than 4 means a streak of at least five monsters.
    if (MonsterStreak(report) > 4)
        Unlock();
}

void AchievementNarrowEscape::OnRemoval(const AchievementLevel& level,
                                        const AchievementReport& report) {
    // This very click took the count over the goal.
    const bool reachedNow =
        level.GoalReached() && level.collected - report.current.monstersCollected < level.goal;
    // Levels without mana never qualify, whatever their mana value says.
    if (reachedNow && level.hasMana && level.mana <= 15.0f)
        Unlock();
}

void AchievementFeedTheFish::OnSwallowed(bool wasMonster) {
    // Only monsters advance the count, and the tenth one unlocks.
    if (wasMonster && ++swallowed_ > 9)
        Unlock();
}

void AchievementRainbow::OnRemoval(const AchievementLevel&, const AchievementReport& report) {
    // The streak must exceed 4. Then the monsters removed by this click and by at most its two
    // latest predecessors must cover all five colours.
    if (MonsterStreak(report) <= 4)
        return;
    std::array<bool, kColours> seen{};
    auto look = [&](const TapStep& step) {
        for (const RemovedShapeInfo& shape : step.removed)
            if (shape.kind == kMonsterKind && IsColour(shape.colour))
                seen[shape.colour] = true;
    };
    look(report.current);
    for (std::size_t i = 0; i < report.preceding.size() && i < 2; ++i)
        look(report.preceding[i]);
    if (std::count(seen.begin(), seen.end(), true) >= 5)
        Unlock();
}

// Only clears active for underwater levels and levels without water. It never sets active.
void WaterAchievement::OnLevelStart(const AchievementLevel& level) {
    if (level.background == LevelBackground::Underwater || level.waterLevel <= 0.0f)
        active = false;
}

void AchievementMassDiving::OnLevelStart(const AchievementLevel& level) {
    WaterAchievement::OnLevelStart(level);
    dived_ = 0;
}

void AchievementMassDiving::OnMonsterLeft(bool belowWater) {
    // Counts dives within one level; the tenth unlocks.
    if (belowWater && ++dived_ >= 10)
        Unlock();
}

void AchievementOverboard::OnMonsterLeft(bool belowWater, bool heldByLink) {
    if (belowWater && !heldByLink)
        Unlock();
}

void AchievementShortNight::OnLevelEnd(const AchievementLevel& level) {
    if (WonInTime(level, LevelBackground::Night))
        Unlock();
}

void AchievementQuickDiver::OnLevelEnd(const AchievementLevel& level) {
    if (WonInTime(level, LevelBackground::Underwater))
        Unlock();
}

// More than 9 monsters left at the end are needed.
void AchievementHomelessMonsters::OnLevelEnd(const AchievementLevel& level) {
    if (level.monstersOnField > 9)
        Unlock();
}

// Ice of this click counts towards kGoal at once, but it is kept in total_ only if the level ends
// with its goal reached. Otherwise OnLevelEnd drops it.
void AchievementGlobalWarming::OnRemoval(const AchievementLevel&, const AchievementReport& report) {
    thisLevel_ += IceCount(report.current);
    if (total_ + thisLevel_ >= kGoal)
        Unlock();
}

void AchievementGlobalWarming::OnLevelEnd(const AchievementLevel& level) {
    if (level.GoalReached())
        total_ += thisLevel_;
    thisLevel_ = 0;
}

void AchievementLetemFly::OnMonsterLeft(bool aboveTop) {
    // Short-circuiting raises thisLevel_ only for monsters over the top edge. Kept progress works
    // as in GlobalWarming.
    if (aboveTop && total_ + ++thisLevel_ >= kGoal)
        Unlock();
}

void AchievementLetemFly::OnLevelEnd(const AchievementLevel& level) {
    if (level.GoalReached())
        total_ += thisLevel_;
    thisLevel_ = 0;
}

void AchievementMoneyBags::OnRemoval(const AchievementLevel& level, const AchievementReport&) {
    if (level.score >= Balance::Instance().moneybagsScore)
        Unlock();
}

void AchievementChainMaster::OnRemoval(const AchievementLevel&, const AchievementReport& report) {
    // Counts every coloured shape this click removed, not only monsters; 15 of one colour unlock.
    std::array<int, kColours> counts{};
    for (const RemovedShapeInfo& shape : report.current.removed)
        if (IsColour(shape.colour))
            ++counts[shape.colour];
    if (*std::max_element(counts.begin(), counts.end()) >= 15)
        Unlock();
}

void AchievementChainLightnings::OnRemoval(const AchievementLevel&,
                                           const AchievementReport& report) {
    if (report.current.lightningStrikes > 2)
        Unlock();
}

void Achievement5050::OnLevelEnd(const AchievementLevel& level) {
    // Two runs means exactly two colours, each in one block. Example: 1 1 3 3 3 passes, while 1 3
    // 1 has three runs and fails.
    if (level.GoalReached() && level.collectedColours.size() >= 2 &&
        Runs(level.collectedColours) == 2)
        Unlock();
}

void AchievementBlackJack::OnRemoval(const AchievementLevel& level, const AchievementReport&) {
    // Both the level number and the score must hold; the check runs after every click.
    if (level.number == 21 && level.score >= 21000)
        Unlock();
}

void AchievementEpicFail::OnLevelEnd(const AchievementLevel& level) {
    if (level.hasMonstersBar && level.collected == 0 &&
        level.score >= Balance::Instance().epicfailScore)
        Unlock();
}

void AchievementAesthete::OnRemoval(const AchievementLevel& level, const AchievementReport&) {
    const std::vector<int>& colours = level.collectedColours;
    // Unlocks on three equal colours in a row anywhere in the collection order.
    for (std::size_t i = 2; i < colours.size(); ++i)
        if (colours[i] == colours[i - 1] && colours[i] == colours[i - 2]) {
            Unlock();
            return;
        }
}

void AchievementKaleidoscope::OnRemoval(const AchievementLevel& level, const AchievementReport&) {
    const std::array<int, kColours> counts = ColourCounts(level.collectedColours);
    // Every one of the five colours must have been collected at least once.
    if (std::count_if(counts.begin(), counts.end(), [](int n) { return n > 0; }) == 5)
        Unlock();
}

void AchievementMonsterMafia::OnGroupRemoved(int monsters) {
    if (monsters >= 3)
        Unlock();
}

void AchievementColorManiac::OnRemoval(const AchievementLevel& level, const AchievementReport&) {
    const std::array<int, kColours> counts = ColourCounts(level.collectedColours);
    // Any one colour collected five or more times unlocks.
    if (*std::max_element(counts.begin(), counts.end()) >= 5)
        Unlock();
}

void AchievementZebra::OnLevelEnd(const AchievementLevel& level) {
    const std::vector<int>& colours = level.collectedColours;
    // The first two colours must differ, and every later entry must match the one at the same
    // parity. Example: 2 4 2 4 passes, while 2 4 4 fails at i=2 against colours[0]=2.
    if (!level.GoalReached() || colours.size() < 2 || colours[0] == colours[1])
        return;
    for (std::size_t i = 2; i < colours.size(); ++i)
        if (colours[i] != colours[i % 2])
            return;
    Unlock();
}

void AchievementCaviar::OnGroupSelected(int size) {
    if (size >= 6)
        Unlock();
}

void AchievementBillionaire::OnRemoval(const AchievementLevel& level, const AchievementReport&) {
    // The sum is widened before adding, so large scores cannot overflow int; above 999999 means a
    // million or more.
    const long long total =
        static_cast<long long>(level.score) + level.zenBestSum - level.bestScore;
    if (total > 999999)
        Unlock();
}

void AchievementIceBaby::OnRemoval(const AchievementLevel& level, const AchievementReport& report) {
    // Once the score reaches 20000, any ice removed in this level's clicks so far takes the rule
    // out of the level; otherwise it unlocks.
    if (level.score < 20000)
        return;
    const bool melted = AnyIce(report.current) ||
                        std::any_of(report.preceding.begin(), report.preceding.end(), AnyIce);
    if (melted)
        active = false;
    else
        Unlock();
}

void AchievementTitanic::OnRemoval(const AchievementLevel&, const AchievementReport& report) {
    if (AnyIce(report.current))
        Unlock();
}

void AchievementRustyAnchor::OnRockLeft(bool belowWater) {
    if (belowWater)
        Unlock();
}

void AchievementScrapMetal::OnLevelStart(const AchievementLevel& level) {
    WaterAchievement::OnLevelStart(level);
    sunk_ = 0;
}

void AchievementScrapMetal::OnRemoval(const AchievementLevel&, const AchievementReport&) {
    // Any click resets the count, so three rocks must sink between two clicks.
    sunk_ = 0;
}

void AchievementScrapMetal::OnRockLeft(bool belowWater) {
    if (belowWater && ++sunk_ > 2)
        Unlock();
}

void AchievementCharmed::OnRemoval(const AchievementLevel&, const AchievementReport&) {
    // A click restarts the idle time that OnUpdate sums from frame times until it reaches
    // kSeconds.
    idle_ = 0;
}

void AchievementCharmed::OnUpdate(const AchievementLevel&, float dt) {
    idle_ += dt;
    if (idle_ >= kSeconds)
        Unlock();
}

void AchievementHungryFish::OnMonsterNearFish(std::uintptr_t monster, float distance, float scale) {
    // Remembers a monster that came into the ring between the scaled swallow distance and the
    // outer distance. The set is not cleared here.
    if (distance >= kSwallowDistance * scale && distance < kOuterDistance)
        near_.insert(monster);
}

void AchievementHungryFish::OnMonsterCollected(std::uintptr_t monster) {
    // Unlocks when a monster that was in that ring is collected.
    if (near_.count(monster))
        Unlock();
}

void AchievementNerd::OnLevelEnd(const AchievementLevel& level) {
    // Lost levels neither unlock nor replace the remembered level, so a win, a loss and the same
    // win again still unlock.
    if (level.lost)
        return;
    if (level.number == lastNumber_ && level.mode == lastMode_) {
        Unlock();
        return;
    }
    lastNumber_ = level.number;
    lastMode_ = level.mode;
}

void AchievementComeThroughUnscathed::OnLevelStart(const AchievementLevel& level) {
    // Assigns active outright rather than only clearing it: only Zen levels with water that are
    // not underwater take part.
    active = level.mode == GameMode::Zen && level.background != LevelBackground::Underwater &&
             level.waterLevel > 0.0f;
}

void AchievementComeThroughUnscathed::OnMonsterLeft(bool belowWater) {
    // One monster below the water surface drops the rule for the rest of the level.
    if (belowWater)
        active = false;
}

void AchievementComeThroughUnscathed::OnRemoval(const AchievementLevel& level,
                                                const AchievementReport&) {
    if (level.score >= 20000)
        Unlock();
}

} // namespace tarbell
