// The tutorial a running level holds: its start, held clicks, taps, and the
// hints a player sees once per profile.

#include "../level/level_fixture.h"
#include "tutorial/level_tutorial.h"
#include "tutorial_fixture.h"

#include <gtest/gtest.h>

namespace tarbell::tutorial_test {
namespace {

using level_test::Colour;
using level_test::Layer;
using level_test::LevelXml;
using level_test::Properties;
using level_test::ShapeItem;

// The game screen's part: a slot for every level, the profile's counters.
class TutorialHost : public RecordingHost, public tarbell::ProfileHintCounters {
public:
    // The layer and animations are held by reference and must outlive the host.
    TutorialHost(RecordingLog& log, kesto::lib3d::node::Node& layer,
                 game::AnimationPlayer& animations)
        : RecordingHost(log), layer_(layer), animations_(animations) {}

    // Dereferences level, so level must already be set when the level asks for its tutorial; the
    // made slot is remembered so tests can reach it.
    std::unique_ptr<LevelTutorial> CreateTutorial(const std::string& file) override {
        auto made =
            tarbell::CreateLevelTutorial(file, *level, layer_, {.animations = &animations_}, this);
        slot = made.get();
        return made;
    }
    // Forwards to the slot, so a tutorial must have been created first.
    void ShowProfileHint(std::string_view hint) override { slot->ShowProfileHint(hint); }
    bool TakeHint(std::string_view hint) override {
        int& count = hintCounters[std::string(hint)];
        if (count > 0)
            return false;
        ++count;
        return true;
    }
    // A hint never requested reports zero.
    int HintCount(std::string_view hint) const {
        auto found = hintCounters.find(hint);
        return found == hintCounters.end() ? 0 : found->second;
    }

    const Level* level = nullptr;
    tarbell::LevelTutorialSlot* slot = nullptr;

private:
    kesto::lib3d::node::Node& layer_;
    game::AnimationPlayer& animations_;
};

class LevelTutorialTest : public level_test::LevelTest {
protected:
    // Node types are registered once for the whole suite, before any scene loads.
    static void SetUpTestSuite() { TutorialData::RegisterNodeTypes(); }
    void SetUp() override {
        // The scenes one and two are the ones the hints name in their Scene attributes.
        for (const char* name : {"one", "two"})
            data.WriteScene(name);
        // Three red shapes and two blue ones, each row linked.
        field = LevelXml(Properties({}), Layer("Shapes", ShapeItem("R0", Colour(0), 100, 100) +
                                                             ShapeItem("R1", Colour(0), 170, 100) +
                                                             ShapeItem("R2", Colour(0), 240, 100) +
                                                             ShapeItem("B0", Colour(2), 600, 100) +
                                                             ShapeItem("B1", Colour(2), 670, 100)));
    }
    // The level goes before the fixture members it refers to are destroyed.
    void TearDown() override { level_.reset(); }

    // Plays the field with the tutorial host.
    Level& Play() {
        // Builds a fresh level from the field on every call, so a test must reset the previous
        // level before calling again.
        LevelLoader loader(field, level_test::kLevelName, metrics);
        LevelSetup setup;
        setup.metrics = metrics;
        setup.services = services.Services(PictureMode::Optional);
        setup.services.host = &host;
        setup.services.random = &random;
        setup.services.animations = &animations;
        setup.entry = entry;
        setup.world = level_test::Walls();
        level_ = CreateLevel(loader, setup);
        // The host needs the level before Attach, the step after which the slot is checked.
        host.level = level_.get();
        level_->Attach(root);
        // One step runs after attaching, so the start-of-level event has reached the tutorial
        // before the test looks.
        Step();
        return *level_;
    }
    // Null both when no slot was made and when the slot holds no tutorial.
    tarbell::Tutorial* Current() const { return host.slot ? host.slot->Current() : nullptr; }

