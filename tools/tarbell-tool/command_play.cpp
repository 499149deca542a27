// tarbell-tool play: runs a level without a window, seeded, for a fixed
// number of equal steps, releasing the left button at given field positions
// and times, or letting a simple strategy click. Prints one JSON line per
// click (with what it scored) and a final JSON line (with how the level
// ended and what the catalogue recorded, on fresh progress); the same
// arguments print the same bytes.
//
// With --replay-out FILE the clicks made are also written as a replay of
// window pointer events (replay.h): the same level played by the program
// with "--play FILE --seed N --fixed-dt D --replay" then gets the same
// clicks at the same steps, on a screen of the design size given by
// --screen (default 1024x768, the game's 4:3 definition).

#include "commands.h"

#include "level/field_pointer.h"
#include "level/headless/play_session.h"
#include "replay.h"

#include "achievements/achievement_collection.h"
#include "achievements/level_achievements_adapter.h"

#include "meta/level_manager.h"

#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"

#include "kesto/resource/resource.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarbell::tool {
namespace {

constexpr const char* kUsage =
    "usage: tarbell-tool play FILE [--root DIR] [--seed N] [--seconds S] [--dt D] "
    "[--click T:X,Y]... [--strategy largest|smallest|monsters] [--every S] [--zen] "
    "[--stop-at-end] [--replay-out FILE [--screen WxH]]\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "tarbell-tool play: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool ParseDouble(const char* text, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text, &end);
    return *text && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool ParseSeed(const char* text, std::uint32_t& out) {
    char* end = nullptr;
    errno = 0;
    if (*text == '-' || *text == '\0')
        return false;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || value > 0xffffffffull)
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseScreen(const char* text, kesto::Vector2i& out) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    out = {w, h};
    return true;
}

// The clicks as the program's mouse would make them: the pointer moves to
// the design-screen pixel over the field position and the button goes down
// in the frame before the step the click came before, and up in that
// step's frame (frame k + 1 hands input to the level before its step k).
void WriteReplay(const std::string& path, const std::vector<PlannedClick>& clicks, double dt,
                 const FieldMetrics& metrics, kesto::Vector2i screen) {
    ReplayWriter writer(path);
    // The pointer rests in the middle of the screen until the first click.
    writer.Write({.frame = 1, .kind = ReplayKind::Move, .a = screen.x / 2, .b = screen.y / 2});
    // The field's offset is given within the 1024-wide layout, which a wider
    // screen centres (as the game screen does).
    const float offset = EffectiveOffsetX(metrics, float(screen.x)) +
                         std::max(0.0f, (float(screen.x) - 1024.0f) * 0.5f);
    for (const PlannedClick& click : clicks) {
        const long frame = std::lround(click.time / dt) + 1;
        const int x = int(std::lround(click.x + offset));
        const int y = int(std::lround(float(screen.y) - click.y));
        writer.Write({.frame = std::max(1L, frame - 1), .kind = ReplayKind::Move, .a = x, .b = y});
        writer.Write({.frame = std::max(1L, frame - 1), .kind = ReplayKind::Press, .a = 0});
        writer.Write({.frame = frame, .kind = ReplayKind::Release, .a = 0});
    }
    writer.Flush();
}

