/*
 * A draggable button: a press or a drag moves its hit rectangle at once so it is centred on the
 * pointer and records that point as a goal, and Update eases the node toward the goal each frame.
 * The easing rate is 5 per second while pressed and 8 after release. Each pointer handler does
 * nothing while the control is disabled and otherwise passes the point to its press, move or
 * release callback.
 */
#include "game/controls/control.h"
#include "kesto/lib3d/node/node.h"

#include <algorithm>

namespace game::controls {

namespace {
constexpr double kPressedEase = 5.0;
constexpr double kReleasedEase = 8.0;
} // namespace

kesto::Atom MoveButton::GetClassName() const {
    return kesto::Atom("MoveButton");
}

// Only a rectangle hit shape is moved; with any other shape only the goal changes.
void MoveButton::Recentre(Point p) {
    if (auto* rect = dynamic_cast<RectangleHitShape*>(GetHitShape())) {
        kesto::Rectf r = rect->GetRect();
        r.left = p.x - r.width / 2;
        r.bottom = p.y - r.height / 2;
        rect->SetRect(r);
    }
    goal_ = p;
    has_goal_ = true;
}

void MoveButton::OnPress(Point p) {
    if (!IsEnabled())
        return;
    pressed_ = true;
    ease_ = kPressedEase;
    Recentre(p);
    press_(p);
}

void MoveButton::OnMove(Point p) {
    if (!IsEnabled())
        return;
    if (pressed_)
        Recentre(p);
    move_(p);
}

void MoveButton::OnRelease(Point p) {
    if (!IsEnabled())
        return;
    pressed_ = false;
    ease_ = kReleasedEase;
    release_(p);
}

void MoveButton::Update(double dt) {
    // The node eases after the pointer; the hit rectangle is already there,
    // so it must not be dragged along by the node's movement.
    if (node_ && has_goal_) {
        const kesto::Vector3f world = node_->compute_world_matrix().get_translation();
        // k is the share of the remaining distance covered this frame: at rate 5 and dt 0.016 it
        // is 0.08, and any dt of 0.2 or more gives 1, which puts the node on the goal.
        const float k = float(std::min(1.0, ease_ * dt));
        node_->set_world_position(
            {world.x + (goal_.x - world.x) * k, world.y + (goal_.y - world.y) * k, world.z});
    }
    // The argument is true only until the first press sets a goal, and has_goal_ is never cleared.
    FollowNode(!has_goal_);
}

} // namespace game::controls
