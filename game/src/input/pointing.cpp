/*
 * Turns "Mouse" and "Mouse2" events from the input manager into pointer calls on the screen's
 * controls. Axis events are mapped through the camera's inverse projection into scene points. For
 * the primary pointer, each move hit-tests the registered controls, sends leave and enter as the
 * hovered set changes, and then sends the move. Button events go to the hovered controls. For the
 * primary pointer, a release over a control that was also pressed becomes a click. Control
 * callbacks may remove controls, so every loop works on copies and checks each control is still
 * registered before calling it.
 */
#include "game/input/pointing.h"

#include "game/controls/control.h"
#include "game/screen.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace game::input {

namespace {

// Moves of at most this size on both axes are dropped and cause no hit test.
constexpr float kMoveThreshold = 0.0001f;
// A point well away from any on-screen place, given to a removed control's release.
const kesto::Vector2f kReleasedPoint{-1000.0f, -1000.0f};

bool contains(const std::vector<controls::Control*>& list, const controls::Control* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// The node and everything above it up to the screen's root are shown.
bool shown(const kesto::lib3d::node::Node* node) {
    // Any hidden node up the parent chain hides the control, even when the control's own node is
    // visible.
    for (; node; node = node->get_parent())
        if (!node->is_visible())
            return false;
    return true;
}

// 0 is the primary pointer and 1 the second. Any other device is ignored.
int pointer_of(const std::string& device) {
    if (device == "Mouse")
        return 0;
    if (device == "Mouse2")
        return 1;
    return -1;
}

} // namespace

PointingDeviceInputManager::PointingDeviceInputManager(Screen* screen) : screen_(screen) {
    position_[0] = position_[1] = {FLT_MIN, FLT_MIN};
    // Without an input manager, no events arrive. registered_ keeps the destructor from removing a
    // listener that was never added.
    if (kesto::input::Manager* manager = kesto::input::Manager::find()) {
        manager->AddListener(this);
        registered_ = true;
    }
}

PointingDeviceInputManager::~PointingDeviceInputManager() {
    if (registered_)
        if (kesto::input::Manager* manager = kesto::input::Manager::find())
            manager->RemoveListener(this);
}

void PointingDeviceInputManager::OnControlAdded(controls::Control& control) {
    // Only a control that has a hit shape when it is added is tracked. One given a shape later is
    // never hit-tested.
    if (control.GetImpl().GetHitShape())
        entries_.push_back(&control);
}

void PointingDeviceInputManager::OnControlRemoved(controls::Control& control) {
    std::erase(entries_, &control);
    std::erase(pressed_, &control);
    // Released at once rather than at the end of the event: whoever removed
    // the control may destroy it before the event is over.
    if (contains(hovered_, &control)) {
        std::erase(hovered_, &control);
        control.GetImpl().OnRelease(kReleasedPoint);
    }
}

void PointingDeviceInputManager::SetCamera(const kesto::lib3d::node::Camera* camera) {
    camera_ = camera;
    // The stored transform is used only while no camera is set. With a camera, GetTransform
    // computes a new one each call.
    transform_ = kesto::Matrix4::identity();
}

kesto::Matrix4 PointingDeviceInputManager::GetTransform() const {
    if (!camera_)
        return transform_;
    const kesto::Matrix4 view = camera_->compute_world_matrix().inverse();
    // Inverting projection times view maps device coordinates back into the scene.
    return (camera_->projection() * view).inverse();
}

kesto::Vector2f PointingDeviceInputManager::ToScene(kesto::Vector2f device) const {
    // Homogeneous: a perspective camera's inverse needs the divide.
    const kesto::Matrix4 transform = GetTransform();
    const auto& m = transform.m;
    const float x = device.x, y = device.y;
    // w is the bottom row applied to (x, y, 0, 1), so that the perspective divide can be done by
    // hand.
    const float w = m[3][0] * x + m[3][1] * y + m[3][3];
    const kesto::Vector3f p = transform.transform_point({x, y, 0});
    // For an orthographic camera w is 1 and the division is skipped.
    if (w != 0 && w != 1)
        return {p.x / w, p.y / w};
    return {p.x, p.y};
}

std::vector<controls::Control*> PointingDeviceInputManager::HitTest(kesto::Vector2f point) const {
    // Among the controls under the point, only those of the highest layer
    // count: a control of a higher layer hides the lower ones under it, and
    // only there.
    std::vector<controls::Control*> hits;
    // Controls are seen in the order they were added. A hit on layer 2 clears hits on layer 1, and
    // later layer 1 hits are skipped. Hits on the same layer are all kept.
    int layer = 0;
    for (controls::Control* control : entries_) {
        const controls::ControlImpl& impl = control->GetImpl();
        if (!control->IsEnabled())
            continue;
        // A control without a node is not checked for visibility.
        if (impl.GetNode() && !shown(impl.GetNode()))
            continue;
        if (!impl.GetHitShape() || !impl.GetHitShape()->Contains(point))
            continue;
        const int l = impl.GetLayer();
        if (!hits.empty() && l < layer)
            continue;
        if (hits.empty() || l > layer) {
            hits.clear();
            layer = l;
        }
        hits.push_back(control);
    }
    return hits;
}

void PointingDeviceInputManager::OnEvent(kesto::input::InputEvent& event) {
    if (!enabled_)
        return;
    const int pointer = pointer_of(event.device);
    if (pointer < 0)
        return;
    if (event.control == "Left Button") {
        // down_ drops a repeated press or a release without a press for that pointer.
        if (event.kind == kesto::input::kPressed && !down_[pointer])
            OnButton(pointer, true, event);
        else if (event.kind == kesto::input::kReleased && down_[pointer])
            OnButton(pointer, false, event);
    } else if (event.control == "Axis_X" || event.control == "Axis_Y") {
        if (const kesto::input::Device* device = kesto::input::find_device(event.device)) {
            const kesto::Vector2f scene =
                ToScene({float(device->value("Axis_X")), float(-device->value("Axis_Y"))});
            OnPointerMoved(pointer, scene);
        }
    }
}

void PointingDeviceInputManager::OnButton(int pointer, bool down, kesto::input::InputEvent& event) {
    const kesto::Vector2f at = position_[pointer];
    // Callbacks may remove controls (and so change the lists): work on
    // copies and skip controls that went meanwhile.
    if (down) {
        const std::vector<controls::Control*> hovered = hovered_;
        // Only the primary pointer records what was pressed, since clicks come only from it.
        if (pointer == 0)
            pressed_ = hovered;
        for (controls::Control* control : hovered) {
            if (!contains(entries_, control))
                continue;
            if (pointer == 0)
                control->GetImpl().OnPress(at);
            else
                control->GetImpl().OnPress2(at);
            // An exclusive handler keeps the controls after it in the list from hearing the press.
            // That only holds if the control is still registered.
            if (contains(entries_, control) && control->GetImpl().IsExclusiveHandler())
                break;
        }
        down_[pointer] = true;
        return;
    }
    const std::vector<controls::Control*> hovered = hovered_;
    for (controls::Control* control : hovered) {
        if (!contains(entries_, control))
            continue;
        if (pointer == 0)
            control->GetImpl().OnRelease(at);
        else
            control->GetImpl().OnRelease2(at);
        if (contains(entries_, control) && control->GetImpl().IsExclusiveHandler())
            break;
    }
    // Clicks and left-behind releases are handled only for the primary pointer.
    if (pointer == 0) {
        const std::vector<controls::Control*> pressed = pressed_;
        // A control pressed and then left behind still hears the release
        // (it went up when pressed and must come down), but gets no click.
        for (controls::Control* control : pressed)
            if (contains(entries_, control) && !contains(hovered, control))
                control->GetImpl().OnRelease(at);
        for (controls::Control* control : pressed) {
            // A click needs the control to be hovered both at press and at release. hovered_ is
            // read fresh, because release callbacks may have changed it.
            if (!contains(entries_, control) || !contains(hovered_, control))
                continue;
            control->GetImpl().OnClick(at);
            if (!contains(entries_, control))
                continue;
            // A consuming control marks the event handled for other listeners.
            if (control->GetImpl().IsConsuming())
                event.handled = true;
            if (control->GetImpl().IsExclusiveHandler())
                break;
        }
        // Cleared after the clicks, so the next press starts with a fresh set.
        pressed_.clear();
    }
    down_[pointer] = false;
}

void PointingDeviceInputManager::OnPointerMoved(int pointer, kesto::Vector2f p) {
    const kesto::Vector2f last = position_[pointer];
    if (std::fabs(p.x - last.x) <= kMoveThreshold && std::fabs(p.y - last.y) <= kMoveThreshold)
        return;
    position_[pointer] = p;
    // The second pointer does no hit testing. Its moves go to the controls that the primary
    // pointer hovers.
    if (pointer == 1) {
        const std::vector<controls::Control*> hovered = hovered_;
        for (controls::Control* control : hovered)
            if (contains(entries_, control))
                control->GetImpl().OnMove2(p);
        return;
    }
    const std::vector<controls::Control*> now = HitTest(p);
    const std::vector<controls::Control*> before = hovered_;
    // hovered_ is updated before any callback, so a callback that removes a control sees the new
    // set.
    hovered_ = now;
    // All leaves come before any enter, and every hovered control then gets the move, new ones
    // included.
    for (controls::Control* control : before)
        if (!contains(now, control) && contains(entries_, control))
            control->GetImpl().OnLeave();
    for (controls::Control* control : now)
        if (!contains(before, control) && contains(entries_, control))
            control->GetImpl().OnEnter();
    const std::vector<controls::Control*> hovered = hovered_;
    for (controls::Control* control : hovered)
        if (contains(entries_, control))
            control->GetImpl().OnMove(p);
}

} // namespace game::input
