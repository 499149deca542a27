// tarbell-tool balance: plays levels headless with a few simple players and
// says whether each is fair: won by some player for most seeds, and never in
// its first seconds. Prints a table (level, player, seeds won, median time
// to win) or, with --json, one JSON line per game and a verdict per level;
// exits with 1 when a level is not fair.
//
// With --catalogue it takes its levels from "data/levels/levels.list"
// instead: it first checks that every entry loads and that its Type matches
// the file (the level map draws the Type), then plays the Standard levels,
// or with --zen runs every Zen level for a minute and fails one that ends
// sooner.

#include "commands.h"
#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"
#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "level/headless/balance_check.h"
#include "meta/level_manager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarbell::tool {
namespace {

constexpr const char* kUsage =
    "usage: tarbell-tool balance (FILE... | --catalogue [--zen] [--shard K/N]) "
    "[--root DIR] [--seeds N] [--seconds S] [--all] [--json]\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarbell-tool balance: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool Print(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

// What is wrong with one catalogue entry, or "" when nothing is.
std::string CatalogueProblem(const LevelProfile& entry, const LevelDescription& level) {
    const LevelParameters& p = level.parameters;
    const bool water = *p.waterLevel > 0;
    const std::string& type = entry.type;
    if (type != "day" && type != "water" && type != "night" && type != "underwater")
        return "Type \"" + type + "\" is none of day, water, night, underwater";
    if ((type == "night") != (p.backgroundType == BackgroundType::Night))
        return "Type \"" + type + "\" does not match the file's backgroundType";
    if ((type == "underwater") != (p.backgroundType == BackgroundType::Underwater))
        return "Type \"" + type + "\" does not match the file's backgroundType";
    if (type == "water" && !water)
        return "Type \"water\" but the file has no water";
    if (type == "day" && water)
        return "Type \"day\" but the file has water (use \"water\")";
    if (p.maxShapeCount > 0 && level.cannons.empty())
        return "shapes to launch but no cannon";
    if (!entry.IsZen() && (p.starCountGoal <= 0 || p.levelEnergy <= 0))
        return "a Standard level needs a monster goal and mana";
    return "";
}

// Loads every entry of the catalogue; returns false (after naming each
// problem on stderr) when one is missing or does not fit its entry.
bool CheckCatalogue(const LevelManager& catalogue, const FieldMetrics& metrics) {
    bool good = true;
    int expected = 1;
    for (const LevelProfile* entry : catalogue.LevelsOf(GameMode::Standard)) {
        if (entry->number != expected) {
            std::fprintf(
                stderr, "tarbell-tool balance: %s: Standard level %d where %d was expected\n",
                std::string(LevelManager::kCatalogueFile).c_str(), entry->number, expected);
            good = false;
        }
        expected = entry->number + 1;
    }
    for (const LevelProfile& entry : catalogue.Levels()) {
        const std::string path = LevelLoader::LevelPath(entry.fileName);
        LevelLoader loader = LevelLoader::Open(path, metrics); // throws naming the file
        std::string problem = CatalogueProblem(entry, loader.Description());
        if (!problem.empty()) {
            std::fprintf(stderr, "tarbell-tool balance: %s (%s %d): %s\n", path.c_str(),
                         std::string(GameModeName(entry.mode)).c_str(), entry.number,
                         problem.c_str());
            good = false;
        }
    }
    return good;
}

struct Shard {
    unsigned index = 1, count = 1; // the index-th of count, from 1
};

bool ParseShard(std::string_view text, Shard& shard) {
    const std::size_t slash = text.find('/');
    return slash != std::string_view::npos && parse_number(text.substr(0, slash), shard.index) &&
           parse_number(text.substr(slash + 1), shard.count) && shard.count >= 1 &&
           shard.index >= 1 && shard.index <= shard.count;
}

// A Zen level has no goal: it must simply run. A minute of clicking the
// largest group every second, as a player passing the time would, must
// neither fail nor end the level. written is cleared when stdout fails.
bool RunZen(const LevelProfile& entry, const LevelManager& catalogue, const FieldMetrics& metrics,
            bool& written) {
    const std::string path = LevelLoader::LevelPath(entry.fileName);
    LevelLoader loader = LevelLoader::Open(path, metrics);
    PlayOptions options;
    options.seconds = 60;
    options.strategy = PlayStrategy::Largest;
    options.every = 1.0;
    options.mode = GameMode::Zen;
    options.stopAtEnd = true;
    PlaySession session(loader.Description(), path, metrics, options, nullptr, catalogue);
    session.Run([](const std::string&) {});
    const Level& level = session.GetLevel();
    const bool ended = level.IsEnded();
    const std::string verdict =
        ended ? "ENDED EARLY: " + std::string(LevelEndReasonName(level.EndResult().reason))
              : "ran a minute";
    char line[256];
    std::snprintf(line, sizeof line, "%-12s %-8d %-8.1f %-8d %s\n", entry.fileName.c_str(),
                  entry.number, static_cast<double>(level.PlayTime()), level.Score().Get(),
                  verdict.c_str());
    written = Print(line) && written;
    return !ended;
}

int run(std::span<char*> args) {
    std::vector<std::string> files;
    std::string root;
    BalancePlan plan;
    plan.stopAtFirstWinner = true;
    bool fromCatalogue = false, zen = false, json = false;
    Shard shard;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        bool has_value = i + 1 < args.size();
        if (a == "--root" && has_value) {
            root = args[++i];
        } else if (a == "--seeds" && has_value) {
            unsigned count = 0;
            if (!parse_number(args[++i], count) || count < 1 || count > 100)
                return Fail("--seeds wants a number 1-100, not \"" + std::string(args[i]) + "\"");
            plan.seeds.clear();
            for (unsigned seed = 1; seed <= count; ++seed)
                plan.seeds.push_back(seed);
        } else if (a == "--seconds" && has_value) {
            unsigned seconds = 0;
            if (!parse_number(args[++i], seconds) || seconds < 1 || seconds > 3600)
                return Fail("--seconds wants a number 1-3600, not \"" + std::string(args[i]) +
                            "\"");
            plan.seconds = seconds;
        } else if (a == "--shard" && has_value) {
            if (!ParseShard(args[++i], shard))
                return Fail("--shard wants K/N with 1 <= K <= N, not \"" + std::string(args[i]) +
                            "\"");
        } else if (a == "--catalogue") {
            fromCatalogue = true;
        } else if (a == "--zen") {
            zen = true;
        } else if (a == "--all") {
            plan.stopAtFirstWinner = false;
        } else if (a == "--json") {
            json = true;
        } else if (!a.starts_with("--")) {
            files.emplace_back(a);
        } else {
            return Fail("unexpected argument \"" + std::string(a) + "\"");
        }
    }
    if (files.empty() && !fromCatalogue)
        return Fail("no level file given");
    if (!files.empty() && fromCatalogue)
        return Fail("level files and --catalogue exclude each other");
    if (zen && !fromCatalogue)
        return Fail("--zen needs --catalogue");
    use_program_folder(root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);
    const FieldMetrics metrics = FieldMetrics::Read();

