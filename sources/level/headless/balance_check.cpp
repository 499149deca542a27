/*
 * Plays each balance player over a list of seeds in headless sessions and judges the results.
 * PlayBalanceGames runs the players in plan order, optionally cutting a player short or stopping
 * at the first one that wins most seeds. JudgeBalance groups games into rows by strategy and
 * period, with win counts, median win times and two flags. The Line functions write a result or a
 * verdict as one JSON object per line; the Table functions write fixed-width text rows for people.
 */
#include "level/headless/balance_check.h"

#include <algorithm>
#include <cstdio>

namespace tarbell {

namespace {

std::string Fixed(double value, int decimals = 2) {
    char buffer[32];
    // Rounded to the given number of decimals; for example 1.5 with 2 decimals gives "1.50".
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

BalanceGame PlayOne(const LevelDescription& description, const std::string& resourceName,
                    const FieldMetrics& metrics, const BalancePlan& plan,
                    const BalancePlayer& player, std::uint32_t seed) {
    PlayOptions options;
    options.seed = seed;
    options.seconds = plan.seconds;
    options.dt = plan.dt;
    options.strategy = player.strategy;
    options.every = player.period;
    // Each game stops when the level ends, so PlayTime is the time to the win or loss, not the
    // plan's full seconds.
    options.stopAtEnd = true;
    options.mode = plan.mode;
    PlaySession session(description, resourceName, metrics, options,
                        plan.world ? plan.world() : nullptr, plan.catalogue);
    // The session's log lines are thrown away.
    session.Run([](const std::string&) {});
    const Level& level = session.GetLevel();
    BalanceGame game{.strategy = player.strategy, .period = player.period, .seed = seed};
    game.won = level.IsWon();
    game.reason = level.EndResult().reason;
    game.seconds = level.PlayTime();
    game.clicks = level.Clicks().FinishedClicks();
    game.score = level.Score().Get();
    return game;
}

} // namespace

std::string BalancePlayerName(const BalancePlayer& player) {
    // "1.50" becomes "1.5" and "10.00" becomes "10": zeros go first, then a bare point.
    std::string period = Fixed(player.period, 2);
    // "1.50" -> "1.5", "1.00" -> "1"
    while (period.ends_with('0'))
        period.pop_back();
    if (period.ends_with('.'))
        period.pop_back();
    return std::string(PlayStrategyName(player.strategy)) + "/" + period + "s";
}

std::vector<BalanceGame> PlayBalanceGames(const LevelDescription& description,
                                          const std::string& resourceName,
                                          const FieldMetrics& metrics, const BalancePlan& plan) {
    std::vector<BalanceGame> games;
    const int seeds = static_cast<int>(plan.seeds.size());
    for (const BalancePlayer& player : plan.players) {
        int wins = 0, played = 0;
        // With 5 seeds: 3 wins after 3 games stop because 6 > 5; 0 wins after 3 games stop because
        // 2 × (0 + 2) = 4 ≤ 5.
        for (std::uint32_t seed : plan.seeds) {
            // In the quick form a player stops as soon as the seeds left
            // cannot change whether it wins most of them.
            if (plan.stopAtFirstWinner &&
                (2 * (wins + seeds - played) <= seeds || 2 * wins > seeds))
                break;
            games.push_back(PlayOne(description, resourceName, metrics, plan, player, seed));
            ++played;
            wins += games.back().won ? 1 : 0;
        }
        // Only a player that wins most seeds ends the run; one cut short because it cannot win
        // lets the next player play.
        if (plan.stopAtFirstWinner && 2 * wins > seeds)
            break;
    }
    return games;
}

BalanceVerdict JudgeBalance(const std::vector<BalanceGame>& games) {
    BalanceVerdict verdict;
    verdict.games = static_cast<int>(games.size());
    std::vector<std::vector<double>> winTimes;
    for (const BalanceGame& game : games) {
        // Rows appear in the order their first game does; winTimes grows alongside, so a row's
        // index also indexes its win times.
        auto row = std::find_if(verdict.rows.begin(), verdict.rows.end(), [&](const BalanceRow& r) {
            return r.player.strategy == game.strategy && r.player.period == game.period;
        });
        if (row == verdict.rows.end()) {
            verdict.rows.push_back(BalanceRow{.player = {game.strategy, game.period}});
            winTimes.emplace_back();
            row = verdict.rows.end() - 1;
        }
        ++row->games;
        if (!game.won)
            continue;
        ++row->wins;
        winTimes[row - verdict.rows.begin()].push_back(game.seconds);
        ++verdict.wins;
        // A negative earliestWin marks no win yet, so the first win always sets it.
        if (verdict.earliestWin < 0 || game.seconds < verdict.earliestWin)
            verdict.earliestWin = game.seconds;
    }
    bool someoneWins = false;
    for (std::size_t i = 0; i < verdict.rows.size(); ++i) {
        std::vector<double>& times = winTimes[i];
        if (!times.empty()) {
            std::sort(times.begin(), times.end());
            const std::size_t n = times.size();
            // Odd counts take the middle time; even ones average the two middle times, so 10, 20,
            // 30 and 40 give 25.
            verdict.rows[i].medianWin =
                n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        }
        // Rows without wins keep their median as it was and can still decide the flag through
        // MostWon.
        someoneWins = someoneWins || verdict.rows[i].MostWon();
    }
    verdict.almostNeverWon = !someoneWins;
    // Without wins the earliest time stays negative, so the wins check keeps that from counting as
    // too soon.
    verdict.wonTooSoon = verdict.wins > 0 && verdict.earliestWin < BalanceVerdict::kEarliestWin;
    return verdict;
}

std::string BalanceGameLine(const std::string& file, const BalanceGame& game) {
    return "{\"file\":" + JsonString(file) +
           ",\"strategy\":" + JsonString(PlayStrategyName(game.strategy)) +
           ",\"every\":" + Fixed(game.period) + ",\"seed\":" + std::to_string(game.seed) +
           ",\"won\":" + (game.won ? "true" : "false") +
           ",\"reason\":" + JsonString(LevelEndReasonName(game.reason)) +
           ",\"seconds\":" + Fixed(game.seconds) + ",\"clicks\":" + std::to_string(game.clicks) +
           ",\"score\":" + std::to_string(game.score) + "}";
}

std::string BalanceVerdictLine(const std::string& file, const BalanceVerdict& verdict) {
    return "{\"file\":" + JsonString(file) + ",\"games\":" + std::to_string(verdict.games) +
           ",\"wins\":" + std::to_string(verdict.wins) + ",\"earliestWin\":" +
           (verdict.earliestWin < 0 ? std::string("null") : Fixed(verdict.earliestWin)) +
           ",\"almostNeverWon\":" + (verdict.almostNeverWon ? "true" : "false") +
           ",\"wonTooSoon\":" + (verdict.wonTooSoon ? "true" : "false") +
           ",\"fair\":" + (verdict.Fair() ? "true" : "false") + "}";
}

namespace {

std::string Row(const std::string& level, const std::string& player, const std::string& won,
                const std::string& median, const std::string& verdict) {
    // Columns are left-aligned to fixed widths; snprintf cuts a row longer than 255 characters.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%-12s %-16s %-10s %-12s %s\n", level.c_str(),
                  player.c_str(), won.c_str(), median.c_str(), verdict.c_str());
    return buffer;
}

} // namespace

std::string BalanceTableHeader() {
    return Row("level", "player", "seeds won", "median win", "verdict");
}

std::string BalanceTableLines(const std::string& level, const BalanceVerdict& verdict) {
    // Fair wins first; otherwise too soon is reported before no winner, with the earliest win to
    // one decimal.
    std::string verdictText = verdict.Fair() ? "fair"
                              : verdict.wonTooSoon
                                  ? "UNFAIR: won after " + Fixed(verdict.earliestWin, 1) + " s"
                                  : "UNFAIR: no player wins most seeds";
    std::string out;
    // The verdict goes only on the last row, compared by address, so the level reads once under
    // its players.
    for (const BalanceRow& row : verdict.rows)
        out += Row(level, BalancePlayerName(row.player),
                   std::to_string(row.wins) + "/" + std::to_string(row.games),
                   row.medianWin < 0 ? "-" : Fixed(row.medianWin, 1) + " s",
                   &row == &verdict.rows.back() ? verdictText : "");
    // A verdict with no rows still writes one line, so every level shows in the table.
    if (verdict.rows.empty())
        out += Row(level, "-", "0/0", "-", verdictText);
    return out;
}

} // namespace tarbell
