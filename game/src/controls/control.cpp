/*
 * Holds the shared control machinery. The ControlImpl base finds its scene node by name and keeps
 * its hit shape on that node, while the Control wrapper owns an impl and its enabled flag. A class
 * table creates impls by class name. Linked impls take their rectangle from a sprite on each
 * update; other impls shift their shape by how far the node's world position moved since the last
 * update.
 */
#include "game/controls/control.h"

#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace game::controls {

using kesto::lib3d::node::Node;
using kesto::lib3d::node::Sprite;

// Shifts the origin only; width and height are kept.
void RectangleHitShape::Move(Point delta) {
    rect_.left += delta.x;
    rect_.bottom += delta.y;
}

std::unique_ptr<HitShape> RectangleHitShape::Clone() const {
    return std::make_unique<RectangleHitShape>(rect_);
}

// Read as left, bottom, width and height, the rectangle spans -44444 to 55555 on both axes.
kesto::Rectf DefaultHitRectangle() {
    return {-44444.0f, -44444.0f, 99999.0f, 99999.0f};
}

// --- the common part ---------------------------------------------------------------

ControlImpl::ControlImpl() = default;
ControlImpl::~ControlImpl() = default;

bool ControlImpl::IsEnabled() const {
    // Without a Control, the impl counts as enabled.
    return control_ == nullptr || control_->IsEnabled();
}

void ControlImpl::SetNodeName(std::string name) {
    node_name_ = std::move(name);
    OnNodeNameChanged();
}

// Searches the whole tree under root_ for the name; an empty name or a missing root gives no node.
// seen_ is reset so that the first FollowNode only records the position instead of moving the
// shape. A linked impl with no shape gets an empty rectangle for FollowNode to fill.
void ControlImpl::OnNodeNameChanged() {
    node_ =
        root_ && !node_name_.empty() ? root_->find_node(kesto::Atom(node_name_), true) : nullptr;
    seen_ = false;
    if (link_ && node_ && !hit_shape_)
        hit_shape_ = std::make_unique<RectangleHitShape>(kesto::Rectf{});
    FollowNode();
}

void ControlImpl::Update(double dt) {
    FollowNode();
}

namespace {

// The sprite a linked control takes its rectangle from: the node itself, or
// its first visible child that is a sprite.
const Sprite* linked_sprite(const Node& node) {
    // A node that is itself a sprite wins; otherwise hidden children are skipped.
    if (auto* sprite = dynamic_cast<const Sprite*>(&node))
        return sprite;
    for (const auto& child : node.children())
        if (child->is_visible())
            if (auto* sprite = dynamic_cast<const Sprite*>(child.get()))
                return sprite;
    return nullptr;
}

// The sprite's quad in scene coordinates, as an axis-aligned rectangle.
kesto::Rectf sprite_scene_bounds(const Sprite& sprite) {
    const kesto::Vector2f size = sprite.get_size();
    const kesto::Vector2f anchor = sprite.get_anchor();
    const kesto::Matrix4 world = sprite.compute_world_matrix();
    // The corners are in the sprite's local space, offset so the anchor sits at the origin. Size
    // 100 by 50 with anchor 0.5,0.5 gives x from -50 to 50 and y from -25 to 25.
    const float x0 = -anchor.x * size.x, y0 = -anchor.y * size.y;
    const std::array<kesto::Vector3f, 4> corners{
        {{x0, y0, 0}, {x0 + size.x, y0, 0}, {x0, y0 + size.y, 0}, {x0 + size.x, y0 + size.y, 0}}};
    // Taking the min and max over the transformed corners keeps the box axis-aligned even when the
    // sprite is rotated.
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    for (const kesto::Vector3f& c : corners) {
        const kesto::Vector3f p = world.transform_point(c);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    return {left, bottom, right - left, top - bottom};
}

} // namespace

void ControlImpl::FollowNode(bool move_shape) {
    if (!node_ || !hit_shape_)
        return;
    // Linked mode sets the rectangle outright on each call, and only for a RectangleHitShape.
    if (link_) {
        if (const Sprite* sprite = linked_sprite(*node_))
            if (auto* rect = dynamic_cast<RectangleHitShape*>(hit_shape_.get()))
                rect->SetRect(sprite_scene_bounds(*sprite));
        return;
    }
    const kesto::Vector3f world = node_->compute_world_matrix().get_translation();
    // Only changes in x and y move the shape. Example: a last world position of (10,5) and a
    // current one of (13,5) move it by (3,0).
    if (seen_ && move_shape && (world.x != last_world_.x || world.y != last_world_.y))
        hit_shape_->Move({world.x - last_world_.x, world.y - last_world_.y});
    last_world_ = world;
    seen_ = true;
}

// --- the wrapper ------------------------------------------------------------------------

Control::Control(kesto::Atom name, Node* root, std::unique_ptr<ControlImpl> impl)
    : name_(name), root_(root), impl_(std::move(impl)) {
    // The impl is told its Control so that IsEnabled and clicked_ can reach it. A root already set
    // on the impl is kept.
    impl_->SetControl(this);
    if (!impl_->GetRootNode())
        impl_->SetRootNode(root);
}

Control::~Control() = default;

// The flag is stored before the impl is notified.
void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    impl_->OnEnabledChanged(enabled);
}

