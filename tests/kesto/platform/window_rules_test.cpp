#include "kesto/platform/window_rules.h"

#include <gtest/gtest.h>

using namespace kesto;
using namespace kesto::platform;

TEST(FitClientSize, KnownCases) {
    struct Case {
        Vector2i wanted, desktop, expected;
    } cases[] = {
        {{1366, 768}, {1280, 1024}, {1180, 663}}, // too wide: width fit, height then fits
        {{1024, 768}, {1920, 1080}, {1024, 768}}, // fits as it is
        {{1024, 768}, {1024, 768}, {1024, 768}},  // exactly the desktop
        {{1024, 768}, {1280, 720}, {826, 620}},   // too tall: height fit keeps the aspect
        {{2000, 1000}, {1280, 560}, {920, 460}},  // too wide and, after that, still too tall
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted.x << "x" << c.wanted.y << " on " << c.desktop.x
                                        << "x" << c.desktop.y);
        const Vector2i got = fit_client_size(c.wanted, c.desktop);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
}

TEST(CentrePosition, UsesIntegerHalves) {
    const Vector2i p = centre_position({1181, 663}, {1280, 1024});
    EXPECT_EQ(p.x, 640 - 590);
    EXPECT_EQ(p.y, 512 - 331);
}

TEST(IsWideScreen, AspectNearestWinsAndTheMidpointIsWide) {
    EXPECT_TRUE(is_wide_screen({1920, 1080}));
    EXPECT_FALSE(is_wide_screen({1024, 768}));
    EXPECT_FALSE(is_wide_screen({1280, 1024}));
    // 14:9 = 1.5556 lies halfway between 4:3 and 16:9.
    EXPECT_TRUE(is_wide_screen({1400, 900}));
    EXPECT_FALSE(is_wide_screen({1399, 900}));
    EXPECT_TRUE(is_wide_screen({1401, 900}));
}

TEST(Letterbox, ScalesToFitAndCentres) {
    // 16:9 design on a 5:4 desktop: bars above and below.
    auto box = letterbox({1366, 768}, {1280, 1024});
    EXPECT_EQ(box.size.x, 1280);
    EXPECT_EQ(box.size.y, 720);
    EXPECT_EQ(box.offset.x, 0);
    EXPECT_EQ(box.offset.y, 152);
    // 4:3 design on 16:9: bars left and right.
    box = letterbox({1024, 768}, {1920, 1080});
    EXPECT_EQ(box.size.x, 1440);
    EXPECT_EQ(box.size.y, 1080);
    EXPECT_EQ(box.offset.x, 240);
    EXPECT_EQ(box.offset.y, 0);
    // Same size: no bars.
    box = letterbox({800, 600}, {800, 600});
    EXPECT_EQ(box.offset.x, 0);
    EXPECT_EQ(box.size.x, 800);
}

TEST(MapToDesign, InvertsTheScalingExactly) {
    // Twice the size: two screen pixels per design pixel.
    const Vector2i design{640, 360};
    const auto box = letterbox(design, {1280, 1024}); // 1280 x 720 at y 152
    struct Case {
        Vector2i screen, expected;
    } cases[] = {
        {{0, 152}, {0, 0}},       {{1, 153}, {0, 0}},        {{2, 154}, {1, 1}},
        {{1279, 871}, {639, 359}}, {{640, 512}, {320, 180}},
        {{10, 151}, {5, -1}}, // on the upper bar: outside the picture
        {{10, 872}, {5, 360}}, // on the lower bar
        {{10, 0}, {5, -76}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
        const Vector2i got = map_to_design(box, design, c.screen);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
    // Identity when nothing is scaled.
    const auto same = letterbox({800, 600}, {800, 600});
    for (int x : {0, 1, 399, 799}) {
        EXPECT_EQ(map_to_design(same, {800, 600}, {x, x / 2}).x, x);
        EXPECT_EQ(map_to_design(same, {800, 600}, {x, x / 2}).y, x / 2);
    }
}
