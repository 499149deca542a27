// The balance check: how games are grouped by player and judged, the table
// it prints, and the quick form that stops once the verdict is known.

#include "gameplay/level_loader.h"
#include "level/headless/balance_check.h"
#include "level_fixture.h"

namespace tarbell::level_test {
namespace {

// Every game here uses a period of 1.0, which the table prints as "/1s" after the strategy.
BalanceGame Game(PlayStrategy strategy, bool won, double seconds) {
    BalanceGame g;
    g.strategy = strategy;
    g.period = 1.0;
    g.won = won;
    g.seconds = seconds;
    return g;
}

// A player counts as winning only if it wins more than half of its own seeds. almostNeverWon is
// set when no player does. wonTooSoon is set by any win under 10 s, from any player; exactly 10 s
// is not too soon. Fair means neither flag is set.
TEST(BalanceCheck, FairWhenOnePlayerWinsMostSeedsAndNoneTooSoon) {
    constexpr auto L = PlayStrategy::Largest;
    constexpr auto S = PlayStrategy::Smallest;
    struct Case {
        const char* name;
        std::vector<BalanceGame> games;
        bool almostNeverWon, wonTooSoon;
    };
    const Case cases[] = {
        {"largest wins 2 of 3",
         {Game(L, true, 40), Game(L, false, 90), Game(L, true, 60)},
         false,
         false},
        {"largest 1 of 3, smallest 2 of 3",
         {Game(L, true, 40), Game(L, false, 90), Game(L, false, 60), Game(S, true, 70),
          Game(S, true, 80), Game(S, false, 20)},
         false,
         false},
        // Wins spread over players do not add up: each must win most seeds.
        {"1 of 3 each",
         {Game(L, true, 40), Game(L, false, 9), Game(L, false, 60), Game(S, true, 70),
          Game(S, false, 80), Game(S, false, 20)},
         true,
         false},
        {"half is not most", {Game(L, true, 40), Game(L, false, 90)}, true, false},
        {"none won", {Game(L, false, 40), Game(L, false, 90)}, true, false},
        {"one win at 9.5 s",
         {Game(L, true, 9.5), Game(L, true, 90), Game(L, true, 60)},
         false,
         true},
        {"a losing player's early win counts too",
         {Game(L, true, 30), Game(L, true, 90), Game(S, true, 8)},
         false,
         true},
        {"won at exactly 10 s", {Game(L, true, 10), Game(L, true, 90)}, false, false},
    };
    for (const Case& c : cases) {
        // The case name is added to every failure raised within the loop body.
        SCOPED_TRACE(c.name);
        BalanceVerdict verdict = JudgeBalance(c.games);
        // games counts every game across all players, not just one player's seeds.
        EXPECT_EQ(verdict.games, static_cast<int>(c.games.size()));
        EXPECT_EQ(verdict.almostNeverWon, c.almostNeverWon);
        EXPECT_EQ(verdict.wonTooSoon, c.wonTooSoon);
        EXPECT_EQ(verdict.Fair(), !c.almostNeverWon && !c.wonTooSoon);
    }
}

TEST(BalanceCheck, TableGivesSeedsWonAndMedianWinPerPlayer) {
    constexpr auto L = PlayStrategy::Largest;
    constexpr auto S = PlayStrategy::Smallest;
    BalanceVerdict verdict = JudgeBalance({Game(L, true, 40), Game(S, false, 5), Game(L, true, 61),
                                           Game(L, false, 90), Game(L, true, 50)});
    // Rows follow the order in which each player first appears, so largest comes first.
    ASSERT_EQ(verdict.rows.size(), 2u);
    EXPECT_EQ(verdict.rows[0].wins, 3);
    EXPECT_EQ(verdict.rows[0].games, 4);
    // largest won at 40, 61 and 50, giving a median of 50. smallest never won, so its median is
    // -1.
    EXPECT_DOUBLE_EQ(verdict.rows[0].medianWin, 50);
    EXPECT_DOUBLE_EQ(verdict.rows[1].medianWin, -1);
    // Columns are padded to fixed widths. A player without a win prints "-", and the verdict word
    // appears only on the last row: this verdict is fair because largest won 3 of 4 and its
    // earliest win was at 40 s.
    EXPECT_EQ(BalanceTableLines("level07", verdict),
              "level07      largest/1s       3/4        50.0 s       \n"
              "level07      smallest/1s      0/1        -            fair\n");
    // With an even number of wins, the median is the mean of the middle two: (40 + 61) / 2 = 50.5.
    EXPECT_DOUBLE_EQ(JudgeBalance({Game(L, true, 40), Game(L, true, 61)}).rows[0].medianWin, 50.5);
    EXPECT_EQ(BalancePlayerName({PlayStrategy::Monsters, 1.5}), "monsters/1.5s");
    // The JSON line escapes the quote in the file name and prints earliestWin with two decimals.
    EXPECT_EQ(BalanceVerdictLine("a\"b.xml", JudgeBalance({Game(L, true, 12.5)})),
              "{\"file\":\"a\\\"b.xml\",\"games\":1,\"wins\":1,\"earliestWin\":12.50,"
              "\"almostNeverWon\":false,\"wonTooSoon\":false,\"fair\":true}");
}

// The quick plan stops once a first player wins, caps each game at 20 s, and plays inside the wall
// world.
BalancePlan QuickPlan() {
    BalancePlan plan;
    plan.stopAtFirstWinner = true;
    plan.seconds = 20;
    plan.world = [] { return Walls(); };
    return plan;
}

// Two lonely shapes of different colours: no move, lost after 3.5 s.
TEST(BalanceCheck, QuickFormDropsSeedsThatCannotChangeTheVerdict) {
    // maxShapeCount 0 means nothing is launched. The only two shapes have different colours, so no
    // group can form.
    LevelLoader loader(LevelXml(Properties({{"maxShapeCount", "0"}, {"starCountGoal", "1"}}),
                                Layer("Shapes", ShapeItem("R", Colour(0), 200, 50) +
                                                    ShapeItem("B", Colour(1), 700, 50))),
                       kLevelName, FieldMetrics{});
    std::vector<BalanceGame> games =
        PlayBalanceGames(loader.Description(), kLevelName, FieldMetrics{}, QuickPlan());
    // Three players; after two lost seeds of three the third cannot help.
    ASSERT_EQ(games.size(), 6u);
    for (const BalanceGame& game : games)
        EXPECT_EQ(game.reason, LevelEndReason::NoMoves);
    EXPECT_FALSE(JudgeBalance(games).Fair());
}

// A placed monster beside its colour: the first click wins, far too soon;
// the quick form stops after two won seeds of the first player.
TEST(BalanceCheck, AGoalReachedAtOnceIsWonTooSoon) {
    LevelLoader loader(
        LevelXml(Properties({{"maxShapeCount", "0"}, {"starCountGoal", "1"}}),
                 Layer("Shapes", ShapeItem("M", "shapes/field/red/Starred/0", 200, 50) +
                                     ShapeItem("R", Colour(0), 260, 50))),
        kLevelName, FieldMetrics{});
    std::vector<BalanceGame> games =
        PlayBalanceGames(loader.Description(), kLevelName, FieldMetrics{}, QuickPlan());
    // Only two games are played: the first player wins both, and the quick form stops there.
    ASSERT_EQ(games.size(), 2u);
    BalanceVerdict verdict = JudgeBalance(games);
    // Both wins come from the first click, well under 10 s, so the verdict is too soon and unfair
    // despite 2 of 2 wins.
    EXPECT_EQ(verdict.wins, 2);
    EXPECT_TRUE(verdict.wonTooSoon);
    EXPECT_FALSE(verdict.Fair());
}

} // namespace
} // namespace tarbell::level_test
