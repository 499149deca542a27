#pragma once
// The options that testers and authors give the program; a player who
// starts the game without them sees nothing of them.
//
//     --play FILE      the game screen straight away, on the level file FILE
//                      (a path on disk); every game screen of the run plays it
//     --seed N         the random generators start from N (0-4294967295)
//                      instead of the clock
//     --fixed-dt D     every frame advances the game by D seconds (0 < D <= 1)
//                      whatever the clock says
//     --record FILE    writes the pointer and key events with their frames
//     --replay FILE    feeds the events of FILE back at their frames and
//                      ignores real pointer and key input (closing the
//                      window still works)
//
// With the same level, seed and step, a replayed game is the recorded one
// (replay.h describes the file).

#include "replay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarbell {

struct TesterOptions {
    std::string play;
    std::optional<std::uint32_t> seed;
    std::optional<double> fixed_dt;
    std::string record;
    std::string replay;
    // The events of the replay file, read by LoadReplay().
    std::vector<ReplayEvent> replay_events;
};

// Takes the options above out of args (the other arguments stay, in order).
// Nullopt with the reason in *error when a value is missing or wrong, or
// when --record and --replay are both given.
std::optional<TesterOptions> TakeTesterOptions(std::vector<std::string>& args, std::string* error);

// Reads the replay file named by --replay into options.replay_events (when
// one is named). A bad file throws the GluckBadResource of ReadReplayFile.
void LoadReplay(TesterOptions& options);

} // namespace tarbell
