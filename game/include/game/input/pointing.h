#pragma once
// Pointer routing: each screen hands the mouse to its controls.
//
// The collection listens to the input manager while its screen lives. It
// takes events of the devices "Mouse" (pointer 0) and "Mouse2" (pointer 1)
// only, reads the device's "Axis_X" and negated "Axis_Y" (both -1 .. 1 over
// the picture the game draws) and maps them through the inverse of the
// screen camera's view and projection into scene coordinates. The mouse
// device already sees positions in the game's picture: in full screen the
// window maps pointer pixels back through the letterbox, so points on the
// black bars fall outside -1 .. 1 and hit nothing that lies on the screen.
//
// Hit test: walk the controls in the order they were added; skip disabled
// ones and those whose node (or an ancestor of it) is hidden; collect those
// whose hit shape contains the point, keeping only the highest "Layer" among
// them.
//
// Pointer 0: a move runs the hit test (OnLeave for those no longer under the
// pointer, OnEnter for the new ones, then OnMove for all hovered); a press
// sends OnPress to the hovered controls; a release sends OnRelease to the
// hovered ones and to those pressed but no longer hovered, then OnClick to
// those pressed and still hovered. A control
// with the property "ExclusiveHandler" true stops the press, release and
// click from reaching the controls after it. A move smaller than 0.0001 on
// both axes is ignored. A control removed from the screen while hovered gets
// OnRelease at (-1000, -1000) as it is removed.
//
// The collection starts disabled; the screen enables it when it becomes
// usable and disables it while covered. Main thread only.

#include "kesto/input/input.h"
#include "kesto/math.h"

#include <vector>

namespace kesto::lib3d::node {
class Camera;
}
namespace game {
class Screen;
}
namespace game::controls {
class Control;
}

namespace game::input {

class PointingDeviceInputManager : public kesto::input::Listener {
public:
    // Registers with the input manager when there is one.
    explicit PointingDeviceInputManager(Screen* screen);
    ~PointingDeviceInputManager() override;
    PointingDeviceInputManager(const PointingDeviceInputManager&) = delete;
    PointingDeviceInputManager& operator=(const PointingDeviceInputManager&) = delete;

    // Control-added listener of the screen: controls with a hit shape join.
    void OnControlAdded(controls::Control& control);
    // The screen removes a control: it leaves the hit entries, and if hovered
    // it is released at once.
    void OnControlRemoved(controls::Control& control);

    // Device coordinates -> scene coordinates through the camera, as it
    // stands when each event arrives (a camera that moves is followed); null
    // restores the identity.
    void SetCamera(const kesto::lib3d::node::Camera* camera);
    // A fixed transform instead of a camera.
    void SetTransform(const kesto::Matrix4& transform) {
        camera_ = nullptr;
        transform_ = transform;
    }
    kesto::Matrix4 GetTransform() const;
    // A device position (x right, y up, -1 .. 1) in scene coordinates.
    kesto::Vector2f ToScene(kesto::Vector2f device) const;

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }

    std::vector<controls::Control*> HitTest(kesto::Vector2f scene_point) const;

    void OnEvent(kesto::input::InputEvent& event) override;

    const std::vector<controls::Control*>& GetHovered() const { return hovered_; }
    const std::vector<controls::Control*>& GetPressed() const { return pressed_; }
    // Last scene position of a pointer (the smallest positive float on both
    // axes until it moved).
    kesto::Vector2f GetPosition(int pointer) const { return position_[pointer]; }
    bool IsButtonDown(int pointer) const { return down_[pointer]; }

private:
    void OnButton(int pointer, bool down, kesto::input::InputEvent& event);
    void OnPointerMoved(int pointer, kesto::Vector2f position);

    Screen* screen_;
    std::vector<controls::Control*> entries_;
    const kesto::lib3d::node::Camera* camera_ = nullptr; // the screen's, outlives this
    kesto::Matrix4 transform_ = kesto::Matrix4::identity();
    std::vector<controls::Control*> pressed_;
    std::vector<controls::Control*> hovered_;
    kesto::Vector2f position_[2];
    bool down_[2] = {false, false};
    bool enabled_ = false;
    bool registered_ = false;
};

using HitTestingControlCollection = PointingDeviceInputManager;

} // namespace game::input
