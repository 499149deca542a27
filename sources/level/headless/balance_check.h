#pragma once
// Is a level fun to play? Plays it headless, to the end or to a time limit,
// with a few simple players (a strategy clicking at a fixed period) and a
// few seeds, and judges the lot: a level that no simple player wins for
// most seeds is too hard, one that is won in its first seconds is over
// before it began. Used by `tarbell-tool balance` and the balance tests over
// the catalogue.

#include "level/headless/play_session.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarbell {

// A scripted player: one strategy, one click every `period` seconds.
struct BalancePlayer {
    PlayStrategy strategy = PlayStrategy::Largest;
    double period = 1.0;
};

// "monsters/1.5s"
std::string BalancePlayerName(const BalancePlayer& player);

struct BalancePlan {
    std::vector<BalancePlayer> players{
        {PlayStrategy::Monsters, 1.5}, {PlayStrategy::Largest, 1.0}, {PlayStrategy::Smallest, 1.0}};
    std::vector<std::uint32_t> seeds{1, 2, 3};
    double seconds = 300; // a game not over by then counts as not won
    double dt = 1.0 / 60.0;
    // The quick form the tests use: a player stops once the seeds left
    // cannot change whether it wins most of them (two wins of three, or two
    // losses), and the players after the first that wins most seeds are not
    // played. Enough to call the level winnable; the games not played are
    // not checked for an early win.
    bool stopAtFirstWinner = false;
    // The catalogue the level is looked up in (its Type steers fish), and
    // the series; without one the level plays unlisted.
    std::optional<LevelManager> catalogue;
    LevelMode mode = LevelMode::Standard;
    // Builds each game's physics world; empty loads "data/main.world".
    std::function<std::unique_ptr<physics::World>()> world;
};

struct BalanceGame {
    PlayStrategy strategy = PlayStrategy::None;
    double period = 0;
    std::uint32_t seed = 0;
    bool won = false;
    LevelEndReason reason = LevelEndReason::None;
    double seconds = 0; // played until the end, or the limit
    int clicks = 0;
    int score = 0;
};

// One player's results over the seeds.
struct BalanceRow {
    BalancePlayer player;
    int games = 0;
    int wins = 0;
    double medianWin = -1; // seconds; -1 without a win
    bool MostWon() const { return 2 * wins > games; }
};

struct BalanceVerdict {
    // A win before this many seconds of play came too soon.
    static constexpr double kEarliestWin = 10.0;

    int games = 0;
    int wins = 0;
    double earliestWin = -1;      // seconds; -1 without a win
    std::vector<BalanceRow> rows; // per player, in the plan's order
    bool almostNeverWon = false;  // no player won most of its seeds
    bool wonTooSoon = false;
    bool Fair() const { return !almostNeverWon && !wonTooSoon; }
};

// Plays the games of the plan, player by player and seed by seed, each on
// a fresh level from the description (which stays as it is).
std::vector<BalanceGame> PlayBalanceGames(const LevelDescription& description,
                                          const std::string& resourceName,
                                          const FieldMetrics& metrics, const BalancePlan& plan);
// Groups the games by player (in order of first appearance) and judges them.
BalanceVerdict JudgeBalance(const std::vector<BalanceGame>& games);

// One JSON object per line, as `tarbell-tool balance --json` prints them.
std::string BalanceGameLine(const std::string& file, const BalanceGame& game);
std::string BalanceVerdictLine(const std::string& file, const BalanceVerdict& verdict);

// The plain table: a header, then one line per level and player:
// level, player, seeds won, median time to win, and the level's verdict.
std::string BalanceTableHeader();
std::string BalanceTableLines(const std::string& level, const BalanceVerdict& verdict);

} // namespace tarbell
