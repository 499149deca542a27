#include "level/headless/balance_check.h"

#include <cstdio>

std::vector<BalanceGame> PlayBalanceGames(const LevelDescription& description,
                                          const std::string& resourceName, const FieldMetrics& metrics,
                                          const BalancePlan& plan) {
    std::vector<BalanceGame> games;
    for (PlayStrategy strategy : plan.strategies)
        for (double period : plan.periods)
            for (std::uint32_t seed : plan.seeds) {
                PlayOptions options;
                options.seed = seed;
                options.seconds = plan.seconds;
                options.dt = plan.dt;
                options.strategy = strategy;
                options.every = period;
                options.stopAtEnd = true;
                PlaySession session(description, resourceName, metrics, options);
                session.Run([](const std::string&) {});
                const Level& level = session.GetLevel();
                BalanceGame game{.strategy = strategy, .period = period, .seed = seed};
                game.won = level.IsWon();
                game.reason = level.EndResult().reason;
                game.seconds = level.PlayTime();
                game.clicks = level.Clicks().FinishedClicks();
                game.score = level.Score().Get();
                games.push_back(game);
            }
    return games;
}

BalanceVerdict JudgeBalance(const std::vector<BalanceGame>& games) {
    BalanceVerdict verdict;
    verdict.games = static_cast<int>(games.size());
    for (const BalanceGame& game : games) {
        if (!game.won)
            continue;
        ++verdict.wins;
        if (verdict.earliestWin < 0 || game.seconds < verdict.earliestWin)
            verdict.earliestWin = game.seconds;
    }
    verdict.almostNeverWon = verdict.wins < BalanceVerdict::kLeastWinShare * verdict.games;
    verdict.wonTooSoon = verdict.wins > 0 && verdict.earliestWin < BalanceVerdict::kEarliestWin;
    return verdict;
}

namespace {

std::string Fixed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

} // namespace

std::string BalanceGameLine(const std::string& file, const BalanceGame& game) {
    return "{\"file\":" + JsonString(file) + ",\"strategy\":" + JsonString(PlayStrategyName(game.strategy)) +
           ",\"every\":" + Fixed(game.period) + ",\"seed\":" + std::to_string(game.seed) +
           ",\"won\":" + (game.won ? "true" : "false") + ",\"reason\":" +
           JsonString(LevelEndReasonName(game.reason)) + ",\"seconds\":" + Fixed(game.seconds) +
           ",\"clicks\":" + std::to_string(game.clicks) + ",\"score\":" + std::to_string(game.score) + "}";
}

std::string BalanceVerdictLine(const std::string& file, const BalanceVerdict& verdict) {
    return "{\"file\":" + JsonString(file) + ",\"games\":" + std::to_string(verdict.games) +
           ",\"wins\":" + std::to_string(verdict.wins) + ",\"earliestWin\":" +
           (verdict.earliestWin < 0 ? std::string("null") : Fixed(verdict.earliestWin)) +
           ",\"almostNeverWon\":" + (verdict.almostNeverWon ? "true" : "false") +
           ",\"wonTooSoon\":" + (verdict.wonTooSoon ? "true" : "false") +
           ",\"fair\":" + (verdict.Fair() ? "true" : "false") + "}";
}
