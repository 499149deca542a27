#pragma once
// Feeds a profile's achievements from the running level.
//
// The level reports its events through LevelAchievements; this adapter
// turns each into the collection's plain view of the level and of the
// click history, and finds the moments the level does not report itself:
// monsters and gray rocks leaving the field (seen when they die outside it,
// or vanish while outside), what the fish swallowed (from the level's
// counters), and monsters passing close to a fish's mouth.
//
// One adapter per level; the game screen puts it into the level's services
// and keeps the profile (and so the collection) alive while the level runs.

#include "achievements/achievement_collection.h"
#include "level/level_services.h"

#include <map>
#include <vector>

namespace tarbell {

class AchievementsAdapter : public LevelAchievements {
public:
    explicit AchievementsAdapter(AchievementCollection& collection) : collection_(collection) {}

    void OnLevelStarted(Level& level) override;
    void OnFrame(Level& level, float dt) override;
    void OnClickFinished(Level& level, const ClickStatistics& stats) override;
    void OnLevelEnded(Level& level, bool won) override;
    void OnGroupRemoved(Level& level, const std::vector<Shape*>& group) override;
    void OnMonsterCollected(Level& level, const Monster& monster) override;
    void OnMonsterDied(Level& level, const Monster& monster) override;
    void OnLargeUnderwaterRemoval(Level& level, int size) override;

    // The collection's view of the level now.
    AchievementLevel View(const Level& level) const;
    // The click just finished and the earlier ones.
    static AchievementReport Report(const ClickStatistics& stats);

private:
    void WatchRocks(const Level& level);
    void WatchFish(Level& level);

    AchievementCollection& collection_;
    std::vector<int> collectedColours_;
    // Gray rocks outside the field last frame: serial -> height.
    std::map<int, float> rocksOutside_;
    int shapesEaten_ = 0;
    int monstersEaten_ = 0;
};

} // namespace tarbell
