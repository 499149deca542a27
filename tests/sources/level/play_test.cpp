// The headless player: its click syntax and its reproducibility.

#include "level_fixture.h"

#include "level/headless/play_session.h"

#include "gameplay/level_loader.h"

namespace tarbell::level_test {
namespace {

// The syntax is time:x,y. The cases show that an empty string, a missing or extra part, a
// non-number, a negative time, trailing characters and nan are all rejected.
TEST(PlannedClick, ParsesTimeAndFieldPosition) {
    auto click = ParsePlannedClick("1.5:200,-3.25");
    ASSERT_TRUE(click);
    EXPECT_DOUBLE_EQ(click->time, 1.5);
    EXPECT_FLOAT_EQ(click->x, 200);
    EXPECT_FLOAT_EQ(click->y, -3.25f);
    for (const char* bad : {"", "1:2", "1,2,3", ":1,2", "1:,2", "1:2,", "x:1,2", "-1:2,3", "1:2,3z", "nan:1,2"})
        EXPECT_FALSE(ParsePlannedClick(bad)) << bad;
}

// A level that launches: the run exercises cannons, links, clicks, deaths.
std::string BusyLevel() {
    // The cap is 25 shapes, gravity is 10, and the two cannons are numbered 1 and 2 beside a
    // destination rectangle. The two reds at y 50 are 70 apart, so they link.
    return LevelXml(Properties({{"maxShapeCount", "25"}, {"gravity", "10"}}),
                    Layer("Cannons", RectItem("DefaultDestination", {380, 140, 200, 200}) +
                                         CannonItem("CannonLeft", 1, {60, 540, 80, 60}) +
                                         CannonItem("CannonRight", 2, {820, 540, 80, 60})) +
                        Layer("Shapes", ShapeItem("R1", Colour(0), 200, 50) +
                                            ShapeItem("R2", Colour(0), 270, 50)));
}

// The clicks are given out of time order, as 4.0, 0.5 and 5.0. The output lines show them sorted
// by time. The optional hash is taken from the level state after the run ends.
std::vector<std::string> Play(std::uint32_t seed, std::uint64_t* hash = nullptr) {
    LevelLoader loader(BusyLevel(), kLevelName, FieldMetrics{});
    PlayOptions options;
    options.seed = seed;
    options.seconds = 6;
    options.clicks = {{4.0, 480, 60}, {0.5, 200, 50}, {5.0, 300, 60}};
    PlaySession session(loader.Description(), loader.ResourceName(), FieldMetrics{}, options, Walls());
    std::vector<std::string> lines;
    session.Run([&](const std::string& line) { lines.push_back(line); });
    if (hash)
        *hash = LevelStateHash(session.GetLevel());
    return lines;
}

// Determinism check: seed 42 twice must give identical lines and hashes, while seed 43 must reach
// a different final state.
TEST(PlaySession, TheSameSeedPlaysTheSameGame) {
    std::uint64_t h1 = 0, h2 = 0, h3 = 0;
    std::vector<std::string> first = Play(42, &h1);
    std::vector<std::string> second = Play(42, &h2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(h1, h2);
    Play(43, &h3);
    EXPECT_NE(h1, h3);

    ASSERT_EQ(first.size(), 4u); // three clicks, in time order, and the end
    EXPECT_EQ(first[0].rfind("{\"time\":0.5,", 0), 0u) << first[0];
    EXPECT_NE(first[0].find("\"name\":\"R1\""), std::string::npos) << first[0];
    // The click at 0.5 lands on R1 at (200, 50). It removes the linked pair R1-R2 as a group of 2,
    // which matches the score of 100 in the end line.
    EXPECT_NE(first[0].find("\"group\":2,\"result\":\"removed\""), std::string::npos) << first[0];
    EXPECT_EQ(first[3].rfind("{\"time\":6,\"shapes\":{\"0\":", 0), 0u) << first[3];
    for (const char* key : {"\"links\":", "\"score\":100", "\"mana\":", "\"monstersCollected\":0",
                            "\"ended\":false", "\"won\":false", "\"lost\":false", "\"hash\":"})
        EXPECT_NE(first[3].find(key), std::string::npos) << key << " in " << first[3];
}

// The monsters player takes a group that holds a monster before a larger
// one that does not; the largest-group player does not care.
TEST(PlaySession, TheMonstersPlayerCollectsFirst) {
    // M (starred) and Y are 70 apart and linked, making a monster-holding group. R1 to R3 form a
    // larger chain of three reds.
    const std::string level =
        LevelXml(Properties({}), Layer("Shapes", ShapeItem("M", "shapes/field/c/Starred/1", 100, 50) +
                                                     ShapeItem("Y", Colour(1), 170, 50) +
                                                     ShapeItem("R1", Colour(0), 500, 50) +
                                                     ShapeItem("R2", Colour(0), 570, 50) +
                                                     ShapeItem("R3", Colour(0), 640, 50)));
    LevelLoader loader(level, kLevelName, FieldMetrics{});
    for (auto [strategy, expected] : {std::pair{PlayStrategy::Largest, "R1"}, std::pair{PlayStrategy::Monsters, "M"}}) {
        SCOPED_TRACE(PlayStrategyName(strategy));
        PlayOptions options;
        // A tenth of a second of play is enough for the links to form before a target is chosen.
        options.seconds = 0.1;
        PlaySession session(loader.Description(), loader.ResourceName(), FieldMetrics{}, options, Walls());
        session.Run([](const std::string&) {});
        Shape* target = session.ChooseTarget(strategy);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->get_name(), kesto::Atom(expected));
    }
    EXPECT_EQ(PlayStrategyFromName("monsters"), PlayStrategy::Monsters);
    // A name that matches no strategy yields nullopt.
    EXPECT_EQ(PlayStrategyFromName("none"), std::nullopt);
}

// Asked to, a run stops at the level's end instead of playing on.
TEST(PlaySession, ARunCanStopAtTheEnd) {
    // A single shape has no group to click, so the level is lost for lack of moves. stopAtEnd
    // turns that end into the run's only output line.
    LevelLoader loader(LevelXml(Properties({}), Layer("Shapes", ShapeItem("Lone", Colour(0), 300, 50))),
                       kLevelName, FieldMetrics{});
    PlayOptions options;
    options.seconds = 20;
    options.stopAtEnd = true;
    PlaySession session(loader.Description(), loader.ResourceName(), FieldMetrics{}, options, Walls());
    std::vector<std::string> lines;
    session.Run([&](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"reason\":\"noMoves\""), std::string::npos) << lines[0];
    EXPECT_LT(session.GetLevel().PlayTime(), 4.0f); // no moves: lost after 3.5 s
}

} // namespace
} // namespace tarbell::level_test
