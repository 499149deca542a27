#pragma once
// Playing a level without a window: the level runs on recording services,
// seeded, for a fixed number of equal steps, with clicks at given times.
// Everything it reports is one JSON object per line, and the same options
// give the same lines byte for byte.

#include "level/level.h"
#include "level/recording_services.h"

#include "gameplay/gameplay_random.h"

#include "game/animation/animation_player.h"

#include "kesto/lib3d/node/node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PlannedClick {
    double time = 0;   // seconds from the start
    float x = 0, y = 0; // field units
};

struct PlayOptions {
    std::uint32_t seed = 1;
    double seconds = 10.0;
    double dt = 1.0 / 60.0;
    std::vector<PlannedClick> clicks; // any order; played in time order
};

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
    PlaySession(const LevelDescription& description, const std::string& resourceName,
                const FieldMetrics& metrics, const PlayOptions& options,
                std::unique_ptr<physics::World> world = nullptr);
    ~PlaySession();

    // Runs every step, writing one line per click and a final line.
    void Run(const std::function<void(const std::string&)>& out);

    Level& GetLevel() { return *level_; }
    RecordingServices& Services() { return services_; }

    // The JSON lines, without the newline.
    std::string ClickLine(double time, const ClickOutcome& outcome, bool enabled) const;
    std::string FinalLine(double time) const;

private:
    PlayOptions options_;
    GameplayRandom random_;
    AnimationPlayer animations_;
    RecordingServices services_;
    kesto::lib3d::node::RootNode root_;
    std::unique_ptr<Level> level_;
};
