// The adapter between a running level and a profile's achievements: real
// clicks on an inline level reach the rules with the click history, the
// collected colours and the level end.

#include "../level/level_fixture.h"
#include "achievements/level_achievements_adapter.h"
#include "gameplay/level_loader.h"
#include "level/click_statistics.h"

#include <gtest/gtest.h>

namespace tarbell::level_test {
namespace {

std::string Monster(int colour) {
    return "shapes/field/c/Starred/" + std::to_string(colour);
}

std::string Row(std::string_view prefix, int colour, int n, float x, float y) {
    std::string items;
    for (int i = 0; i < n; ++i)
        items +=
            ShapeItem(std::string(prefix) + std::to_string(i), Colour(colour), x + 70.0f * i, y);
    return items;
}

class AdapterTest : public LevelTest {
protected:
    AdapterTest() {
        AchievementCollection::SetSoundHook(nullptr);
        rules->SetUnlockObserver(
            [this](const AchievementBase& rule) { unlocked.push_back(rule.name); });
    }
    ~AdapterTest() override { level_.reset(); }
    // As the fixture's Load, with the adapter in place of the recording stand-in.
    Level& LoadWithAchievements(std::string_view xml) {
        LevelLoader loader(xml, kLevelName, metrics);
        LevelSetup setup;
        setup.metrics = metrics;
        setup.services = services.Services(PictureMode::Optional);
        setup.services.achievements = &adapter;
        setup.services.random = &random;
        setup.services.animations = &animations;
        setup.entry = entry;
        setup.world = Walls();
        level_ = CreateLevel(loader, setup);
        level_->Attach(root);
        return *level_;
    }

    std::unique_ptr<AchievementCollection> rules = AchievementCollection::Bare();
    AchievementsAdapter adapter{*rules};
    std::vector<std::string> unlocked;
};

TEST_F(AdapterTest, ClicksOnALevelReachTheRulesWithTheirHistory) {
    LoadWithAchievements(LevelXml(
        Properties({{"starCountGoal", "2"}}),
        Layer("Shapes", Row("R", 0, 6, 100, 100) + ShapeItem("M", Monster(0), 520, 100) +
                            Row("B", 2, 2, 100, 400) + ShapeItem("MB", Monster(2), 240, 400))));
    Step();
    ASSERT_EQ(ClickAt(100, 100).groupSize, 7);
    // A group of seven with a monster: picked big enough for "Caviar"; its
    // colour is the first of the collected sequence.
    EXPECT_EQ(unlocked, std::vector<std::string>{"Caviar"});
    EXPECT_EQ(adapter.View(level()).collectedColours, std::vector<int>{0});
    const AchievementReport report = AchievementsAdapter::Report(level().Clicks());
    EXPECT_EQ(report.preceding.size(), 1u);
    EXPECT_EQ(report.preceding[0].monstersCollected, 1);
    EXPECT_EQ(report.preceding[0].removed.size(), 7u);

    ClickAt(100, 400);
    Simulate(8.0f);
    ASSERT_TRUE(level().IsWon());
    // Two colours, one run each, and taking turns: "5050" and "Zebra" at the
    // end of the won level.
    EXPECT_EQ(adapter.View(level()).collectedColours, (std::vector<int>{0, 2}));
    EXPECT_EQ(unlocked, (std::vector<std::string>{"Caviar", "5050", "Zebra"}));
}

TEST_F(AdapterTest, ALevelThatDisablesAchievementsTellsThemNothing) {
    LoadWithAchievements(
        LevelXml(Properties({{"starCountGoal", "1"}, {"disableAchievements", "1"}}),
                 Layer("Shapes", Row("R", 0, 6, 100, 100) + ShapeItem("M", Monster(0), 520, 100))));
    Step();
    ClickAt(100, 100);
    Simulate(8.0f);
    EXPECT_TRUE(unlocked.empty());
    EXPECT_EQ(rules->UnlockedCount(), 0);
}

TEST_F(AdapterTest, MonstersAndRocksSinkingBelowTheWaterReachTheRules) {
    LoadWithAchievements(LevelXml(
        Properties({{"starCountGoal", "5"}}),
        Layer("Shapes", ShapeItem("M", Monster(1), 300, 100) +
                            ShapeItem("Rock", "shapes/field/obstacle/Rock/0/rock", 600, 100) +
                            ShapeItem("Dry", Monster(2), 480, 500) +
                            Row("P", 3, 2, 100, 500)) + // a move left, so the level goes on
            Layer("Water", RectItem("WaterRectangle", {0, 0, 960, 300}))));
    ASSERT_GT(*level().Parameters().waterLevel, 100.0f);
    // Placed shapes are young for 3 s (never outside), then have 1.2 s of grace.
    Simulate(5.0f);
    // The monster under the water left the field with no link holding it;
    // so did the rock. The dry monster stays.
    EXPECT_EQ(unlocked, (std::vector<std::string>{"Overboard", "RustyAnchor"}));
    EXPECT_EQ(Named("M"), nullptr);
    EXPECT_NE(Named("Dry"), nullptr);
}

} // namespace
} // namespace tarbell::level_test
