/*
 * A button control made of a list of named states, each of which may hold an animation bound to
 * the control's node. Pointer events and enabled changes switch the current state. Update plays
 * the current state's animation forward once, up to its end. Press, release and click are also
 * passed on to press_, release_, click_ and clicked_.
 */
#include "game/controls/control.h"
#include "kesto/animate/animation.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"

namespace game::controls {

Button::Button() {
    // The default rectangle is huge, so every point hits until a HitTest rectangle replaces it.
    SetHitShape(std::make_unique<RectangleHitShape>(DefaultHitRectangle()));
}
Button::~Button() = default;

kesto::Atom Button::GetClassName() const {
    return kesto::Atom("Button");
}

kesto::Atom Button::Normal() {
    static const kesto::Atom name("normal");
    return name;
}
kesto::Atom Button::Up() {
    static const kesto::Atom name("up");
    return name;
}
kesto::Atom Button::Highlight() {
    static const kesto::Atom name("highlight");
    return name;
}
kesto::Atom Button::Disable() {
    static const kesto::Atom name("disable");
    return name;
}

void Button::OnNodeNameChanged() {
    ControlImpl::OnNodeNameChanged();
    // A button needs a node, so a name that finds none throws.
    if (!node_)
        throw kesto::Gluck("game::controls::ButtonImpl::OnNodeNameChanged",
                           "Failed to find node \"" + GetNodeName() + "\"");
}

bool Button::HasState(kesto::Atom name) const {
    for (const State& state : states_)
        if (state.name == name)
            return true;
    return false;
}

// Returns null when no state matches the current name or the matching state has no animation.
kesto::animate::Animation* Button::GetStateAnimation() const {
    for (const State& state : states_)
        if (state.name == current_)
            return state.animation.get();
    return nullptr;
}

// Throws if an animation is given but there is no node or binding fails; a state without an
// animation is accepted. The first state added becomes current.
void Button::AddState(kesto::Atom name, std::unique_ptr<kesto::animate::Animation> animation) {
    if (animation && (!node_ || !animation->bind(*node_, true)))
        throw kesto::Gluck("game::controls::ControlStateLoader::OnNode",
                           "Failed to bind animation to a node");
    const bool first = states_.empty();
    states_.push_back(State{name, std::move(animation)});
    if (first)
        current_ = name;
    // Binding applied the new state's start to the node: show the current
    // state again (the first one at its end).
    if (kesto::animate::Animation* shown = GetStateAnimation())
        shown->set_time(first ? shown->length() : shown->time());
}

// Unknown names and the current state are ignored. The new state's animation is rewound to just
// before 0 instead of being shown at once: with length 2, it is set to -0.002.
void Button::SetState(kesto::Atom name) {
    if (name == current_)
        return;
    for (State& state : states_) {
        if (state.name != name)
            continue;
        current_ = name;
        // Just before the start, so keys at time 0 apply on the first step.
        if (state.animation)
            state.animation->set_time(-0.001 * state.animation->length());
        return;
    }
}

// The current animation runs forward once and stops at its length; it never loops.
void Button::Update(double dt) {
    if (kesto::animate::Animation* animation = GetStateAnimation();
        animation && animation->time() < animation->length())
        animation->advance(dt);
    ControlImpl::Update(dt);
}

void Button::OnPress(Point p) {
    if (!IsEnabled())
        return;
    SetState(Up());
    press_(p);
}

void Button::OnRelease(Point p) {
    if (!IsEnabled())
        return;
    SetState(Normal());
    release_(p);
}

void Button::OnClick(Point p) {
    if (!IsEnabled())
        return;
    // A click outside the hit shape is dropped, and with no shape every click counts.
    if (HitShape* shape = GetHitShape(); shape && !shape->Contains(p))
        return;
    click_(p);
    // clicked_ fires only when the impl belongs to a Control.
    if (Control* control = GetControl())
        clicked_(*control);
}

void Button::OnEnter() {
    if (!IsEnabled())
        return;
    SetState(Up());
}

void Button::OnLeave() {
    if (!IsEnabled())
        return;
    SetState(Normal());
}

// Unlike the pointer handlers, this runs even while disabled, so disabling switches to the disable
// state when one exists.
void Button::OnEnabledChanged(bool enabled) {
    SetState(enabled ? Normal() : Disable());
}

} // namespace game::controls
