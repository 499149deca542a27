#include "kesto/platform/frame_pacing.h"

#include <gtest/gtest.h>

using namespace kesto::platform;

TEST(FramePacing, LimitsByState) {
    constexpr std::uint64_t f = 1'000'000'000; // nanosecond counter
    struct Case {
        PacingState state;
        std::uint64_t elapsed;
        int expected_ms;
    } cases[] = {
        {{.vsync = true, .active = true, .minimized = false}, 0, 0},        // the present paces
        {{.vsync = false, .active = true, .minimized = false}, 0, 17},      // 60 per second, rounded up
        {{.vsync = false, .active = true, .minimized = false}, 10'000'000, 7},
        {{.vsync = false, .active = true, .minimized = false}, 16'666'667, 0},
        {{.vsync = false, .active = true, .minimized = false}, 50'000'000, 0}, // a slow frame: no rest
        {{.vsync = true, .active = false, .minimized = false}, 0, 17},      // inactive
        {{.vsync = true, .active = false, .minimized = true}, 0, 100},      // minimised: 10 per second
        {{.vsync = false, .active = true, .minimized = true}, 30'000'000, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "vsync " << c.state.vsync << " active " << c.state.active
                                        << " minimised " << c.state.minimized << " elapsed " << c.elapsed);
        EXPECT_EQ(pacing_sleep_ms(5, 5 + c.elapsed, f, c.state), c.expected_ms);
    }
}

TEST(FramePacing, RestedFramesNeverExceedTheLimit) {
    // Frames that take no time at all, each followed by its rest: 60 frames
    // need at least a second.
    constexpr std::uint64_t f = 1'000'000;
    std::uint64_t now = 0;
    for (int i = 0; i < 60; ++i) {
        const std::uint64_t start = now;
        now += std::uint64_t(pacing_sleep_ms(start, now, f, {})) * 1000;
    }
    EXPECT_GE(now, f);
    EXPECT_EQ(pacing_sleep_ms(10, 5, f, {}), 0); // a clock that went back
    EXPECT_EQ(pacing_sleep_ms(0, 0, 0, {}), 0);
}
