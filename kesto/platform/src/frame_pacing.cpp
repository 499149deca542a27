/*
 * Works out the shortest frame length the pacing state allows, and how many milliseconds to sleep
 * to reach it.
 */
#include "kesto/platform/frame_pacing.h"

namespace kesto::platform {

// A minimized window is held to 10 frames a second, and no vsync or an inactive window to 60;
// otherwise there is no minimum. Rounding up, 1000 ticks/s at 60 gives 17 ticks.
std::uint64_t min_frame_ticks(std::uint64_t frequency, PacingState state) {
    if (state.minimized)
        return (frequency + 9) / 10;
    if (!state.vsync || !state.active)
        return (frequency + 59) / 60;
    return 0;
}

int pacing_sleep_ms(std::uint64_t frame_start, std::uint64_t now, std::uint64_t frequency,
                    PacingState state) {
    const std::uint64_t period = min_frame_ticks(frequency, state);
    if (frequency == 0 || now < frame_start)
        return 0;
    const std::uint64_t elapsed = now - frame_start;
    if (elapsed >= period)
        return 0;
    const std::uint64_t left = period - elapsed;
    // Rounds up to whole milliseconds: 3 ticks left at 2000 ticks/s gives 2.
    return int((left * 1000 + frequency - 1) / frequency);
}

} // namespace kesto::platform
