// Scoring, combos and mana; monsters; how a level ends and what it records.

#include "level_fixture.h"

#include "level/link_graph.h"
#include "level/monster.h"
#include "level/headless/play_session.h"
#include "level/shape_factory.h"

#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"

#include "kesto/resource/resource.h"
#include "test_support.h"

#include <algorithm>
#include <filesystem>

namespace tarbell::level_test {
namespace {

// Asset path of a starred shape in the given colour. The tests place these as monsters, and
// CountKind(level, 1) counts the ones a large group gives birth to.
std::string Monster(int colour) { return "shapes/field/c/Starred/" + std::to_string(colour); }

// n shapes of one colour in a row, 70 apart (close enough to link).
std::string Row(std::string_view prefix, int colour, int n, float x, float y) {
    // Names run prefix plus index, so Row("R", 0, 3, 100, 100) gives R0, R1 and R2 at x = 100, 170
    // and 240. Tests rely on these names and x positions when they click or look shapes up.
    std::string items;
    for (int i = 0; i < n; ++i)
        items += ShapeItem(std::string(prefix) + std::to_string(i), Colour(colour), x + 70.0f * i, y);
    return items;
}

// Puts the given properties and all the shapes into a single "Shapes" layer of one level document.
std::string Field(std::initializer_list<std::pair<std::string_view, std::string_view>> properties,
                  const std::string& shapes) {
    return LevelXml(Properties(properties), Layer("Shapes", shapes));
}

// Skips dead shapes, which can still be in the list right after a click. Without that, a count
// taken straight after a click would include shapes already removed.
int CountKind(const Level& level, int kind) {
    return static_cast<int>(std::count_if(level.Shapes().begin(), level.Shapes().end(),
                                          [&](const auto& s) { return s->Kind() == kind && !s->IsDead(); }));
}

// Long enough for either end sequence on a small field to finish.
constexpr float kEndSequence = 8.0f;

// Five day levels and one zen entry, all marked Free. End tests parse a fresh copy of this
// catalogue, so records and unlocks never carry over from one test or case to the next.
constexpr const char* kCatalogue = R"(<Levels>
  <Level Number="1" FileName="one" Type="day" Free="true"/>
  <Level Number="2" FileName="two" Type="day" Free="true"/>
  <Level Number="3" FileName="three" Type="day" Free="true"/>
  <Level Number="4" FileName="four" Type="day" Free="true"/>
  <Level Number="5" FileName="five" Type="day" Free="true"/>
  <Zen Number="1" FileName="one" Type="day" Free="true"/>
</Levels>)";

using ScoringTest = LevelTest;

// ---- points and combos --------------------------------------------------------------------------

TEST_F(ScoringTest, AGroupScoresByItsSize) {
    // Expected points and whether a monster is born, for a single row of the given size.
    struct Case {
        int size, points;
        bool birth;
    };
    // Per shape, 2 and 4 score 25 each (50, 100), 5 and 9 score 50 each (250, 450), and 10 scores
    // 75 each (750). Only the groups of 5 or more give birth.
    for (Case c : {Case{2, 50, false}, Case{4, 100, false}, Case{5, 250, true}, Case{9, 450, true},
                   Case{10, 750, true}}) {
        SCOPED_TRACE(c.size);
        // Each case starts with a new level and an empty log, so the log checks see only this
        // case's click.
        level_.reset();
        services.log.Clear();
        Load(Field({}, Row("R", 0, c.size, 60, 100)));
        Step();
        ASSERT_EQ(ClickAt(60, 100).groupSize, c.size);
        EXPECT_EQ(level().Score().Get(), c.points);
        EXPECT_TRUE(services.log.Has("hud score " + std::to_string(c.points)));
        // Shapes sit 70 apart, so the group's midpoint is half the span past the first one. For
        // size 5: 60 + 35 * 4 = 200.
        float centre = 60 + 35.0f * (c.size - 1);
        char added[64];
        std::snprintf(added, sizeof added, "hud added %d at %g 100", c.points, centre);
        EXPECT_TRUE(services.log.Has(added)) << added;
        EXPECT_EQ(CountKind(level(), 1), c.birth ? 1 : 0);
        EXPECT_EQ(level().Clicks().history.front().monstersCreated, c.birth ? 1 : 0);
    }
}

TEST_F(ScoringTest, ARunOfClicksWithMonstersMultipliesThePoints) {
    Load(Field({}, Row("R", 0, 5, 100, 100) + ShapeItem("M", Monster(0), 450, 100)));
    Step();
    // The monster at 450 is 70 past R4 at 380, so it joins the row: five plus the monster makes 6.
    std::vector<Shape*> group = FindGroup(level().Links(), *Named("M"));
    ASSERT_EQ(group.size(), 6u);
    ClickStatistics& clicks = level().Clicks();
    ClickRecord none, two;
    two.monstersRemoved = 2;
    // Marks the click being scored as a monster click, which is what lets earlier monster clicks
    // count as a run.
    clicks.current.monstersRemoved = 1; // this click's monster

    // No earlier monster click, so the multiplier stays 1. A group of 6 is past 5, so each shape
    // earns 50.
    clicks.history = {none};
    EXPECT_EQ(level().Points(group), 500); // 6 x 50 + 200
    // Only the front record counts: its 2 removed monsters give a factor of 3 on 500. The run
    // stops at the record with none, so the second `two` adds nothing.
    clicks.history = {two, none, two};
    EXPECT_EQ(level().Points(group), 1500); // x (1 + 2): the run stops at the click without
}

TEST_F(ScoringTest, ConsecutiveMonsterClicksMakeACombo) {
    // A levelEnergy of 50 starts the mana below full, so the +10 gained for the monster is
    // visible.
    Load(Field({{"levelEnergy", "50"}},
               Row("R", 0, 2, 100, 100) + ShapeItem("MR", Monster(0), 240, 100) + Row("B", 2, 2, 600, 100) +
                   ShapeItem("MB", Monster(2), 740, 100)));
    Step();
    // Removes R0, R1 and MR. Three shapes is fewer than 5, so each scores 25.
    ClickAt(100, 100);
    EXPECT_EQ(level().Score().Get(), 275); // 3 x 25 + 200
    EXPECT_FLOAT_EQ(level().Mana().Get(), 60.0f); // 10 for the monster, and no tap cost
    EXPECT_FALSE(services.log.Has("hud combo"));
    // The previous click removed a monster, so this blue click is a combo of 2 and its own 275 is
    // doubled to 550.
    ClickAt(600, 100);
    EXPECT_EQ(level().Score().Get(), 275 + 550);
    EXPECT_TRUE(services.log.Has("hud combo 2 at 600 100"));
    EXPECT_EQ(level().Clicks().bestCombo, 2);
    // The collected cue plays once for each of the two monster clicks.
    EXPECT_EQ(services.log.Count("cue data/sounds/monster_collected"), 2u);
}

// ---- mana ---------------------------------------------------------------------------------------

// A bottle for when the level's own kinds do not make one.
class TestBottle : public ColouredShape {
public:
    // Colour 1 matches the yellow row it is placed next to. Kind 6 and a ManaValue of 15 are what
    // the kinds test expects of a real bottle.
    TestBottle(Level& level, kesto::Atom name) : ColouredShape(level.Context(), name, 1) {}
    int Kind() const override { return 6; }
    float ManaValue() const override { return 15.0f; }
};

TEST_F(ScoringTest, TheLastTapEndsTheLevelUnlessABottleRefillsFirst) {
    // The bottle's mana comes before the tap's price, and the price depends
    // on the zone the reserve is in then: at 2 the red zone's 1, at 17 the
    // full 2.
    struct Case {
        const char* energy;
        bool bottle;
        float after;
    };
    // With energy 2, a red-zone price of 1 leaves 1. With energy 2 and a bottle, 2 + 15 = 17 is
    // out of the red zone, so the full price of 2 leaves 15. With energy 1, the price of 1 leaves
    // 0 and the level is lost.
    for (Case c : {Case{"2", false, 1.0f}, Case{"2", true, 15.0f}, Case{"1", false, 0.0f}}) {
        SCOPED_TRACE(std::string(c.energy) + (c.bottle ? " with a bottle" : ""));
        level_.reset();
        // If the factory can make a bottle, the level file places one. Otherwise a TestBottle is
        // added by hand after loading, at the same spot.
        const bool realBottle = ShapeFactory::Instance().Has(ShapeKind::Bottle);
        std::string shapes = Row("Y", 1, 2, 100, 100);
        if (c.bottle && realBottle)
            shapes += ShapeItem("Bottle", "shapes/field/c/LifePowerup/1", 240, 100);
        Load(Field({{"levelEnergy", c.energy}}, shapes));
        if (c.bottle && !realBottle) {
            auto made = std::make_unique<TestBottle>(level(), kesto::Atom("Bottle"));
            made->Place({240, 100});
            // Hangs the hand-made bottle under the scene root, as loaded shapes are.
            made->set_root_node(root);
            level().AddShape(std::move(made));
        }
        Step();
        // The bottle at 240 is 70 from Y1 at 170, so it joins the yellow pair.
        ASSERT_EQ(ClickAt(100, 100).groupSize, c.bottle ? 3 : 2);
        EXPECT_FLOAT_EQ(level().Mana().Get(), c.after);
        // The level is lost exactly when the tap leaves the reserve at 0.
        EXPECT_EQ(level().IsLost(), c.after == 0.0f);
        EXPECT_EQ(level().EndResult().reason, c.after == 0.0f ? LevelEndReason::OutOfMana : LevelEndReason::None);
    }
}

TEST_F(ScoringTest, TheRedZoneTapIsCheaper) {
    struct Case {
        float mana, after;
    };
    // 15 costs 1 and leaves 14, but 15.5 costs 2 and leaves 13.5. So the cheaper price applies at
    // 15 and below, judged before the tap is paid.
    for (Case c : {Case{15.0f, 14.0f}, Case{15.5f, 13.5f}, Case{100.0f, 98.0f}}) {
        SCOPED_TRACE(c.mana);
        level_.reset();
        Load(Field({}, ""));
        // Mana starts full at 100 when no levelEnergy is given, so this sets it to c.mana.
        level().AddMana(c.mana - 100.0f);
        level().SpendTapMana();
        EXPECT_FLOAT_EQ(level().Mana().Get(), c.after);
    }
}

TEST_F(ScoringTest, EnteringAndLeavingTheRedZone) {
    // Turns the tutorial on, so leaving the red zone also sends the tutorial event.
    services.host.withTutorial = true;
    Load(Field({{"levelEnergy", "20"}}, ""));
    services.log.Clear();
    // 20 - 5 = 15 enters the zone. The hud, the danger flag, the music and the hint come in
    // exactly this order.
    level().AddMana(-5);
    EXPECT_EQ(services.log.lines,
              (std::vector<std::string>{"hud mana 15", "hud mana danger on", "music data/music/danger_theme",
                                        "host hint mana_danger"}));
    services.log.Clear();
    // Going to 16 leaves the zone.
    level().AddMana(1);
    EXPECT_EQ(services.log.lines,
              (std::vector<std::string>{"hud mana 16", "hud mana danger off", "music data/music/main_theme",
                                        "tutorial event ManaNotDanger"}));
    // Dropping to 14 enters the zone again. The flag is set, but the hint is not shown a second
    // time.
    level().AddMana(-2);
    EXPECT_TRUE(services.host.hud->danger);
    EXPECT_EQ(services.log.Count("host hint mana_danger"), 0u); // the profile has seen it
    level().AddMana(-1); // no change of zone: nothing more
    // The log was cleared before the 16, so this counts the main theme and the second danger
    // theme. The drop to 13 stays in the zone and adds none.
    EXPECT_EQ(services.log.Count("music"), 2u);
}

TEST_F(ScoringTest, EndlessManaNeverDrainsAndTheWalletPaysOtherwise) {
    services.host.endlessMana = true;
    services.host.manaPoints = 30;
    Load(Field({{"levelEnergy", "40"}}, Row("R", 0, 2, 100, 100)));
    Step();
    // With endless mana, the reserve shows full whatever levelEnergy says, and neither the click
    // nor AddMana(-50) lowers it.
    EXPECT_FLOAT_EQ(level().Mana().Get(), 100.0f);
    ClickAt(100, 100);
    level().AddMana(-50);
    EXPECT_FLOAT_EQ(level().Mana().Get(), 100.0f);
    level().UseManaPoints(15);
    EXPECT_EQ(services.host.manaPoints, 30);

    level_.reset();
    services.host.endlessMana = false;
    Load(Field({{"levelEnergy", "50"}}, ""));
    // Moves 15 from the wallet (30 to 15) into the reserve (50 to 65).
    level().UseManaPoints(15);
    EXPECT_EQ(services.host.manaPoints, 15);
    EXPECT_FLOAT_EQ(level().Mana().Get(), 65.0f);
    EXPECT_TRUE(services.log.Has("hud wallet 30 to 15"));

    level_.reset();
    // A levelEnergy of 0 turns the mana rule off. Mana stays at 0 even after adding 200, and
    // tapping cannot end the level.
    Load(Field({{"levelEnergy", "0"}}, Row("R", 0, 2, 100, 100)));
    Step();
    ClickAt(100, 100);
    level().AddMana(200);
    EXPECT_FLOAT_EQ(level().Mana().Get(), 0.0f);
    EXPECT_FALSE(level().IsEnded()); // no mana, no mana rule
}

TEST(ManaButtonAmount, FifteenAtMostAndNeverPastFull) {
    struct Case {
        int wallet;
        float mana;
        int amount;
    };
    // The amount is the least of the wallet, 15 and the room left below 100. A wallet of 40 at 50
    // gives 15; 5 at 97 gives 3; a room of 9.5 at 90.5 gives 10; a full reserve or an empty wallet
    // gives 0.
    for (Case c : {Case{10, 50, 10}, Case{40, 50, 15}, Case{40, 90.5f, 10}, Case{5, 97, 3}, Case{40, 100, 0},
                   Case{0, 10, 0}}) {
        SCOPED_TRACE(c.wallet);
        EXPECT_EQ(ManaButtonAmount(c.wallet, c.mana), c.amount) << c.mana;
    }
}

// ---- monsters -----------------------------------------------------------------------------------

TEST_F(ScoringTest, AGroupOfFiveGivesBirthWhereItWasClicked) {
    // A goal of 3 is far from reached, so a large group may still give birth.
    Load(Field({{"starCountGoal", "3"}}, Row("Y", 1, 5, 100, 100)));
    Step();
    // Clicks Y2, the middle of the five at 100 + 140 = 240, which is also the row's midpoint.
    ClickAt(240, 100);
    ASSERT_EQ(CountKind(level(), 1), 1);
    const Shape& born = *level().Shapes().back();
    EXPECT_EQ(born.Colour(), 1);
    EXPECT_FLOAT_EQ(born.X(), 240.0f);
    EXPECT_FLOAT_EQ(born.Y(), 100.0f);
    // Each removed shape evolves toward the newborn's sprite.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Named("Y" + std::to_string(i))->EvolveTarget(), born.Sprite());
    EXPECT_TRUE(services.log.Has("cue data/sounds/monster_evolved"));
    EXPECT_TRUE(services.log.Has("achievements group 5"));
    // One more step clears the five removed shapes, leaving only the newborn.
    Step();
    EXPECT_EQ(level().Shapes().size(), 1u);
}

TEST_F(ScoringTest, MonstersAreCollectedUntilTheGoalIsReached) {
    // A goal of 2 is met by the two monster clicks. The yellow row of five is kept to test birth
    // once the goal is reached.
    Load(Field({{"starCountGoal", "2"}, {"levelEnergy", "50"}},
               Row("R", 0, 2, 100, 100) + ShapeItem("MR", Monster(0), 240, 100) + Row("B", 2, 2, 600, 100) +
                   ShapeItem("MB", Monster(2), 740, 100) + Row("Y", 1, 5, 100, 400)));
    Step();
    ClickAt(100, 100);
    EXPECT_EQ(level().CollectedMonsters(), 1);
    EXPECT_TRUE(services.log.Has("hud collect Red 1"));
    EXPECT_TRUE(services.log.Has("achievements monster collected"));
    EXPECT_FALSE(services.log.Has("cue data/sounds/monster_died"));
    EXPECT_EQ(Named("MR")->Sprite(), nullptr); // the bar has it now
    EXPECT_FALSE(level().IsEnded());
    // The second monster click reaches the goal and wins the level.
    ClickAt(600, 100);
    EXPECT_TRUE(level().IsWon());
    EXPECT_EQ(level().EndResult().reason, LevelEndReason::GoalReached);
    // The bar holds the collected colours in the order they were collected: red, then blue.
    EXPECT_EQ(services.host.hud->colours, (std::vector<int>{0, 2}));
    // With the goal reached a large group gives no birth.
    level().RemoveGroup(FindGroup(level().Links(), *Named("Y0")), nullptr);
    EXPECT_EQ(CountKind(level(), 1), 0);
}

TEST_F(ScoringTest, WithoutAGoalMonstersScoreButAreNotCollected) {
    // The monster at 380 sits 70 past R3, so the group has 5 shapes and each scores 50.
    Load(Field({}, Row("R", 0, 4, 100, 100) + ShapeItem("M", Monster(0), 380, 100)));
    Step();
    ClickAt(100, 100);
    EXPECT_EQ(level().Score().Get(), 450); // 5 x 50 + 200
    EXPECT_EQ(level().Clicks().history.front().monstersCreated, 0); // it held a monster
    EXPECT_EQ(level().Clicks().history.front().monstersRemoved, 1);
    // With no goal, the monster is not collected. It dies instead, with its own cue and
    // achievement.
    EXPECT_EQ(level().CollectedMonsters(), 0);
    EXPECT_TRUE(services.log.Has("cue data/sounds/monster_died"));
    EXPECT_TRUE(services.log.Has("achievements monster died"));
    EXPECT_FALSE(level().IsEnded());
}

TEST_F(ScoringTest, ANightLevelIsLostWithAMonsterThatFallsOut) {
    for (bool night : {true, false}) {
        SCOPED_TRACE(night);
        level_.reset();
        // With no walls, the monster placed at y = -100 falls out of the field.
        walls = false;
        Load(Field({{"starCountGoal", "1"}, {"backgroundType", night ? "BackgroundNight" : "BackgroundDay"}},
                   ShapeItem("M", Monster(0), 480, -100) + Row("R", 0, 2, 100, 300)));
        Simulate(4.0f);
        EXPECT_FALSE(level().IsEnded()); // young for 3 s, then 1.2 s of grace
        // At 4.3 s the 4.2 s limit has passed. Only the night level counts the lost monster.
        Simulate(0.3f);
        EXPECT_EQ(level().IsLost(), night);
        EXPECT_EQ(level().EndResult().reason, night ? LevelEndReason::MonsterLost : LevelEndReason::None);
    }
}

// ---- the end ------------------------------------------------------------------------------------

TEST_F(ScoringTest, ALevelEndsOnceAndReportsWhenItsSequenceIsOver) {
    Load(Field({}, Row("R", 0, 2, 100, 100)));
    // Only the first end counts. The Win and the second Lose that follow change neither the result
    // nor the cues.
    level().Lose(LevelEndReason::NoMoves);
    level().Win();
    level().Lose(LevelEndReason::OutOfMana);
    EXPECT_TRUE(level().IsLost());
    EXPECT_EQ(level().EndResult().reason, LevelEndReason::NoMoves);
    EXPECT_EQ(services.log.Count("cue data/sounds/level_lost"), 1u);
    EXPECT_FALSE(services.log.Has("cue data/sounds/level_complete"));
    EXPECT_EQ(services.log.Count("achievements ended"), 1u);
    // At 2.9 s the end label is up but nothing has been reported yet. At 3.2 s the level has
    // reported once, and further time never reports again.
    Simulate(2.9f); // a pause, the label, a pause
    EXPECT_EQ(services.host.endReports, 0);
    EXPECT_TRUE(services.log.Has("hud end label lost"));
    Simulate(0.3f);
    EXPECT_EQ(services.host.endReports, 1);
    Simulate(5.0f);
    EXPECT_EQ(services.host.endReports, 1);
    EXPECT_TRUE(level().EndResult().reported);
}

TEST_F(ScoringTest, AWonLevelRewardsItsMonstersThenSweepsFromTheTop) {
    LevelManager levels = LevelManager::Parse(kCatalogue);
    catalogue = &levels;
    // The level being played is catalogue number 1.
    entry.number = 1;
    Load(Field({{"starCountGoal", "1"}},
               Row("R", 0, 2, 100, 100) + ShapeItem("MR", Monster(0), 240, 100) +
                   ShapeItem("MB", Monster(2), 700, 100) + ShapeItem("MY", Monster(1), 700, 300) +
                   Row("G", 3, 2, 100, 500) + ShapeItem("P", Colour(3), 400, 400)));
    Step();
    // Removes R0, R1 and MR for 3 x 25 + 200 = 275. That collects the one monster the goal needs.
    ClickAt(100, 100);
    ASSERT_TRUE(level().IsWon());
    EXPECT_EQ(level().EndResult().scoreAtEnd, 275);
    services.log.Clear();
    Simulate(kEndSequence);
    ASSERT_TRUE(level().EndResult().reported);
    // 200 for each monster left, then the groups from the top down, groups
    // of one included, monsters without their 200 now.
    std::vector<std::string> shown;
    for (const std::string& line : services.log.lines)
        if (line.starts_with("hud bonus") || line.starts_with("hud added"))
            shown.push_back(line);
    // The two monsters left earn 200 each. Then groups go from the greatest y down: the green pair
    // at 500 (centre 135) for 50, P at 400, MY at 300 and MB at 100 for 25 each.
    EXPECT_EQ(shown, (std::vector<std::string>{"hud bonus 200 at 700 100", "hud bonus 200 at 700 300",
                                               "hud added 50 at 135 500", "hud added 25 at 400 400",
                                               "hud added 25 at 700 300", "hud added 25 at 700 100"}));
    // 400 + 125 = 525 of bonus, and 275 + 525 = 800 in all.
    EXPECT_EQ(level().EndResult().endBonus, 525);
    EXPECT_EQ(level().Score().Get(), 800);
    EXPECT_TRUE(services.log.Has("host end won 800"));
    // The catalogue: the first win opens the first locked level.
    EXPECT_TRUE(level().EndResult().recorded);
    EXPECT_EQ(levels.GetLevelProfile(1, GameMode::Standard).bestScore, 800);
    EXPECT_EQ(level().EndResult().unlocked, (std::vector<int>{4}));
    EXPECT_FALSE(levels.GetLevelProfile(4, GameMode::Standard).locked);
    // Level 2 follows level 1 in the catalogue.
    EXPECT_EQ(level().EndResult().nextLevel, 2);
}

TEST_F(ScoringTest, WhatTheCatalogueRecordsAtTheEnd) {
    struct Case {
        int number;
        GameMode mode;
        bool win;
        bool recorded;
        std::vector<int> unlocked;
        int next;
    };
    // A win on level 5 is recorded but opens nothing and has no next level. A loss on level 2
    // records nothing, and the next level is 3. A zen loss on entry 1 is recorded, with no next
    // level.
    for (const Case& c : {Case{5, GameMode::Standard, true, true, {}, 0},
                          Case{2, GameMode::Standard, false, false, {}, 3},
                          Case{1, GameMode::Zen, false, true, {}, 0}}) {
        SCOPED_TRACE(c.number);
        level_.reset();
        LevelManager levels = LevelManager::Parse(kCatalogue);
        catalogue = &levels;
        entry.number = c.number;
        entry.mode = c.mode;
        // The win uses full mana and clicks the red pair with its monster. The loss starts at 1
        // and taps the yellow pair, whose red-zone price of 1 drains the reserve.
        Load(Field({{"starCountGoal", "1"}, {"levelEnergy", c.win ? "100" : "1"}},
                   Row("R", 0, 2, 100, 100) + ShapeItem("MR", Monster(0), 240, 100) + Row("Y", 1, 2, 600, 100)));
        Step();
        ClickAt(c.win ? 100 : 600, 100);
        ASSERT_EQ(level().IsWon(), c.win);
        Simulate(kEndSequence);
        const LevelEndResult& end = level().EndResult();
        ASSERT_TRUE(end.reported);
        EXPECT_EQ(end.recorded, c.recorded);
        EXPECT_EQ(levels.GetLevelProfile(c.number, c.mode).bestScore, c.recorded ? level().Score().Get() : 0);
        EXPECT_EQ(end.unlocked, c.unlocked);
        EXPECT_EQ(end.nextLevel, c.next);
        level_.reset();
    }
}

TEST_F(ScoringTest, ManaRunningOutDuringTheSweepChangesNothing) {
    Load(Field({{"starCountGoal", "1"}}, Row("R", 0, 2, 100, 100) + ShapeItem("MR", Monster(0), 240, 100) +
                                             Row("B", 2, 3, 100, 400)));
    Step();
    ClickAt(100, 100);
    ASSERT_TRUE(level().IsWon());
    // After the win, draining the mana does not turn it into a loss. The sweep still runs, and the
    // level reports once as won.
    level().AddMana(-200);
    EXPECT_FALSE(level().IsLost());
    Simulate(kEndSequence);
    EXPECT_EQ(services.host.endReports, 1);
    EXPECT_TRUE(services.log.Has("host end won"));
}

// ---- whole games --------------------------------------------------------------------------------

// Plays a shipped level from the source tree's data folder.
class ShippedLevel : public ::testing::Test {
protected:
    std::vector<std::string> Play(const std::string& file, PlayStrategy strategy, double every, double seconds) {
        // Resolves paths from two levels above the test data folder, with a fresh temporary home,
        // so the shipped data is read and nothing is written outside the temporary folder.
        tarbell::test::PathScope paths(tarbell::test::test_data().parent_path().parent_path(), home.path());
        kesto::resource::install_manager_factory(kesto::resource::game_manager);
        FieldMetrics metrics = FieldMetrics::Read();
        LevelLoader loader = LevelLoader::Open(file, metrics);
        PlayOptions options;
        // A fixed seed, so two runs with the same arguments can be compared line by line.
        options.seed = 7;
        options.seconds = seconds;
        options.strategy = strategy;
        options.every = every;
        PlaySession session(loader.Description(), loader.ResourceName(), metrics, options, nullptr,
                            LevelManager::Load());
        std::vector<std::string> lines;
        // Keeps every line the session emits. The last one is the end report the tests inspect.
        session.Run([&](const std::string& line) { lines.push_back(line); });
        return lines;
    }

