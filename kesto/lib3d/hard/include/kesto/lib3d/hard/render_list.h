#pragma once
// The render list: what one frame draws, filled by the scene and handed to
// the hardware.
//
// Each frame the application clears the list, sets the camera, and lets the
// scene append items (Node::render_to_list). The hardware then culls, keys
// and sorts the items (prepare_render_order, shared by every device) and
// walks them through its passes (walk_render_list). Items are stored by
// value; the vectors keep their capacity between frames so a steady scene
// allocates nothing. Pointers in items (buffers, textures) are borrowed from
// their owners, which outlive the frame.
//
// Units: world units; 2D screens use one unit per pixel. Matrices act on
// column vectors with the translation in the fourth column.

#include "kesto/lib3d/hard/resources.h"
#include "kesto/math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kesto::lib3d::hard {

// How a transparent item is blended over what is drawn. The numbers are the
// ones particle files use.
enum BlendMode : int {
    BM_ALPHA = 0,     // source alpha, inverse source alpha
    BM_ADD = 1,       // one, one
    BM_ADD_ALPHA = 2, // source alpha, one
};
// "BM_ALPHA" ... for readers and messages; false / nullptr when unknown.
bool blend_mode_from_name(std::string_view name, BlendMode& out);
const char* blend_mode_name(BlendMode mode);

enum class PrimitiveKind : std::uint8_t { triangle_list, triangle_strip, triangle_fan, line_list, line_strip, point_list };

struct TextureStage {
    Texture* texture = nullptr;
    bool wrap = true;       // repeat; false clamps to the edge
    bool has_alpha = false; // the texture's alpha matters: the item is transparent
};

struct RenderItem {
    // Provided, so that a new item (add_item(), thousands a frame) is written
    // once from the member defaults instead of being zero-filled first.
    RenderItem() noexcept {}

    Vector3f colour{1, 1, 1};
    // Further material colours; only the 3D types use them.
    Vector3f ambient{1, 1, 1};
    Vector3f emissive{0, 0, 0};
    Vector3f specular{0, 0, 0};
    float specular_power = 0;
    // 0 opaque ... 1 invisible.
    double transparency = 0;
    std::array<TextureStage, 4> stages{};
    bool filtering = true; // linear; false samples the nearest texel
    bool alpha_test = false;
    float alpha_reference = 0; // 0..1: pixels with a lower alpha are discarded
    Matrix4 world = Matrix4::identity();
    // Bounding sphere in the item's own space; radius 0 is never culled.
    Vector3f sphere_centre{0, 0, 0};
    float sphere_radius = 0;
    VertexBuffer* vertex_buffer = nullptr;
    IndexBuffer* index_buffer = nullptr;
    int first_vertex = 0;
    int primitive_count = 0;
    int vertex_count = 0;
    PrimitiveKind primitive = PrimitiveKind::triangle_list;
    BlendMode blend = BM_ALPHA;
    // Data the item's buffers or textures need kept alive until drawn.
    std::shared_ptr<const void> owned;

    // Stage 0's texture, or stage 1's when stage 0 has none.
    Texture* first_texture() const {
        return stages[0].texture ? stages[0].texture : stages[1].texture;
    }
    bool is_transparent() const {
        return transparency != 0 || stages[0].has_alpha || stages[1].has_alpha;
    }
};

// Point sprites, always blended with source alpha over inverse source alpha.
struct PointSpriteItem {
    Matrix4 world = Matrix4::identity();
    PointBuffer* point_buffer = nullptr;
    Texture* texture = nullptr;
    int first_point = 0;
    int point_count = 0;
};

struct Light {
    enum class Kind : std::uint8_t { directional, point, spot } kind = Kind::directional;
    Vector3f colour{1, 1, 1};
    Vector3f position{0, 0, 0};
    Vector3f direction{0, 0, 1};
    float range = 0;
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    float min_z = 0, max_z = 1;
};

struct Fog {
    Vector3f colour{0, 0, 0};
    float start = 0, end = 0; // no fog when end <= start
};

struct SortEntry {
    enum Kind : std::uint8_t { render_item = 0, point_sprite = 1 };
    Kind kind = render_item;
    std::uint32_t index = 0;
    float key = -1;
    const VertexBuffer* vertex_buffer = nullptr;
    const Texture* texture = nullptr;
};

class RenderList {
public:
    static constexpr std::size_t item_capacity = 1000;
    static constexpr std::size_t light_capacity = 10;

    RenderList();

    // Empties the items, lights and sort entries; capacities stay.
    void clear();

    // The camera: its world matrix and projection. The view matrix is the
    // inverse of the world matrix; the camera position its translation.
    void set_camera(const Matrix4& camera_world, const Matrix4& projection);

