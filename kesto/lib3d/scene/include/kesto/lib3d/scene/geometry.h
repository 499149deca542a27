#pragma once
// The placement and texture-coordinate arithmetic of the 2D node types, kept
// apart from the nodes so that it can be checked without a scene or a
// hardware.
//
// Units are scene units (one per pixel on the 2D screens); y grows upward.
// Texture coordinates have v = 0 at the picture's bottom row, because pictures
// are stored bottom row first. A texture padded to a power of two uses only
// part of its coordinate range: `uv_scale` (picture size / texture size) maps
// picture coordinates into it.
//
// Quad corners are numbered c0 (x0, y0), c1 (x0, y1), c2 (x1, y0), c3 (x1, y1)
// and drawn as the triangles c0 c1 c2 and c2 c1 c3, which face the camera
// under back-face culling when the node is not mirrored.

#include "kesto/lib3d/scene/enums.h"
#include "kesto/math.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace kesto::lib3d::node {

// Lower-left corner of a w x h rectangle aligned on the node's origin:
// x0 = 0 for LEFT, -w for RIGHT, -w/2 otherwise;
// y0 = -h for TOP, 0 for BOTTOM, -h/2 otherwise.
Vector2f aligned_origin(float w, float h, Align align_x, Align align_y);

// The corner order of a two-sided rectangle: the front pair of triangles and
// the same two wound the other way, so the rectangle shows from both sides.
inline constexpr std::array<int, 12> kTwoSidedCorners{0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};

struct TwoSidedRect {
    std::array<Vector3f, 12> positions;
    std::array<Vector2f, 12> uvs;
};
// The rectangle (x0, y0) .. (x0 + w, y0 + h) at z = 0, with texture
// coordinates (0, 0) at its first corner and uv_scale at the opposite one.
TwoSidedRect two_sided_rect(Vector2f origin, float w, float h, Vector2f uv_scale = {1, 1});

// An Image's "Transparency" as drawn: clamped to [0.0001, 0.9999]; nothing is
// drawn at 0.998 and above.
std::optional<double> image_draw_transparency(double transparency);

// "Fragment": a part of the sprite, in fractions of its size or, with
// "AbsoluteFragment", in pixels.
struct Fragment {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Fragment&) const = default;
};

struct SpriteShape {
    float width = 0, height = 0; // resolved size (attribute, else picture or frame)
    Vector2f anchor{0.5f, 0.5f};
    Vector2f tile{1, 1};
    Vector2f tile_offset{0, 0};
    std::optional<Fragment> fragment;
    bool absolute_fragment = false;
};

// How a sprite's unit coordinates land in its texture: the identity for a
// whole picture, or the pixel rectangle of an atlas frame sampled from the
// centre of its first pixel to the centre of its last.
struct TexCoordMap {
    bool atlas = false;
    Recti frame;                                   // X, Y, W, H in atlas picture pixels
    float picture_width = 1, picture_height = 1;   // TW, TH: the atlas picture
    Vector2f uv_scale{1, 1};                       // padded texture

    float u(float s) const;
    float v(float t) const;

    static TexCoordMap whole(Vector2f uv_scale = {1, 1}) { return {.uv_scale = uv_scale}; }
    static TexCoordMap atlas_frame(Recti frame, float picture_width, float picture_height,
                                   Vector2f uv_scale = {1, 1}) {
        return {true, frame, picture_width, picture_height, uv_scale};
    }
};

struct SpriteQuad {
    std::array<Vector3f, 4> corners; // world space, z = 0
    std::array<Vector2f, 4> uvs;
};

// The sprite's quad carried into world space by `world`. A mirrored world
// matrix (m00 * m11 < 0) exchanges c1 and c2 with their coordinates so the
// quad keeps its winding.
SpriteQuad sprite_quad(const SpriteShape& shape, const TexCoordMap& map, const Matrix4& world);

// The same quad in two steps, for a sprite that keeps the first: the
// rectangle in the sprite's own space with its texture coordinates depends on
// the shape and the texture only, so a sprite that merely moves places the
// rectangle it kept (the same arithmetic, so the same corners to the bit).
struct SpriteRect {
    float x = 0, y = 0, width = 0, height = 0; // lower-left corner and size, own space
    std::array<Vector2f, 4> uvs;               // c0..c3, before any mirroring
};
SpriteRect sprite_rect(const SpriteShape& shape, const TexCoordMap& map);
SpriteQuad place_sprite_rect(const SpriteRect& rect, const Matrix4& world);
// The same, written into a quad kept elsewhere.
void place_sprite_rect(const SpriteRect& rect, const Matrix4& world, SpriteQuad& out);

// The rectangle a control bound to a sprite hits: lower-left corner at the
// position minus (anchor.x * w, anchor.y * h), size w x h.
Rectf sprite_bounds(Vector3f position, Vector2f anchor, float w, float h);

// Colours (r, g, b, alpha) of the corners c0..c3 of a gradient rectangle;
// alpha is 1 - transparency. The values run from start to end in the
// direction named: RIGHT starts on the left edge, UP on the bottom edge.
std::array<Vector4f, 4> gradient_corner_colours(Direction direction, Vector3f start_colour,
                                                Vector3f end_colour, float start_transparency,
                                                float end_transparency);

// A ribbon through the points (oldest first) of `width` scene units, both
// sides, as a triangle list in the points' space. Each vertex carries an
// alpha that fades from 0 at the oldest point to `head_alpha` at the newest,
// and u from 0 to 1 along the ribbon. `widths` gives one width per point, or
// is empty to use `width` throughout. Fewer than two distinct points give
// nothing.
struct Strip {
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<float> alphas;
};
Strip build_strip(std::span<const Vector3f> points, float width, std::span<const float> widths,
                  float head_alpha);

} // namespace kesto::lib3d::node