    static bool Has(const std::string& line, std::string_view text) {
        // Finds a plain substring, so a single check can cover several adjacent JSON fields.
        return line.find(text) != std::string::npos;
    }

    tarbell::test::TempDir home;
};

TEST_F(ShippedLevel, ClickingTheLargestGroupWinsTheFirstLevel) {
    std::vector<std::string> first = Play("data/levels/level01.xml", PlayStrategy::Largest, 1.0, 90);
    // Repeating the run must give identical output.
    EXPECT_EQ(first, Play("data/levels/level01.xml", PlayStrategy::Largest, 1.0, 90));
    ASSERT_GE(first.size(), 2u);
    const std::string& end = first.back();
    EXPECT_TRUE(Has(end, "\"won\":true,\"lost\":false,\"reason\":\"goalReached\",\"endReported\":true")) << end;
    EXPECT_TRUE(Has(end, "\"catalogue\":{\"number\":1,\"mode\":\"Standard\",\"recorded\":true")) << end;
    EXPECT_TRUE(Has(end, "\"unlocked\":[4],\"next\":2}")) << end;
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const std::string& l) {
        return Has(l, "\"monstersCollected\":1");
    }));
}

TEST_F(ShippedLevel, ClickingSmallGroupsSpendsTheManaAndLoses) {
    // Clicking the smallest group every 0.25 s spends mana faster than the level can earn it.
    std::vector<std::string> first = Play("data/levels/level04.xml", PlayStrategy::Smallest, 0.25, 90);
    EXPECT_EQ(first, Play("data/levels/level04.xml", PlayStrategy::Smallest, 0.25, 90));
    ASSERT_GE(first.size(), 2u);
    const std::string& end = first.back();
    EXPECT_TRUE(Has(end, "\"won\":false,\"lost\":true,\"reason\":\"outOfMana\",\"endReported\":true")) << end;
    EXPECT_TRUE(Has(end, "\"mana\":0,")) << end;
    EXPECT_TRUE(Has(end, "\"recorded\":false,\"bestScore\":0,\"unlocked\":[]")) << end;
}

} // namespace
} // namespace tarbell::level_test
