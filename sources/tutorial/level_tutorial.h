#pragma once
// The level's tutorial as the running level sees it (LevelTutorial).
//
// One LevelTutorialSlot serves a level for its whole life and holds at most
// one Tutorial at a time: the level's own ("data/tutorials/" + its file
// name + ".tutorial", when that file exists), or one of the hints a player
// sees once per profile, which take its place: "mana_danger" when the mana
// first runs low and "bomb" when a bomb first appears. The slot turns the
// level's state and its click record into the events triggers match.
//
// The host that made the slot keeps a pointer to it for two calls the
// level's interface does not carry: ShowProfileHint (the host's own) and
// ClickAt (a click on the shown hint's box hides it; the host asks before it
// hands the click to the level).
//
// Ownership: the level owns the slot; the slot owns its tutorial, whose
// hint scenes live under the interface layer node, which must outlive the
// level. Main thread only.

#include "level/level_services.h"
#include "tutorial/tutorial.h"

#include <memory>
#include <string>
#include <string_view>

namespace tarbell {
class Level;
}

namespace tarbell {

// The profile's counts of the hints a player sees once. The profile keeps
// them; this is all the tutorial needs of it.
class ProfileHintCounters {
public:
    virtual ~ProfileHintCounters() = default;
    // True when the hint is to be shown now (its count is 0 or less); the
    // count then goes up.
    virtual bool TakeHint(std::string_view hint) = 0;
};

// The file of a named tutorial: "data/tutorials/" + name + ".tutorial".
std::string TutorialFile(std::string_view name);
// What a level tells its tutorial now; withTap adds the click being
// finished (the level's current click record).
TutorialEvent LevelEvent(const Level& level, bool withTap);

class LevelTutorialSlot : public LevelTutorial {
public:
    // counters may be null: then the once-per-profile hints never show.
    LevelTutorialSlot(const Level& level, kesto::lib3d::node::Node& interfaceLayer,
                      TutorialContext context, ProfileHintCounters* counters);

    // Loads the level's tutorial from that file (nothing when it does not
    // exist) and offers it the start of the level.
    void Start(const std::string& file);

    // --- LevelTutorial ------------------------------------------------------
    bool IsRunning() const override;
    bool BlocksGameActions() const override;
    void AdvanceTimer(float dt) override;
    void Advance() override;
    void Finish() override;
    void Send(std::string_view event) override;
    void OnHeldClick() override;

    // --- the host's calls ------------------------------------------------------
    // "mana_danger" or "bomb": when its file exists and the profile lets it
    // show (TakeHint), it replaces the running tutorial.
    void ShowProfileHint(std::string_view hint);
    // A click at a point in world units; true when it hid the shown hint.
    bool ClickAt(kesto::Vector2f world);

    Tutorial* Current() const { return current_.get(); }

private:
    const Level& level_;
    kesto::lib3d::node::Node& layer_;
    TutorialContext context_;
    ProfileHintCounters* counters_;
    std::unique_ptr<Tutorial> current_;
};

// The slot for a level with its own tutorial started, ready to be returned
// from LevelHost::CreateTutorial (keep the pointer for ShowProfileHint).
std::unique_ptr<LevelTutorialSlot> CreateLevelTutorial(const std::string& file, const Level& level,
                                                       kesto::lib3d::node::Node& interfaceLayer,
                                                       TutorialContext context,
                                                       ProfileHintCounters* counters);

} // namespace tarbell
