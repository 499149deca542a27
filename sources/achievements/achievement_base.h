#pragma once
// One achievement: a small rule that watches the running level and unlocks
// itself once when its condition is met.
//
// Every rule has its own class (achievement_rules.h). The collection that
// owns the rules (achievement_collection.h) fills in the texts and level
// filters from the achievements file, decides at every level start whether
// a rule takes part (active), and calls the event operations below only for
// rules that are active and not yet unlocked. Counters a rule keeps are not
// saved unless the rule says so through StateTag.

#include "achievements/achievement_level.h"

#include <string>
#include <vector>

namespace tarbell {

class AchievementCollection;
class ByteReader;
class ByteWriter;

class AchievementBase {
public:
    AchievementBase() = default;
    AchievementBase(const AchievementBase&) = delete;
    AchievementBase& operator=(const AchievementBase&) = delete;
    virtual ~AchievementBase() = default;

    // Every frame of a running level.
    virtual void OnUpdate(const AchievementLevel& level, float dt);
    // After each click that removed shapes.
    virtual void OnRemoval(const AchievementLevel& level, const AchievementReport& report);
    // A number stored with the rule in the profile and compared when it is
    // read back; a stored entry whose number differs ends the reading.
    virtual int StateTag() const { return 0; }
    // Extra saved state; no rule keeps any today.
    virtual bool ReadState(ByteReader& stream);
    virtual void WriteState(ByteWriter& stream) const;
    // At the start of a level, for rules that take part in it (may set
    // active back to false).
    virtual void OnLevelStart(const AchievementLevel& level);
    // When the level ends, won or lost.
    virtual void OnLevelEnd(const AchievementLevel& level);

    // Earns the achievement: the unlock sound, the flag, and the popup when
    // a level shows one. Does not look at unlocked first; callers do.
    void Unlock();
    // Takes part now: not unlocked and active for the current level.
    bool Watching() const { return !unlocked && active; }

    bool unlocked = false;
    bool active = true;
    int index = 0; // display order on the achievements screen
    std::u16string title;
    std::u16string description;
    std::string texture;                     // picture under "data/achievements/screen/"
    std::string frame;                       // atlas frame, empty for a whole picture
    std::string name;                        // the rule's key
    int levelTypeFilter = -1;                // -1 any, else a LevelBackground value
    int levelModeFilter = -1;                // -1 any, else a GameMode value
    std::vector<std::string> excludedLevels; // level file names where the rule sleeps

private:
    friend class AchievementCollection;
    AchievementCollection* owner_ = nullptr;
};

} // namespace tarbell
