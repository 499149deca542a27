/*
 * Geometry for flat scene items: aligned origins, two-sided rectangles, sprite rectangles with
 * texture coordinates for a whole picture or an atlas frame, placement in the world, gradient
 * corner colours, and ribbons along a point path. sprite_quad chains sprite_rect, which works in
 * local coordinates, with place_sprite_rect, which applies the world matrix. Four-corner arrays
 * here follow the order lower-left, upper-left, lower-right, upper-right. two_sided_rect and the
 * gradient node expand them to per-vertex data through kTwoSidedCorners.
 */
#include "kesto/lib3d/scene/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kesto::lib3d::node {

// With y pointing up, Top places the rectangle below the origin (from -h to 0). Example: w 10
// gives -10 for Right and -5 for Center. Any value not tested for an axis, such as Top for x,
// falls through to centring.
Vector2f aligned_origin(float w, float h, Align align_x, Align align_y) {
    float x0 = align_x == Align::Left ? 0.0f : align_x == Align::Right ? -w : -w / 2;
    float y0 = align_y == Align::Top ? -h : align_y == Align::Bottom ? 0.0f : -h / 2;
    return {x0, y0};
}

// Each output vertex copies the corner, and that corner's uv, chosen by kTwoSidedCorners, so
// positions and uvs stay paired. uv_scale sets the uv of the far corner.
TwoSidedRect two_sided_rect(Vector2f origin, float w, float h, Vector2f uv_scale) {
    const std::array<Vector3f, 4> corners{{{origin.x, origin.y, 0},
                                           {origin.x, origin.y + h, 0},
                                           {origin.x + w, origin.y, 0},
                                           {origin.x + w, origin.y + h, 0}}};
    const std::array<Vector2f, 4> uvs{{{0, 0}, {0, uv_scale.y}, {uv_scale.x, 0}, uv_scale}};
    TwoSidedRect r;
    for (std::size_t i = 0; i < kTwoSidedCorners.size(); ++i) {
        r.positions[i] = corners[kTwoSidedCorners[i]];
        r.uvs[i] = uvs[kTwoSidedCorners[i]];
    }
    return r;
}

// The value is clamped to 0.0001..0.9999. Results of 0.998 or more, and NaN, which clamp passes
// through, give nullopt. Example: 0 becomes 0.0001 and 0.5 stays 0.5.
std::optional<double> image_draw_transparency(double transparency) {
    double t = std::clamp(transparency, 0.0001, 0.9999);
    if (!(t < 0.998))
        return std::nullopt;
    return t;
}

// With an atlas, s runs between texel centres of the frame. With frame.left 10, frame.width 20 and
// a picture 64 wide, s 0 gives 10.5/64 and s 1 gives 29.5/64.
float TexCoordMap::u(float s) const {
    if (!atlas)
        return s * uv_scale.x;
    float w = static_cast<float>(frame.width);
    return (s * (w - 1) + static_cast<float>(frame.left) + 0.5f) / picture_width * uv_scale.x;
}

// Picture rows count from the top, so v is flipped. With frame.top 0, frame.height 16 and a
// picture 64 high, t 0 gives 48.5/64 and t 1 gives 63.5/64.
float TexCoordMap::v(float t) const {
    if (!atlas)
        return t * uv_scale.y;
    float h = static_cast<float>(frame.height);
    float y = static_cast<float>(frame.top);
    return (picture_height - y - h + 1 + t * (h - 1) - 0.5f) / picture_height * uv_scale.y;
}

// The anchor is a fraction of the size, so an anchor of 0.5 on width 10 starts x at -5. Without a
// fragment, s runs from tile_offset to tile. A fragment replaces that range with its own extent.
// An absolute fragment is given in sprite units: x 2 and width 4 on a sprite 10 wide give a quad 4
// wide at +2 with s 0.2..0.6.
SpriteRect sprite_rect(const SpriteShape& shape, const TexCoordMap& map) {
    const float w = shape.width, h = shape.height;
    float x0 = -shape.anchor.x * w, y0 = -shape.anchor.y * h;
    float qw = w, qh = h;
    float s0 = shape.tile_offset.x, s1 = shape.tile.x;
    float t0 = shape.tile_offset.y, t1 = shape.tile.y;
    if (shape.fragment) {
        Fragment f = *shape.fragment;
        if (shape.absolute_fragment) {
            x0 += f.x;
            y0 += f.y;
            qw = f.width;
            qh = f.height;
            // Texture coordinates want fractions; a sprite of no size has none.
            f.x = w != 0 ? f.x / w : 0;
            f.width = w != 0 ? f.width / w : 0;
            f.y = h != 0 ? f.y / h : 0;
            f.height = h != 0 ? f.height / h : 0;
        } else {
            x0 += w * f.x;
            y0 += h * f.y;
            qw = w * f.width;
            qh = h * f.height;
        }
        s0 = f.x;
        s1 = f.x + f.width;
        t0 = f.y;
        t1 = f.y + f.height;
    }
    const float u0 = map.u(s0), u1 = map.u(s1), v0 = map.v(t0), v1 = map.v(t1);
    return {.x = x0,
            .y = y0,
            .width = qw,
            .height = qh,
            .uvs = {{{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}}}};
}

SpriteQuad place_sprite_rect(const SpriteRect& rect, const Matrix4& world) {
    SpriteQuad q;
    place_sprite_rect(rect, world, q);
    return q;
}

