#pragma once
// How long the frame loop rests after a frame.
//
// A present that waits for the display's refresh paces the loop by itself.
// Without it, and whenever the window is inactive, the loop rests so that it
// runs at most 60 frames a second; while minimised at most 10. Otherwise a
// menu would keep a whole core busy drawing frames nobody sees.

#include <cstdint>

namespace kesto::platform {

struct PacingState {
    bool vsync = false;     // the present waits for the refresh
    bool active = true;     // the window has the focus
    bool minimized = false;
};

// Shortest time between two frame starts, in counter ticks (0: no limit).
std::uint64_t min_frame_ticks(std::uint64_t frequency, PacingState state);

// Milliseconds to sleep when the frame started at frame_start and it is now
// now: enough to reach the shortest frame time, rounded up so the rate never
// exceeds the limit.
int pacing_sleep_ms(std::uint64_t frame_start, std::uint64_t now, std::uint64_t frequency,
                    PacingState state);

} // namespace kesto::platform
