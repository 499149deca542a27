/*
 * Collects a frame's items, lights and point sprites, then orders them and walks them for a
 * visitor. prepare_render_order culls items whose bounding sphere lies outside the view frustum
 * and gives opaque items the key -1. Transparent items and point sprites are keyed by inverse
 * distance to the camera; the entries are then sorted and the opaque prefix is counted. Last
 * frame's order is reused when the unsorted entries match exactly. walk_render_list draws the
 * opaque group under one pass state and the rest back to front, switching pass state whenever it
 * moves between items and point sprites.
 */
#include "kesto/lib3d/hard/render_list.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kesto::lib3d::hard {

namespace {
constexpr struct {
    const char* name;
    BlendMode mode;
} blend_names[] = {{"BM_ALPHA", BM_ALPHA}, {"BM_ADD", BM_ADD}, {"BM_ADD_ALPHA", BM_ADD_ALPHA}};

// Field for field; keys by their bits, so that even a zero's sign carries
// over exactly.
bool same_entries(const std::vector<SortEntry>& a, const std::vector<SortEntry>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const SortEntry& x = a[i];
        const SortEntry& y = b[i];
        if (x.index != y.index || x.texture != y.texture || x.vertex_buffer != y.vertex_buffer ||
            x.kind != y.kind ||
            std::bit_cast<std::uint32_t>(x.key) != std::bit_cast<std::uint32_t>(y.key))
            return false;
    }
    return true;
}
} // namespace

// On an unknown name it returns false and leaves out untouched.
bool blend_mode_from_name(std::string_view name, BlendMode& out) {
    for (const auto& entry : blend_names)
        if (name == entry.name) {
            out = entry.mode;
            return true;
        }
    return false;
}

// A mode missing from the table gives nullptr.
const char* blend_mode_name(BlendMode mode) {
    for (const auto& entry : blend_names)
        if (entry.mode == mode)
            return entry.name;
    return nullptr;
}

RenderList::RenderList() {
    lights_.reserve(light_capacity);
    items_.reserve(item_capacity);
    shadow_items_.reserve(item_capacity);
    point_sprites_.reserve(item_capacity);
    // Twice the item capacity leaves room for both render items and point sprites.
    sort_entries_.reserve(2 * item_capacity);
}

void RenderList::clear() {
    lights_.clear();
    items_.clear();
    shadow_items_.clear();
    point_sprites_.clear();
    sort_entries_.clear();
    opaque_count_ = 0;
}

void RenderList::set_camera(const Matrix4& camera_world, const Matrix4& projection) {
    camera_world_ = camera_world;
    projection_ = projection;
    // The view is the inverse of the camera's world matrix, and the eye position is that world
    // matrix's translation.
    view_ = camera_world.inverse();
    camera_position_ = camera_world.get_translation();
}

bool RenderList::add_light(const Light& light) {
    // Once light_capacity lights are held, further lights are dropped and false is returned.
    if (lights_.size() >= light_capacity)
        return false;
    lights_.push_back(light);
    return true;
}

// With an identity pv, plane 0 is (1, 0, 0, 1), meaning x ≥ -1. A centre at (-3, 0, 0) lies (-3 +
// 1) / 1 = -2 from it, which is below -1 for radius 1, so the sphere is outside.
bool sphere_outside_frustum(const Matrix4& pv, Vector3f c, float radius) {
    // Planes of a clip space with x, y in [-w, w] and z in [0, w]: each is a
    // combination of the matrix rows, positive inside.
    auto row = [&](int r) { return std::array<float, 4>{pv.m[r][0], pv.m[r][1], pv.m[r][2], pv.m[r][3]}; };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<std::array<float, 4>, 6> planes;
    for (int i = 0; i < 4; ++i) {
        planes[0][i] = r3[i] + r0[i];
        planes[1][i] = r3[i] - r0[i];
        planes[2][i] = r3[i] + r1[i];
        planes[3][i] = r3[i] - r1[i];
        planes[4][i] = r2[i];
        planes[5][i] = r3[i] - r2[i];
    }
    for (const auto& p : planes) {
        float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A degenerate row combination gives no plane, so it never culls.
        if (length == 0)
            continue;
        float distance = (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3]) / length;
        if (distance < -radius)
            return true;
    }
    return false;
}

