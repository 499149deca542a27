/*
 * A slider whose value is the pointer's horizontal place on the track (its hit rectangle) as a
 * fraction, 0 at the left edge and 1 at the right, reported through value_changed_ on press, on
 * drag and on release.
 */
#include "game/controls/control.h"

#include <algorithm>

namespace game::controls {

kesto::Atom Slider::GetClassName() const {
    return kesto::Atom("Slider");
}

kesto::Rectf Slider::Track() const {
    if (auto* rect = dynamic_cast<const RectangleHitShape*>(GetHitShape()))
        return rect->GetRect();
    return DefaultHitRectangle();
}

double Slider::ValueAt(float x, bool clamp) const {
    const kesto::Rectf track = Track();
    // A track of zero or negative width keeps the current value rather than dividing by zero.
    if (track.width <= 0)
        return value_;
    if (clamp)
        x = std::clamp(x, track.left, track.left + track.width);
    // With the track left at 100 and 200 wide, x = 150 gives 0.25. Clamping keeps a drag past
    // either end at 0 or 1.
    return (double(x) - track.left) / track.width;
}

void Slider::OnPress(Point p) {
    if (!IsEnabled())
        return;
    pressed_ = true;
    // A press is not clamped, so its value reflects the raw point, which lies within the hit
    // shape.
    value_ = ValueAt(p.x, false);
    value_changed_(value_);
    press_(p);
}

void Slider::OnMove(Point p) {
    if (!IsEnabled())
        return;
    // Only a drag moves the thumb: a pointer passing over the track leaves
    // the value alone.
    if (pressed_) {
        value_ = ValueAt(p.x, true);
        value_changed_(value_);
    }
    move_(p);
}

void Slider::OnRelease(Point p) {
    if (!IsEnabled())
        return;
    if (pressed_) {
        pressed_ = false;
        value_ = ValueAt(p.x, true);
        value_changed_(value_);
    }
    release_(p);
}

} // namespace game::controls
