// tarbell-tool balance: plays level files headless with a few simple players
// and says whether each is fair: won by them often enough, and never in its
// first seconds. Prints one JSON line per game and one verdict line per
// file; exits with 1 when a level is not fair.

#include "commands.h"

#include "level/headless/balance_check.h"

#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"

#include "kesto/resource/resource.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tarbell::tool {
namespace {

constexpr const char* kUsage = "usage: tarbell-tool balance FILE... [--root DIR] [--seeds N] [--seconds S]\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarbell-tool balance: %s\n%s", message.c_str(), kUsage);
    return 2;
}

int run(std::span<char*> args) {
    std::vector<std::string> files;
    std::string root;
    BalancePlan plan;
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
                return Fail("--seconds wants a number 1-3600, not \"" + std::string(args[i]) + "\"");
            plan.seconds = seconds;
        } else if (!a.starts_with("--")) {
            files.emplace_back(a);
        } else {
            return Fail("unexpected argument \"" + std::string(a) + "\"");
        }
    }
    if (files.empty())
        return Fail("no level file given");
    use_program_folder(root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);
    const FieldMetrics metrics = FieldMetrics::Read();
    bool fair = true;
    auto print = [](const std::string& line) {
        std::string text = line + "\n";
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    };
    bool written = true;
    for (const std::string& file : files) {
        // Errors are thrown as Gluck or GluckBadResource and reported by main().
        LevelLoader loader = LevelLoader::OpenFile(file, metrics);
        std::vector<BalanceGame> games = PlayBalanceGames(loader.Description(), file, metrics, plan);
        for (const BalanceGame& game : games)
            written = print(BalanceGameLine(file, game)) && written;
        BalanceVerdict verdict = JudgeBalance(games);
        written = print(BalanceVerdictLine(file, verdict)) && written;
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
    .usage = "FILE... [--root DIR] [--seeds N] [--seconds S]",
    .summary = "play each level file FILE (a path on disk) headless to its end (at most S seconds, "
               "default 300) by clicking the largest group, and monster groups first, every 1.5 "
               "and 3 seconds with seeds 1-N (default 3); prints a JSON line per game and a verdict "
               "per file, and exits with 1 when a level is won in fewer than 30 % of the games or "
               "once within its first 10 seconds",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