void prepare_render_order(RenderList& list) {
    auto& entries = list.sort_entries_;
    entries.clear();
    const Matrix4 projection_view = list.projection_ * list.view_;
    const Vector3f eye = list.camera_position_;


    for (std::uint32_t i = 0; i < list.items_.size(); ++i) {
        const RenderItem& item = list.items_[i];
        // A radius of 0 means the item has no sphere, so it is never culled.
        if (list.frustum_culling && item.sphere_radius != 0) {
            Vector3f centre = item.world.transform_point(item.sphere_centre);
            if (sphere_outside_frustum(projection_view, centre, item.sphere_radius))
                continue;
        }
        // The key -1 marks an opaque item.
        SortEntry entry{SortEntry::render_item, i, -1.0f, item.vertex_buffer, item.first_texture()};
        if (item.is_transparent()) {
            Vector3f position = item.world.get_translation();
            // In 2D mode only the depth difference counts, not the full distance.
            float distance = list.mode_2d ? std::fabs(position.z - eye.z) : (position - eye).length();
            // Nearer items get larger keys: a distance of 3 gives 0.25 and a distance of 0 gives
            // 1.
            entry.key = 1.0f / (distance + 1.0f);
            // A broken matrix (NaN) must not break the sort's ordering.
            if (!(entry.key >= 0))
                entry.key = 0;
        }
        entries.push_back(entry);
    }
    for (std::uint32_t i = 0; i < list.point_sprites_.size(); ++i) {
        const PointSpriteItem& item = list.point_sprites_[i];
        float distance = (item.world.get_translation() - eye).length();
        float key = 1.0f / (distance + 1.0f);
        // Point sprites are never culled and always join the transparent group.
        entries.push_back(SortEntry{SortEntry::point_sprite, i, key >= 0 ? key : 0.0f, nullptr,
                                    item.texture});
    }

    // The same input always sorts to the same output, so last frame's order
    // stands when nothing that keys the sort has changed.
    if (same_entries(entries, list.last_unsorted_)) {
        entries.assign(list.last_sorted_.begin(), list.last_sorted_.end());
        list.opaque_count_ = list.last_opaque_count_;
        return;
    }
    // The unsorted copy is saved before sorting, since it is what the next frame compares against.
    list.last_unsorted_.assign(entries.begin(), entries.end());

    // Keys ascend, so farther transparent entries are drawn first. Among equal keys, entries are
    // grouped by texture and then by vertex buffer, each in descending pointer order, so entries
    // with the same state sit together.
    auto order = [](const SortEntry& a, const SortEntry& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.texture != b.texture)
            return std::greater<const Texture*>()(a.texture, b.texture);
        return std::greater<const VertexBuffer*>()(a.vertex_buffer, b.vertex_buffer);
    };
    // Transparent keys lie in (0, 1], so the opaque key -1 sorts the opaque
    // group to the front in the same pass; no item can be in both groups.
    std::sort(entries.begin(), entries.end(), order);
    // partition_point is valid here because the ascending sort puts every negative key first; a
    // key clamped to 0 still counts as transparent.
    list.opaque_count_ = static_cast<std::size_t>(
        std::partition_point(entries.begin(), entries.end(),
                             [](const SortEntry& e) { return e.key < 0; }) -
        entries.begin());
    list.last_sorted_.assign(entries.begin(), entries.end());
    list.last_opaque_count_ = list.opaque_count_;
}

void walk_render_list(RenderList& list, RenderVisitor& visitor) {
    prepare_render_order(list);
    visitor.begin_frame(list);
    const auto& entries = list.sort_entries();

    // The opaque pass is set even when there are no opaque entries.
    visitor.set_pass(opaque_pass_state);
    for (std::size_t i = 0; i < list.opaque_count(); ++i)
        visitor.draw_item(list.items()[entries[i].index], entries[i].index, opaque_pass_state);

    visitor.set_pass(transparent_pass_state);
    bool in_sprites = false;
    // Consecutive sprites share one switch of pass state; the state changes again only when the
    // kind changes.
    for (std::size_t i = list.opaque_count(); i < entries.size(); ++i) {
        const SortEntry& entry = entries[i];
        if (entry.kind == SortEntry::point_sprite) {
            if (!in_sprites) {
                visitor.set_pass(point_sprite_pass_state);
                in_sprites = true;
            }
            visitor.draw_point_sprite(list.point_sprites()[entry.index], entry.index);
        } else {
            if (in_sprites) {
                visitor.set_pass(transparent_pass_state);
                in_sprites = false;
            }
            visitor.draw_item(list.items()[entry.index], entry.index, transparent_pass_state);
        }
    }
    // The visitor is put back in the transparent state before end_frame, as it would be if the
    // list had not ended on sprites.
    if (in_sprites)
        visitor.set_pass(transparent_pass_state);
    visitor.end_frame();
}

} // namespace kesto::lib3d::hard