    RenderItem& add_item(const RenderItem& item) { return items_.emplace_back(item); }
    // A default item made in place, for the caller to fill: no copy of an
    // item built elsewhere (nodes add thousands a frame).
    RenderItem& add_item() { return items_.emplace_back(); }
    RenderItem& add_shadow_item(const RenderItem& item) { return shadow_items_.emplace_back(item); }
    PointSpriteItem& add_point_sprite(const PointSpriteItem& item) { return point_sprites_.emplace_back(item); }
    // Lights beyond the capacity are ignored (answers false).
    bool add_light(const Light& light);

    std::vector<RenderItem>& items() { return items_; }
    const std::vector<RenderItem>& items() const { return items_; }
    const std::vector<RenderItem>& shadow_items() const { return shadow_items_; }
    std::vector<PointSpriteItem>& point_sprites() { return point_sprites_; }
    const std::vector<PointSpriteItem>& point_sprites() const { return point_sprites_; }
    const std::vector<Light>& lights() const { return lights_; }

    const Matrix4& projection() const { return projection_; }
    const Matrix4& camera_world() const { return camera_world_; }
    const Matrix4& view() const { return view_; }
    Vector3f camera_position() const { return camera_position_; }

    Viewport viewport;
    Fog fog;
    bool frustum_culling = true;
    // The application draws 2D screens: transparent items are keyed by
    // their z distance from the camera only.
    bool mode_2d = false;

    // Filled by prepare_render_order: opaque entries first, then transparent.
    std::vector<SortEntry>& sort_entries() { return sort_entries_; }
    const std::vector<SortEntry>& sort_entries() const { return sort_entries_; }
    std::size_t opaque_count() const { return opaque_count_; }

private:
    friend void prepare_render_order(RenderList& list);

    Matrix4 projection_ = Matrix4::identity();
    Matrix4 camera_world_ = Matrix4::identity();
    Matrix4 view_ = Matrix4::identity();
    Vector3f camera_position_{0, 0, 0};
    std::vector<Light> lights_;
    std::vector<RenderItem> items_;
    std::vector<RenderItem> shadow_items_;
    std::vector<PointSpriteItem> point_sprites_;
    std::vector<SortEntry> sort_entries_;
    std::size_t opaque_count_ = 0;
    // The last sort's input and output. A frame whose entries equal the last
    // frame's, field for field, would sort to the same order, so it takes
    // that order instead of sorting again: still scenes, and sprites moving
    // within their depth, skip the sort. Kept across clear().
    std::vector<SortEntry> last_unsorted_;
    std::vector<SortEntry> last_sorted_;
    std::size_t last_opaque_count_ = 0;
};

// True when the sphere (world centre, radius) lies wholly outside the
// frustum of projection * view.
bool sphere_outside_frustum(const Matrix4& projection_view, Vector3f centre, float radius);

// Culls, keys and sorts the list into its sort entries: the opaque group
// (key -1) first, then the transparent group; each ordered by ascending key,
// then descending texture, then descending vertex buffer. The order within
// equal entries is unspecified, but the same entries in the same order always
// give the same order.
void prepare_render_order(RenderList& list);

// The fixed states of one pass, as data the device applies.
enum class DepthTest : std::uint8_t { less, less_equal };
enum class CullMode : std::uint8_t { none, counter_clockwise };

struct PassState {
    enum Pass : std::uint8_t { opaque, transparent, point_sprites } pass = opaque;
    bool blending = false;
    DepthTest depth_test = DepthTest::less;
    bool depth_write = true;
    CullMode cull = CullMode::counter_clockwise;
    bool operator==(const PassState&) const = default;
};

inline constexpr PassState opaque_pass_state{PassState::opaque, false, DepthTest::less, true,
                                             CullMode::counter_clockwise};
inline constexpr PassState transparent_pass_state{PassState::transparent, true, DepthTest::less_equal,
                                                  false, CullMode::counter_clockwise};
inline constexpr PassState point_sprite_pass_state{PassState::point_sprites, true,
                                                   DepthTest::less_equal, false, CullMode::none};

// What a device does while a list is drawn, in the order walk_render_list
// calls it.
class RenderVisitor {
public:
    virtual ~RenderVisitor() = default;
    // Projection and view from the list, ambient white, the vertex layout.
    virtual void begin_frame(const RenderList& list) = 0;
    virtual void set_pass(const PassState& state) = 0;
    virtual void draw_item(const RenderItem& item, std::uint32_t index, const PassState& state) = 0;
    virtual void draw_point_sprite(const PointSpriteItem& item, std::uint32_t index) = 0;
    virtual void end_frame() = 0;
};

// Orders the list (prepare_render_order) and draws it through the visitor:
// the opaque pass, then the transparent pass with point-sprite runs in it.
void walk_render_list(RenderList& list, RenderVisitor& visitor);

} // namespace kesto::lib3d::hard
