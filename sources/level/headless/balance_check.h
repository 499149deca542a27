#pragma once
// Is a level fun to play? Plays it headless, to the end or to a time limit,
// with a few simple players (strategies, click periods and seeds), and
// judges the lot: a level that a sensible player almost never wins is too
// hard, one that is won in its first seconds is over before it began.
// Used by `tarbell-tool balance` and the balance test over every shipped
// level.

#include "level/headless/play_session.h"

#include <cstdint>
#include <string>
#include <vector>

struct BalancePlan {
    std::vector<PlayStrategy> strategies{PlayStrategy::Largest, PlayStrategy::Monsters};
    std::vector<double> periods{1.5, 3.0}; // seconds between clicks
    std::vector<std::uint32_t> seeds{1, 2, 3};
    double seconds = 300;                  // a game not over by then counts as not won
    double dt = 1.0 / 60.0;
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

struct BalanceVerdict {
    // Fewer wins than this share of the games is "almost never".
    static constexpr double kLeastWinShare = 0.3;
    // A win before this many seconds of play came too soon.
    static constexpr double kEarliestWin = 10.0;

    int games = 0;
    int wins = 0;
    double earliestWin = -1; // seconds; -1 without a win
    bool almostNeverWon = false;
    bool wonTooSoon = false;
    bool Fair() const { return !almostNeverWon && !wonTooSoon; }
};

// Plays every game of the plan, in the plan's order, each on a fresh level
// from the description (which stays as it is).
std::vector<BalanceGame> PlayBalanceGames(const LevelDescription& description,
                                          const std::string& resourceName, const FieldMetrics& metrics,
                                          const BalancePlan& plan);
BalanceVerdict JudgeBalance(const std::vector<BalanceGame>& games);

// One JSON object per line, as `tarbell-tool balance` prints them.
std::string BalanceGameLine(const std::string& file, const BalanceGame& game);
std::string BalanceVerdictLine(const std::string& file, const BalanceVerdict& verdict);
