// Painting spans: the three blend modes, alpha-scaled coverage and the two
// pixel formats.

#include "truetext_fixture.h"

using namespace truetext_test;

namespace {

// Channels are ints so the expectations can be written as plain integer arithmetic.
struct Pixel {
    int a, r, g, b;
    bool operator==(const Pixel&) const = default;
};

// BlendPixel changes the four channels through its arguments. Because p is taken by value, the
// returned copy carries the result.
Pixel Blend(int mode, Colour colour, int v, Pixel p) {
    BlendPixel(mode, colour, v, p.a, p.r, p.g, p.b);
    return p;
}

// Painter takes its span list as a shared pointer to an immutable vector.
std::shared_ptr<const std::vector<Span>> Spans(std::vector<Span> spans) {
    return std::make_shared<const std::vector<Span>>(std::move(spans));
}

} // namespace

TEST(Paint, OverMixesByCoverageWithTruncatingDivisions) {
    const Colour c{255, 200, 100, 50};
    // R' = ((255 - c) R A / 255 + Rc c) / 255; A' = A + c - A c / 255.
    const Pixel p = Blend(MODE_OVER, c, 128, {200, 10, 20, 30});
    // Worked: (127 × 10 × 200 / 255 + 200 × 128) / 255 = (996 + 25600) / 255 = 104, with every
    // division truncating.
    EXPECT_EQ(p.r, ((255 - 128) * 10 * 200 / 255 + 200 * 128) / 255);
    EXPECT_EQ(p.g, ((255 - 128) * 20 * 200 / 255 + 100 * 128) / 255);
    EXPECT_EQ(p.b, ((255 - 128) * 30 * 200 / 255 + 50 * 128) / 255);
    // 200 + 128 - 25600 / 255 = 328 - 100 = 228.
    EXPECT_EQ(p.a, 200 + 128 - 200 * 128 / 255);
    // Full coverage over an opaque pixel gives the colour.
    EXPECT_EQ(Blend(MODE_OVER, c, 255, {255, 1, 2, 3}), (Pixel{255, 200, 100, 50}));
}

// Alpha stays 120 because coverage 90 is smaller. Each colour channel is the larger of pixel and
// colour, and coverage does not scale it.
TEST(Paint, MaxKeepsTheLargerOfEachChannel) {
    EXPECT_EQ(Blend(MODE_MAX, {255, 100, 50, 200}, 90, {120, 150, 10, 10}),
              (Pixel{120, 150, 50, 200}));
}

TEST(Paint, ReplaceWritesColourAndCoverage) {
    // Alpha becomes the coverage, 77, and the channels take the colour's values regardless of what
    // the pixel held.
    EXPECT_EQ(Blend(MODE_REPLACE, {255, 1, 2, 3}, 77, {255, 90, 90, 90}), (Pixel{77, 1, 2, 3}));
}

// In the first check, 128 / 255 × 200 = 100.39, which truncates to 100.
TEST(Paint, TheColoursAlphaScalesTheCoverage) {
    // c = Ac / 255 x v, truncated.
    EXPECT_EQ(Blend(MODE_REPLACE, {128, 1, 2, 3}, 200, {0, 0, 0, 0}).a,
              int(128.0f / 255.0f * 200.0f));
    // A colour alpha of 0 scales the coverage to 0, and the pixel keeps its values instead of
    // getting alpha 0.
    EXPECT_EQ(Blend(MODE_REPLACE, {0, 1, 2, 3}, 200, {9, 9, 9, 9}), (Pixel{9, 9, 9, 9}));
}

TEST(Paint, AnUnknownModeLeavesThePixel) {
    EXPECT_EQ(Blend(7, {255, 1, 2, 3}, 200, {9, 8, 7, 6}), (Pixel{9, 8, 7, 6}));
}

TEST(Paint, FormatZeroIsBgraAndFormatOneArgbInMemory) {
    // A Target is {bytes, format, stride in bytes, width, height}, and a span is {x, y, length,
    // coverage}. Here it is one pixel at the origin with coverage 200.
    std::uint8_t pixels[2][4] = {};
    Painter painter(MODE_REPLACE, {255, 10, 20, 30}, Spans({{0, 0, 1, 200}}));
    painter.Paint({pixels[0], 0, 4, 1, 1});
    painter.Paint({pixels[1], 1, 4, 1, 1});
    // Format 0 stores B, G, R, A: 30, 20, 10, 200.
    EXPECT_EQ(std::vector<int>(pixels[0], pixels[0] + 4), (std::vector<int>{30, 20, 10, 200}));
    EXPECT_EQ(std::vector<int>(pixels[1], pixels[1] + 4), (std::vector<int>{200, 10, 20, 30}));
}

TEST(Paint, AnotherFormatIsRefused) {
    std::uint8_t pixel[4] = {};
    Painter painter(MODE_REPLACE, {255, 1, 1, 1}, Spans({{0, 0, 1, 255}}));
    try {
        // Format 2 must throw Error; reaching FAIL means it returned.
        painter.Paint({pixel, 2, 4, 1, 1});
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot get bytes per pixel for unsupported pixel format");
    }
}

TEST(Paint, SpansAreMovedByTheOffsetAndClippedToTheTarget) {
    std::vector<std::uint8_t> bytes(4 * 4 * 3, 0);
    Painter painter(MODE_REPLACE, {255, 255, 255, 255}, Spans({{-2, 0, 4, 255}, {2, 5, 9, 255}}), 0,
                    0);
    // Every span is shifted by (1, 1) before painting.
    painter.Move(1, 1);
    // Stride 16 is 4 pixels × 4 bytes. White at full coverage writes 255 into all four bytes of a
    // painted pixel, so three pixels give 12. The second span, moved to row 6, lies outside the
    // target and paints nothing.
    painter.Paint({bytes.data(), 0, 16, 4, 3});
    // The first span covers x -1..2 on row 1: columns 0 and 1 and 2 are set.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(bytes[(1 * 4 + x) * 4 + 3], x <= 2 ? 255 : 0) << x;
    // The second lies below the target.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 255), 3 * 4);
}

TEST(Paint, SpanBoundsAreInclusive) {
    // An empty list gives all-zero bounds.
    EXPECT_EQ(SpanBounds({}), (Bounds{0, 0, 0, 0}));
    // Right is 3 + 5 - 1 = 7 from the first span; left -1 and bottom 7 come from the second, and
    // coverage plays no part.
    EXPECT_EQ(SpanBounds({{3, 4, 5, 1}, {-1, 7, 1, 9}}), (Bounds{-1, 4, 7, 7}));
}