    TutorialData data;
    std::string field;
    // The log and root come from the base fixture, which is fully built before this member.
    TutorialHost host{services.log, root, animations};
};

// No tutorial file was written, so the slot exists but holds nothing and clicks go straight to the
// game.
TEST_F(LevelTutorialTest, ALevelWithoutItsFileHasAnIdleSlot) {
    Play();
    ASSERT_NE(host.slot, nullptr);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_FALSE(host.slot->IsRunning());
    EXPECT_EQ(ClickAt(100, 100).result, ClickResult::Removed);
}

TEST_F(LevelTutorialTest, AHintThatHoldsTheGameTakesTheClickAndMovesOn) {
    data.WriteTutorial("test", R"(<T>
        <Hint Scene="data/tutorials/one.scene" DisableGameActions="true">
          <ShowAction Value="StartLevel"/><HideAction Value="Any"/></Hint>
        <Hint Scene="data/tutorials/two.scene"><ShowAction Value="PreviousHintHide"/>
          <HideAction Value="CollectMonster"/></Hint></T>)");
    Play();
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(Current()->IsShowing()); // shown as the level started
    EXPECT_TRUE(level().Tutorial()->BlocksGameActions());

    // The blocking hint swallows the click, so all five shapes stay; the Any hide action takes
    // this click and moves on to the second hint.
    ClickOutcome held = ClickAt(100, 100);
    EXPECT_EQ(held.result, ClickResult::Blocked);
    EXPECT_EQ(level().Shapes().size(), 5u);
    EXPECT_EQ(Current()->Position(), 1u); // the held click moved the tutorial on
    EXPECT_FALSE(level().Tutorial()->BlocksGameActions());

    EXPECT_EQ(ClickAt(100, 100).result, ClickResult::Removed);
    EXPECT_EQ(Current()->Position(), 1u); // no monster collected yet
    EXPECT_TRUE(level().Tutorial()->IsRunning());
}

// With a step count of 2, the level start is the first event and the click on the blues is the
// second, which shows the hint.
TEST_F(LevelTutorialTest, TheLevelsTapsReachTheTutorialWithWhatTheyDid) {
    data.WriteTutorial("test", R"(<T>
        <Hint Scene="data/tutorials/one.scene"><ShowAction Value="AfterStepsCount" StepsCount="2"/>
        </Hint></T>)");
    Play();
    EXPECT_FALSE(Current()->IsShowing()); // the start was the first event
    ClickAt(600, 100);
    EXPECT_TRUE(Current()->IsShowing());

    level_.reset();
    Play();
    tarbell::TutorialEvent start = tarbell::LevelEvent(level(), false);
    EXPECT_EQ(start.tapsMade, 0);
    EXPECT_TRUE(start.hasMana);
    level().Click({100, 100});
    // As the level finishes the click, before it is filed.
    level().Clicks().current = level().Clicks().history.front();
    level().Clicks().history.pop_front();
    tarbell::TutorialEvent tap = tarbell::LevelEvent(level(), true);
    EXPECT_EQ(tap.tapsMade, 1);
    EXPECT_EQ(tap.shapesGathered, 3);
    EXPECT_EQ(tap.firstRemovedColour, 0);
    EXPECT_EQ(tap.monstersCollected, 0);
}

// The profile hint replaces the level's own tutorial, and its Any show action lets the next click
// bring it up.
TEST_F(LevelTutorialTest, TheBombHintIsShownOncePerProfile) {
    data.WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene">
        <ShowAction Value="StartLevel"/></Hint></T>)");
    data.WriteTutorial("bomb", R"(<T><Hint Scene="data/tutorials/two.scene">
        <ShowAction Value="Any"/><HideAction Value="Any"/></Hint></T>)");
    Play();
    tarbell::Tutorial* own = Current();
    ASSERT_TRUE(own->IsShowing());
    host.ShowProfileHint("bomb");
    ASSERT_NE(Current(), own); // the level's own tutorial made way
    EXPECT_EQ(host.HintCount("bomb"), 1);
    ClickAt(100, 100);
    EXPECT_TRUE(Current()->IsShowing());

    // A later level: the second bomb shows nothing.
    level_.reset();
    Play();
    own = Current();
    // The host already counted the bomb hint, so TakeHint refuses it; the level's tutorial stays
    // and the count stays at one.
    host.ShowProfileHint("bomb");
    EXPECT_EQ(Current(), own);
    EXPECT_EQ(host.HintCount("bomb"), 1);
}

// With no bomb file, the level's tutorial stays showing and the host's counter is left at zero.
TEST_F(LevelTutorialTest, AMissingHintFileLeavesTheLevelsTutorialAndIsNotCounted) {
    data.WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene">
        <ShowAction Value="StartLevel"/></Hint></T>)");
    Play();
    tarbell::Tutorial* own = Current();
    host.ShowProfileHint("bomb");
    EXPECT_EQ(Current(), own);
    EXPECT_TRUE(own->IsShowing());
    EXPECT_EQ(host.HintCount("bomb"), 0);
}

TEST_F(LevelTutorialTest, TheManaDangerHintComesWithLowManaAndGoesWhenItIsSafe) {
    data.WriteTutorial("mana_danger", R"(<T><Hint Scene="data/tutorials/one.scene">
        <ShowAction Value="ManaDanger"/></Hint></T>)");
    Play();
    // Entering the red zone creates and counts the hint at once; a further drop does not count it
    // again.
    level().AddMana(-90); // 10 left: the red zone
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(Current()->manaDanger);
    EXPECT_EQ(host.HintCount("mana_danger"), 1);
    level().AddMana(-1);
    EXPECT_EQ(host.HintCount("mana_danger"), 1);
    ClickAt(600, 100); // the next tap shows it
    EXPECT_TRUE(Current()->IsShowing());

    // Raising mana back out of danger finishes the hint; a second danger leaves the same finished
    // tutorial, because the host refuses the hint.
    level().AddMana(50);
    EXPECT_TRUE(Current()->IsFinished());
    EXPECT_FALSE(Current()->IsShowing());
    tarbell::Tutorial* finished = Current();
    level().AddMana(-60); // danger again, but this profile has seen the hint
    EXPECT_EQ(Current(), finished);
}

} // namespace
} // namespace tarbell::tutorial_test