    // Errors are thrown as Gluck or GluckBadResource and reported by main().
    std::vector<std::string> resources; // what to load: paths on disk, or catalogue resources
    std::vector<std::string> names;     // what the table calls them
    if (fromCatalogue) {
        plan.catalogue = LevelManager::Load();
        if (!CheckCatalogue(*plan.catalogue, metrics))
            return 1;
        int index = 0;
        for (const LevelProfile* entry :
             plan.catalogue->LevelsOf(zen ? GameMode::Zen : GameMode::Standard)) {
            if (static_cast<unsigned>(index++) % shard.count != shard.index - 1)
                continue;
            resources.push_back(LevelLoader::LevelPath(entry->fileName));
            names.push_back(entry->fileName);
        }
    } else {
        resources = files;
        names = files;
        // A file the catalogue lists by name plays as its entry (its Type
        // steers fish); a level not listed yet, or no catalogue, plays
        // without one.
        try {
            plan.catalogue = LevelManager::Load();
        } catch (const kesto::Gluck&) {
            plan.catalogue.reset();
        }
    }

    bool written = true;
    if (zen) {
        bool ran = true;
        written = Print("level        number   seconds  score    verdict\n");
        for (const std::string& name : names)
            for (const LevelProfile* entry : plan.catalogue->LevelsOf(GameMode::Zen))
                if (entry->fileName == name) {
                    ran = RunZen(*entry, *plan.catalogue, metrics, written) && ran;
                    break;
                }
        if (!written)
            std::fprintf(stderr, "tarbell-tool balance: cannot write to standard output\n");
        return written && ran ? 0 : 1;
    }

    bool fair = true;
    if (!json)
        written = Print(BalanceTableHeader());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        LevelLoader loader = fromCatalogue ? LevelLoader::Open(resources[i], metrics)
                                           : LevelLoader::OpenFile(resources[i], metrics);
        std::vector<BalanceGame> games =
            PlayBalanceGames(loader.Description(), resources[i], metrics, plan);
        BalanceVerdict verdict = JudgeBalance(games);
        if (json) {
            for (const BalanceGame& game : games)
                written = Print(BalanceGameLine(names[i], game) + "\n") && written;
            written = Print(BalanceVerdictLine(names[i], verdict) + "\n") && written;
        } else {
            written = Print(BalanceTableLines(names[i], verdict)) && written;
        }
        fair = fair && verdict.Fair();
    }
    if (!written) {
        std::fprintf(stderr, "tarbell-tool balance: cannot write to standard output\n");
        return 1;
    }
    return fair ? 0 : 1;
}

const Registration registration({
    .name = "balance",
    .usage = "(FILE... | --catalogue [--zen] [--shard K/N]) [--root DIR] [--seeds N] [--seconds S] "
             "[--all] "
             "[--json]",
    .summary =
        "play each level file FILE (a path on disk), or every Standard level of the catalogue, "
        "headless to its end (at most S seconds, default 300) with simple players (monster "
        "groups first every 1.5 s, the largest group, the smallest group every second; by "
        "default each only until its verdict is known and the first that wins most seeds ends "
        "the check, --all plays every game) and seeds "
        "1-N (default 3); prints a table of level, player, seeds won and median time to win "
        "(--json: a JSON line per game and a verdict per level), and exits with 1 when no "
        "player wins most seeds or a level is won within its first 10 seconds. --catalogue "
        "first checks that every listed level loads and fits its Type; --zen runs every Zen "
        "level for a minute instead, clicking the largest group every second, and fails one "
        "that ends sooner; --shard K/N takes every N-th level from the K-th",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