int run(std::span<char*> args) {
    std::string file;
    std::string root;
    std::string replay_out;
    kesto::Vector2i screen{1024, 768};
    PlayOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        bool has_value = i + 1 < args.size();
        if (a == "--root" && has_value) {
            root = args[++i];
        } else if (a == "--seed" && has_value) {
            if (!ParseSeed(args[++i], options.seed))
                return Fail("--seed wants an integer 0-4294967295, not \"" + std::string(args[i]) + "\"");
        } else if (a == "--seconds" && has_value) {
            if (!ParseDouble(args[++i], options.seconds) || options.seconds < 0)
                return Fail("--seconds wants a number >= 0, not \"" + std::string(args[i]) + "\"");
        } else if (a == "--dt" && has_value) {
            if (!ParseDouble(args[++i], options.dt) || options.dt <= 0 || options.dt > 1)
                return Fail("--dt wants a number above 0 and at most 1, not \"" + std::string(args[i]) + "\"");
        } else if (a == "--click" && has_value) {
            std::optional<PlannedClick> click = ParsePlannedClick(args[++i]);
            if (!click)
                return Fail("--click wants T:X,Y (seconds, field units), not \"" + std::string(args[i]) + "\"");
            options.clicks.push_back(*click);
        } else if (a == "--strategy" && has_value) {
            std::optional<PlayStrategy> strategy = PlayStrategyFromName(args[++i]);
            if (!strategy)
                return Fail("--strategy wants largest, smallest or monsters, not \"" + std::string(args[i]) + "\"");
            options.strategy = *strategy;
        } else if (a == "--every" && has_value) {
            if (!ParseDouble(args[++i], options.every) || options.every <= 0)
                return Fail("--every wants a number above 0, not \"" + std::string(args[i]) + "\"");
        } else if (a == "--stop-at-end") {
            options.stopAtEnd = true;
        } else if (a == "--replay-out" && has_value) {
            replay_out = args[++i];
        } else if (a == "--screen" && has_value) {
            if (!ParseScreen(args[++i], screen))
                return Fail("--screen wants WIDTHxHEIGHT, as in 1024x768, not \"" + std::string(args[i]) + "\"");
        } else if (a == "--zen") {
            options.mode = LevelMode::Zen;
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            return Fail("unexpected argument \"" + std::string(a) + "\"");
        }
    }
    if (file.empty())
        return Fail("no level file given");
    use_program_folder(root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);
    // Errors are thrown as Gluck or GluckBadResource and reported by main().
    FieldMetrics metrics = FieldMetrics::Read();
    LevelLoader loader = LevelLoader::OpenFile(file, metrics);
    // The achievements of a fresh profile watch the run; the final line
    // names the ones unlocked, in order. No sound plays here.
    std::unique_ptr<AchievementCollection> achievements = AchievementCollection::Load();
    AchievementCollection::SetSoundHook(nullptr);
    std::vector<std::string> unlocked;
    achievements->SetUnlockObserver(
        [&](const AchievementBase& rule) { unlocked.push_back(rule.name); });
    AchievementsAdapter adapter(*achievements);
    options.achievements = &adapter;
    PlaySession session(loader.Description(), loader.ResourceName(), metrics, options, nullptr,
                        LevelManager::Load());
    bool ok = true;
    auto write = [&](const std::string& line) {
        std::string text = line + "\n";
        ok = ok && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    };
    // Each line goes out when the next arrives; the last is the final line.
    std::optional<std::string> held;
    session.Run([&](const std::string& line) {
        if (held)
            write(*held);
        held = line;
    });
    if (held && held->ends_with("}")) {
        std::string names;
        for (const std::string& name : unlocked)
            names += (names.empty() ? "" : ",") + JsonString(name);
        held->insert(held->size() - 1, ",\"achievements\":[" + names + "]");
    }
    if (held)
        write(*held);
    if (!ok || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tarbell-tool play: cannot write to standard output\n");
        return 1;
    }
    if (!replay_out.empty())
        WriteReplay(replay_out, session.ClicksMade(), options.dt, metrics, screen);
    return 0;
}

const Registration registration({
    .name = "play",
    .usage = "FILE [--root DIR] [--seed N] [--seconds S] [--dt D] [--click T:X,Y]... "
             "[--strategy largest|smallest|monsters] [--every S] [--zen] [--stop-at-end] [--replay-out FILE [--screen WxH]]",
    .summary = "run the level file FILE (a path on disk) without a window for S seconds (default 10) of steps of D "
               "(default 1/60), seeded with N (default 1), releasing the left button at field "
               "position X,Y at time T, or clicking the largest or smallest group (or monster groups first) every S seconds "
               "(default 1); prints a JSON line per click and a final JSON line with the end and "
               "what the catalogue recorded (Standard series, or Zen with --zen) and the "
               "achievements a fresh profile unlocked, in order; --stop-at-end ends the run at the step after the level ended; --replay-out writes the clicks as "
               "a replay of pointer events for tarbell --play FILE --seed N --fixed-dt D --replay",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
