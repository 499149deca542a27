/*
 * Checks the pure geometry helpers behind the 2D scene nodes. They cover the image origin from its
 * alignment, the two-sided rectangle and its texture coordinates, transparency clamping, sprite
 * quads under world matrices, tiling, fragments, atlas frames, gradient corner colours and the
 * ribbon strip. Each test calls one helper with small numbers and compares the result with values
 * worked out by hand. winding checks triangle orientation in the xy plane wherever a transform
 * could flip it.
 */
#include "kesto/lib3d/scene/geometry.h"

#include <gtest/gtest.h>

using namespace kesto;
using namespace kesto::lib3d::node;

namespace {

// Positions get a 1e-5 tolerance because they reach a hundred or more units after a world
// transform; the 2D overload, used for uvs near 0..1, uses the tighter 1e-6.
void expect_near(Vector3f a, Vector3f b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
void expect_near(Vector2f a, Vector2f b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
}
// Twice the signed area of a triangle in the xy plane.
float winding(Vector3f a, Vector3f b, Vector3f c) {
    // This is the z of the cross product (b - a) x (c - a): negative is clockwise with y up. For
    // example a=(0,0), b=(0,1), c=(1,0) gives 0*0 - 1*1 = -1.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

} // namespace

TEST(ImagePlacement, EveryAlignmentOfBothAxes) {
    struct Case {
        Align x, y;
        Vector2f origin;
    };
    // 40 x 20: anything that is not LEFT/RIGHT centres horizontally, anything
    // that is not TOP/BOTTOM centres vertically.
    const Case cases[] = {
        {Align::Center, Align::Center, {-20, -10}}, {Align::Left, Align::Bottom, {0, 0}},
        {Align::Right, Align::Top, {-40, -20}},     {Align::Top, Align::Left, {-20, -10}},
        {Align::Bottom, Align::Right, {-20, -10}},  {Align::Left, Align::Top, {0, -20}},
        {Align::Right, Align::Bottom, {-40, 0}},
    };
    for (const auto& c : cases) {
        // The trace prints both words, so a failing case names its pair of alignments.
        SCOPED_TRACE(std::string(align_words().write(c.x)) + " " + std::string(align_words().write(c.y)));
        expect_near(aligned_origin(40, 20, c.x, c.y), c.origin);
    }
}

TEST(ImagePlacement, TwoSidedRectangleCoversTheSizeWithBothWindings) {
    // The 0.625 u scale stands for a picture that fills only that share of its texture's width; v
    // uses the full range.
    TwoSidedRect r = two_sided_rect({0, 0}, 40, 20, {0.625f, 1});
    float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
    // There are 12 vertices: two triangles for each of the two sides, with indices 0..5 on the
    // front and 6..11 on the back, as the winding loop reads them.
    for (std::size_t i = 0; i < 12; ++i) {
        lo_x = std::min(lo_x, r.positions[i].x);
        hi_x = std::max(hi_x, r.positions[i].x);
        lo_y = std::min(lo_y, r.positions[i].y);
        hi_y = std::max(hi_y, r.positions[i].y);
        EXPECT_EQ(r.positions[i].z, 0);
        // Texture coordinates follow the position: (0,0) at the origin, the
        // padded scale at the opposite corner.
        expect_near(r.uvs[i], {r.positions[i].x / 40 * 0.625f, r.positions[i].y / 20});
    }
    // Exact equality holds because every corner lands on an integer coordinate.
    EXPECT_EQ(lo_x, 0);
    EXPECT_EQ(hi_x, 40);
    EXPECT_EQ(lo_y, 0);
    EXPECT_EQ(hi_y, 20);
    // Each front triangle must wind clockwise and the matching back triangle counter-clockwise, so
    // the two sides cover the same area with opposite orientation.
    for (int t = 0; t < 2; ++t) {
        float front = winding(r.positions[3 * t], r.positions[3 * t + 1], r.positions[3 * t + 2]);
        float back = winding(r.positions[6 + 3 * t], r.positions[6 + 3 * t + 1], r.positions[6 + 3 * t + 2]);
        EXPECT_LT(front, 0);
        EXPECT_GT(back, 0);
    }
}

TEST(ImagePlacement, TransparencyIsClampedAndHidesFromPointNineNineEight) {
    struct Case {
        double in;
        std::optional<double> drawn;
    };
    // Inputs at or below 0 become 0.0001 rather than 0, values below 0.998 pass through unchanged
    // (0.9979 stays 0.9979), and 0.998 and above, including 7.0, give nullopt, meaning the image
    // is not drawn.
    const Case cases[] = {{0.0, 0.0001}, {-3.0, 0.0001}, {0.9, 0.9}, {0.9979, 0.9979},
                          {0.998, std::nullopt}, {1.0, std::nullopt}, {7.0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto got = image_draw_transparency(c.in);
        // Presence is compared first so that a wrong draw/hide decision fails before the value is
        // dereferenced.
        ASSERT_EQ(got.has_value(), c.drawn.has_value());
        if (got)
            EXPECT_DOUBLE_EQ(*got, *c.drawn);
    }
}

TEST(SpriteQuad, DefaultAnchorCentresTheQuadAndMovesWithTheWorld) {
    SpriteShape shape{.width = 64, .height = 32};
    // With the default centred anchor, the half extents 32 and 16 around (100, 50) give x 68..132
    // and y 34..66. The translation's z of 7 does not reach the corners, which stay at z 0.
    // Corners run c0 lower-left, c1 upper-left, c2 lower-right, c3 upper-right.
    SpriteQuad q = sprite_quad(shape, TexCoordMap::whole(), Matrix4::translation({100, 50, 7}));
    expect_near(q.corners[0], {68, 34, 0});
    expect_near(q.corners[1], {68, 66, 0});
    expect_near(q.corners[2], {132, 34, 0});
    expect_near(q.corners[3], {132, 66, 0});
    expect_near(q.uvs[0], {0, 0});
    expect_near(q.uvs[1], {0, 1});
    expect_near(q.uvs[2], {1, 0});
    expect_near(q.uvs[3], {1, 1});
    EXPECT_LT(winding(q.corners[0], q.corners[1], q.corners[2]), 0);
}

TEST(SpriteQuad, TilingAnchorAndFragments) {
    // Anchor (0,1) puts the position at the top-left, so the quad spans x 0..10 and y -10..0. The
    // uvs run from the tile offset (0.5, 0) up to the tile counts (2, 3).
    SpriteShape tiled{.width = 10, .height = 10, .anchor = {0, 1}, .tile = {2, 3}, .tile_offset = {0.5f, 0}};
    SpriteQuad q = sprite_quad(tiled, TexCoordMap::whole(), Matrix4::identity());
    expect_near(q.corners[0], {0, -10, 0});
    expect_near(q.corners[3], {10, 0, 0});
    expect_near(q.uvs[0], {0.5f, 0});
    expect_near(q.uvs[3], {2, 3});

    // The right half of the top quarter, once as fractions and once in
    // pixels: both describe the same piece.
    SpriteShape rel{.width = 80, .height = 40, .anchor = {0, 0}};
    // In fractions of 80 x 40: x 0.5*80 = 40, y 0.75*40 = 30, width 0.5*80 = 40, height 0.25*40 =
    // 10. These are the same four numbers the pixel version states directly, and the zero anchor
    // puts c0 at the fragment's corner.
    rel.fragment = Fragment{0.5f, 0.75f, 0.5f, 0.25f};
    SpriteShape abs = rel;
    abs.fragment = Fragment{40, 30, 40, 10};
    abs.absolute_fragment = true;
    for (const SpriteShape* s : {&rel, &abs}) {
        SpriteQuad f = sprite_quad(*s, TexCoordMap::whole(), Matrix4::identity());
        expect_near(f.corners[0], {40, 30, 0});
        expect_near(f.corners[3], {80, 40, 0});
        expect_near(f.uvs[0], {0.5f, 0.75f});
        expect_near(f.uvs[3], {1, 1});
    }
}

TEST(SpriteQuad, MirroredWorldSwapsTheMiddleCornersToKeepTheWinding) {
    SpriteShape shape{.width = 20, .height = 10};
    // The 20 x 10 quad spans +-10 and +-5. Mirroring x sends the original lower-right corner
    // (10,-5), uv (1,0), to (-10,-5), and the original upper-left corner (-10,5), uv (0,1), to
    // (10,5).
    SpriteQuad q = sprite_quad(shape, TexCoordMap::whole(), Matrix4::scaling({-1, 1, 1}));
    // c1 now holds what was the lower-right corner, with its coordinates.
    expect_near(q.corners[1], {-10, -5, 0});
    expect_near(q.uvs[1], {1, 0});
    expect_near(q.corners[2], {10, 5, 0});
    expect_near(q.uvs[2], {0, 1});
    // Both triangles are checked, and the second is taken in the order c2, c1, c3.
    EXPECT_LT(winding(q.corners[0], q.corners[1], q.corners[2]), 0);
    EXPECT_LT(winding(q.corners[2], q.corners[1], q.corners[3]), 0);
}

TEST(SpriteQuad, AtlasFrameIsSampledFromPixelCentresCountedFromTheBottom) {
    // Frame at (10, 4), 8 x 6 pixels in a 64 x 32 picture. Rows are counted
    // from the top in the atlas file, v from the bottom in the texture.
    TexCoordMap map = TexCoordMap::atlas_frame({10, 4, 8, 6}, 64, 32);
    // With u taken from pixel centres, u(0) = (10 + 0.5)/64 and u(1) = (10 + 8 - 0.5)/64. Flipped
    // v gives v(0) = (32 - 4 - 6 + 0.5)/32 = 22.5/32 and v(1) = (32 - 4 - 0.5)/32 = 27.5/32.
    EXPECT_FLOAT_EQ(map.u(0), 10.5f / 64);
    EXPECT_FLOAT_EQ(map.u(1), 17.5f / 64);
    EXPECT_FLOAT_EQ(map.v(0), 22.5f / 32);
    EXPECT_FLOAT_EQ(map.v(1), 27.5f / 32);
    // A 64 x 24 picture padded into a 64 x 32 texture uses 3/4 of v.
    TexCoordMap padded = TexCoordMap::atlas_frame({10, 4, 8, 6}, 64, 24, {1, 0.75f});
    // This is the same frame flipped within the 24 rows: 14.5/24, then scaled by the 0.75 padding.
    EXPECT_FLOAT_EQ(padded.v(0), (24 - 4 - 6 + 0.5f) / 24 * 0.75f);

    SpriteShape shape{.width = 8, .height = 6};
    // A quad of the frame's own size takes its uvs straight from the map at c0 and c3.
    SpriteQuad q = sprite_quad(shape, map, Matrix4::identity());
    expect_near(q.uvs[0], {map.u(0), map.v(0)});
    expect_near(q.uvs[3], {map.u(1), map.v(1)});
}

TEST(SpriteQuad, BoundsStartAtThePositionLessTheAnchoredSize) {
    // x is 100 - 0.25*40 = 90 and y is 200 - 0.5*20 = 190; the z of 5 plays no part in the 2D
    // bounds.
    Rectf b = sprite_bounds({100, 200, 5}, {0.25f, 0.5f}, 40, 20);
    EXPECT_EQ(b, (Rectf{90, 190, 40, 20}));
}

TEST(GradientColours, RunFromStartToEndInTheNamedDirection) {
    const Vector3f black{0, 0, 0}, white{1, 1, 1};
    // Corners: lower-left, upper-left, lower-right, upper-right; the value is
    // the grey level (and 1 - alpha, since transparency runs 0 -> 1 too).
    struct Case {
        Direction d;
        std::array<float, 4> level;
    };
    // RIGHT puts the start colour on the two left corners and the end colour on the two right
    // corners; UP puts the start on the lower corners and the end on the upper ones.
    const Case cases[] = {{Direction::Right, {0, 0, 1, 1}},
                          {Direction::Left, {1, 1, 0, 0}},
                          {Direction::Up, {0, 1, 0, 1}},
                          {Direction::Down, {1, 0, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(direction_words().write(c.d)));
        auto colours = gradient_corner_colours(c.d, black, white, 0, 1);
        for (int i = 0; i < 4; ++i) {
            // Only the red channel is compared, since from black to white all three channels carry
            // the same level.
            EXPECT_FLOAT_EQ(colours[i].x, c.level[i]);
            EXPECT_FLOAT_EQ(colours[i].w, 1 - c.level[i]);
        }
    }
}

TEST(Strip, RibbonFollowsThePointsAndFadesTowardsTheTail) {
    const Vector3f points[] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    // The three points lie along x and the width is 4, so every position sits half the width, 2,
    // off the line. Alpha climbs linearly with x, from 0 at the first point to 0.8*20/20 = 0.8 at
    // the last.
    Strip s = build_strip(points, 4, {}, 0.8f);
    ASSERT_EQ(s.positions.size(), 24u);
    for (std::size_t i = 0; i < s.positions.size(); ++i) {
        EXPECT_NEAR(std::abs(s.positions[i].y), 2, 1e-5f);
        EXPECT_NEAR(s.alphas[i], 0.8f * s.positions[i].x / 20, 1e-5f);
    }
    // Standing still leaves nothing to draw.
    const Vector3f still[] = {{5, 5, 0}, {5, 5, 0}};
    // Two identical points give a strip with no positions at all.
    EXPECT_TRUE(build_strip(still, 4, {}, 1).positions.empty());
}