// z is zeroed after the transform, so the quad lies in the z 0 plane whatever the world
// translation is.
void place_sprite_rect(const SpriteRect& rect, const Matrix4& world, SpriteQuad& q) {
    // Each corner straight from its two coordinates: a table of the local
    // corners built on the stack and read back as vectors stalled on every
    // sprite (the reads waited for the narrower writes).
    auto corner = [&world](float x, float y) {
        Vector3f c = world.transform_point({x, y, 0});
        c.z = 0;
        return c;
    };
    const float x0 = rect.x, y0 = rect.y, qw = rect.width, qh = rect.height;
    q.corners[0] = corner(x0, y0);
    q.corners[1] = corner(x0, y0 + qh);
    q.corners[2] = corner(x0 + qw, y0);
    q.corners[3] = corner(x0 + qw, y0 + qh);
    q.uvs = rect.uvs;
    // A negative product of the x and y scales means the matrix mirrors one axis. Swapping corners
    // 1 and 2 together with their uvs reverses the corner order to undo the flipped winding.
    if (world.m[0][0] * world.m[1][1] < 0) {
        std::swap(q.corners[1], q.corners[2]);
        std::swap(q.uvs[1], q.uvs[2]);
    }
}

SpriteQuad sprite_quad(const SpriteShape& shape, const TexCoordMap& map, const Matrix4& world) {
    return place_sprite_rect(sprite_rect(shape, map), world);
}

// Example: position (100,50), anchor (0.5,0.5) and size 10 by 4 give the rectangle (95,48,10,4).
Rectf sprite_bounds(Vector3f position, Vector2f anchor, float w, float h) {
    return {position.x - anchor.x * w, position.y - anchor.y * h, w, h};
}

// Each corner blends the start and end values by its t, and transparency becomes alpha as 1 - tr.
// For Right with transparencies 0 and 1, the left corners get alpha 1 and the right corners alpha
// 0. A direction outside the switch leaves every t at 0.
std::array<Vector4f, 4> gradient_corner_colours(Direction direction, Vector3f start_colour,
                                                Vector3f end_colour, float start_transparency,
                                                float end_transparency) {
    // Position of each corner along the direction, 0 at the start edge.
    // Corners: c0 lower-left, c1 upper-left, c2 lower-right, c3 upper-right.
    std::array<float, 4> t{};
    switch (direction) {
    case Direction::Right: t = {0, 0, 1, 1}; break;
    case Direction::Left: t = {1, 1, 0, 0}; break;
    case Direction::Up: t = {0, 1, 0, 1}; break;
    case Direction::Down: t = {1, 0, 1, 0}; break;
    }
    std::array<Vector4f, 4> out;
    for (int i = 0; i < 4; ++i) {
        Vector3f c = start_colour + (end_colour - start_colour) * t[i];
        float tr = start_transparency + (end_transparency - start_transparency) * t[i];
        out[i] = {c.x, c.y, c.z, 1.0f - tr};
    }
    return out;
}

// Fewer than two points, or points that all equal the first, give an empty strip.
Strip build_strip(std::span<const Vector3f> points, float width, std::span<const float> widths,
                  float head_alpha) {
    Strip s;
    const std::size_t n = points.size();
    if (n < 2)
        return s;
    bool moved = false;
    for (std::size_t i = 1; i < n && !moved; ++i)
        moved = (points[i] - points[0]).length_squared() > 0;
    if (!moved)
        return s;

    // Side offsets per point: the perpendicular of the local direction in the
    // xy plane, carried over from the neighbour where two points coincide.
    std::vector<Vector3f> left(n), right(n);
    Vector2f last_normal{0, 1};
    for (std::size_t i = 0; i < n; ++i) {
        // The direction runs from the previous point to the next, one-sided at the two ends, and
        // only its xy part is used.
        Vector3f d = points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1];
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        // A zero-length xy direction keeps the previous normal. The first point starts from (0,1).
        if (len > 0)
            last_normal = {-d.y / len, d.x / len};
        // Per-point widths are used only when widths has exactly one entry per point. Otherwise
        // the single width applies to all.
        float half = (widths.size() == n ? widths[i] : width) / 2;
        Vector3f off{last_normal.x * half, last_normal.y * half, 0};
        left[i] = points[i] + off;
        right[i] = points[i] - off;
    }

    auto push = [&](const Vector3f& p, std::size_t i, float v) {
        // along runs from 0 at the first point to 1 at the last, so alpha rises from 0 to
        // head_alpha.
        float along = static_cast<float>(i) / static_cast<float>(n - 1);
        s.positions.push_back(p);
        s.uvs.push_back({along, v});
        s.alphas.push_back(head_alpha * along);
    };
    // Each segment adds 12 vertices: two triangles and then the same two wound the other way. v is
    // 0 on the left edge and 1 on the right.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Front pair, then the same pair wound the other way.
        push(left[i], i, 0);
        push(right[i], i, 1);
        push(left[i + 1], i + 1, 0);
        push(left[i + 1], i + 1, 0);
        push(right[i], i, 1);
        push(right[i + 1], i + 1, 1);

        push(left[i], i, 0);
        push(left[i + 1], i + 1, 0);
        push(right[i], i, 1);
        push(left[i + 1], i + 1, 0);
        push(right[i + 1], i + 1, 1);
        push(right[i], i, 1);
    }
    return s;
}

} // namespace kesto::lib3d::node