// --- the class table -------------------------------------------------------------------

namespace {

struct ClassEntry {
    std::string_view name;
    std::function<std::unique_ptr<ControlImpl>()> make;
};

// These names are the class names accepted in control files.
const std::array<ClassEntry, 7>& class_table() {
    static const std::array<ClassEntry, 7> table{{
        {"Button", [] { return std::unique_ptr<ControlImpl>(std::make_unique<Button>()); }},
        {"Scroll", [] { return std::unique_ptr<ControlImpl>(std::make_unique<Scroll>()); }},
        {"Slider", [] { return std::unique_ptr<ControlImpl>(std::make_unique<Slider>()); }},
        {"MoveButton", [] { return std::unique_ptr<ControlImpl>(std::make_unique<MoveButton>()); }},
        {"TagButton", [] { return std::unique_ptr<ControlImpl>(std::make_unique<TagButton>()); }},
        {"MouseEventForward",
         [] { return std::unique_ptr<ControlImpl>(std::make_unique<MouseEventForward>()); }},
        {"PanArea", [] { return std::unique_ptr<ControlImpl>(std::make_unique<PanArea>()); }},
    }};
    return table;
}

} // namespace

// Returns null for a name that is not in the table.
std::unique_ptr<ControlImpl> CreateControlImpl(std::string_view class_name) {
    for (const ClassEntry& entry : class_table())
        if (entry.name == class_name)
            return entry.make();
    return nullptr;
}

bool IsControlClass(std::string_view class_name) {
    for (const ClassEntry& entry : class_table())
        if (entry.name == class_name)
            return true;
    return false;
}

kesto::Atom TagButton::GetClassName() const {
    return kesto::Atom("TagButton");
}
kesto::Atom MouseEventForward::GetClassName() const {
    return kesto::Atom("MouseEventForward");
}
kesto::Atom PanArea::GetClassName() const {
    return kesto::Atom("PanArea");
}

// Each pointer event records its point in last_ before the handler runs. Disabled controls ignore
// the event and keep last_.
void PointerEventsImpl::OnPress(Point p) {
    if (!IsEnabled())
        return;
    last_ = p;
    press_(p);
}

void PointerEventsImpl::OnRelease(Point p) {
    if (!IsEnabled())
        return;
    last_ = p;
    release_(p);
}

void PointerEventsImpl::OnMove(Point p) {
    if (!IsEnabled())
        return;
    last_ = p;
    move_(p);
}

} // namespace game::controls
