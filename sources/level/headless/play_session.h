#pragma once
// Playing a level without a window: the level runs on recording services,
// seeded, for a fixed number of equal steps, with clicks at given times.
// Everything it reports is one JSON object per line, and the same options
// give the same lines byte for byte.

#include "level/level.h"
#include "level/headless/recording_services.h"

#include "meta/level_manager.h"

#include "gameplay/gameplay_random.h"

#include "game/animation/animation_player.h"

#include "kesto/lib3d/node/node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarbell {

struct PlannedClick {
    double time = 0;   // seconds from the start
    float x = 0, y = 0; // field units
};

// A simple player that clicks by itself every so often: the largest group
// on the field, or the smallest one that can be clicked and holds no
// monster, or (Monsters) the largest group that holds a monster and, when
// none does, the largest group (ties: the first in creation order).
enum class PlayStrategy { None, Largest, Smallest, Monsters };
std::optional<PlayStrategy> PlayStrategyFromName(std::string_view name);
std::string_view PlayStrategyName(PlayStrategy strategy); // "none" for None

struct PlayOptions {
    std::uint32_t seed = 1;
    double seconds = 10.0;
    double dt = 1.0 / 60.0;
    std::vector<PlannedClick> clicks; // any order; played in time order
    PlayStrategy strategy = PlayStrategy::None;
    double every = 1.0; // seconds between the strategy's clicks, the first after one period
    LevelMode mode = LevelMode::Standard; // the series the level is looked up in
    bool stopAtEnd = false; // end the run at the first step after the level ended
    // Where the level's achievement events go; null: the recording stand-in.
    LevelAchievements* achievements = nullptr;
};

// What one click did, as the player sees it.
struct ClickReport {
    int points = 0;
    int combo = 1;
    float mana = 0;          // after the click
    int monstersCreated = 0;
    int monstersRemoved = 0;
    int monstersCollected = 0;
    int bottles = 0;
    int lightnings = 0;
    int fish = 0;            // fish that came with the click
};

// text as a JSON string, quoted and escaped.
std::string JsonString(std::string_view text);

// Parses "T:X,Y" (numbers in the C locale's notation); nothing when the
// text is not of that form.
std::optional<PlannedClick> ParsePlannedClick(std::string_view text);

// A hash of the level's state: every shape (kind, colour, position and
// velocity bits, life), every link, the flags and the random generator.
std::uint64_t LevelStateHash(const Level& level);

class PlaySession {
public:
    // Builds the level from a description. world null loads
    // "data/main.world" through the resource manager.
    // catalogue: the player's progress, where the level is looked up by
    // its file name (the resource name's last part without ".xml") in the
    // options' series; without it, or when the level is not listed,
    // nothing is recorded.
    PlaySession(const LevelDescription& description, const std::string& resourceName,
                const FieldMetrics& metrics, const PlayOptions& options,
                std::unique_ptr<physics::World> world = nullptr,
                std::optional<LevelManager> catalogue = std::nullopt);
    ~PlaySession();

    // Runs every step, writing one line per click and a final line.
    void Run(const std::function<void(const std::string&)>& out);

    Level& GetLevel() { return *level_; }
    RecordingServices& Services() { return services_; }

    // The JSON lines, without the newline. report is null for a click that
    // filed nothing (yet).
    std::string ClickLine(double time, const ClickOutcome& outcome, bool enabled,
                          const ClickReport* report = nullptr) const;
    // A click filed after its own line (a lightning wave that has ended).
    std::string FinishedLine(double time, const ClickReport& report) const;
    std::string FinalLine(double time) const;

    // The shape the strategy clicks now, or null.
    Shape* ChooseTarget(PlayStrategy strategy) const;
    // Whether the catalogue holds the level being played.
    bool InCatalogue() const { return catalogueEntry_ != nullptr; }
    // Every click made so far (planned or the strategy's), in order: its
    // time and the field position released at.
    const std::vector<PlannedClick>& ClicksMade() const { return clicksMade_; }

private:
    struct Before {
        int score = 0, filed = 0, collected = 0, fish = 0;
    };
    Before Snapshot() const;
    ClickReport Report(const Before& before) const;
    void Click(double now, kesto::Vector2f at, const std::function<void(const std::string&)>& out);

    PlayOptions options_;
    std::optional<LevelManager> catalogue_;
    const LevelProfile* catalogueEntry_ = nullptr;
    std::optional<Before> pending_; // a click whose record is not filed yet
    GameplayRandom random_;
    game::AnimationPlayer animations_;
    RecordingServices services_;
    kesto::lib3d::node::RootNode root_;
    std::unique_ptr<Level> level_;
    std::vector<PlannedClick> clicksMade_;
};

} // namespace tarbell
