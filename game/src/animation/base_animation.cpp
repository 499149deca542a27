/*
 * Implements the steps AnimationPlayer runs. A timed base turns elapsed time into 0..1 progress
 * and passes it through Ease to Apply. Node animations write that value into a scene node's
 * position, scale, rotation, transparency or attributes, and finish early once their node is gone.
 * ResourceAnimation instead drives a loaded animation bound to the node, and BasicValueAnimation
 * writes into a plain value and reports the change.
 */
#include "game/animation/base_animation.h"

#include "game/animation/animation_player.h"

#include "kesto/animate/animation.h"
#include "kesto/lib3d/node/node.h"

#include <cmath>
#include <limits>

namespace game {

using kesto::Atom;
using kesto::Vector3f;
using kesto::lib3d::node::Node;

namespace {

const Atom& atom_transparency() { static const Atom a("Transparency"); return a; }
const Atom& atom_specular_level() { static const Atom a("SpecularLevel"); return a; }

// Visits node first, then, if recursive, each descendant depth-first.
template <class F> void for_subtree(Node& node, bool recursive, const F& f) {
    f(node);
    if (recursive)
        for (const auto& child : node.children())
            for_subtree(*child, true, f);
}

} // namespace

// ---- BaseAnimation -------------------------------------------------------------

BaseAnimation::BaseAnimation(float duration) : duration_(duration), curve_(std::make_unique<Linear>()) {}
BaseAnimation::~BaseAnimation() = default;

const void* BaseAnimation::Target() const { return nullptr; }

// Seeks without touching the started flag; a zero duration applies full progress.
void BaseAnimation::SetTime(float t) {
    elapsed_ = t;
    Apply(Ease(duration_ > 0 ? t / duration_ : 1.0f));
}

float BaseAnimation::Elapsed() const { return elapsed_; }
void BaseAnimation::Apply(float) {}

void BaseAnimation::OnFinish() {
    if (has_finished_callback_)
        finished_(*this);
}

void BaseAnimation::OnStart() {}

// Past the end, a looped step wraps back by one duration and any other step clamps to it. Example:
// duration 2, looped, elapsed 1.5 and dt 1 give 2.5, which wraps to 0.5 and progress 0.25 before
// easing.
void BaseAnimation::Advance(float dt) {
    elapsed_ += dt;
    if (elapsed_ > duration_) {
        if (looped_ && duration_ > 0)
            elapsed_ -= duration_;
        else
            elapsed_ = duration_;
    }
    // A zero duration (waits only) is complete at once.
    Apply(Ease(duration_ > 0 ? elapsed_ / duration_ : 1.0f));
}

// A looped step never finishes by time here.
bool BaseAnimation::IsFinished() const { return !looped_ && duration_ <= elapsed_; }
bool BaseAnimation::IsNodeAnimation() const { return false; }

// The flag lets OnFinish skip the call when no callback was ever set.
void BaseAnimation::SetFinishedCallback(FinishedCallback callback) {
    finished_ = std::move(callback);
    has_finished_callback_ = true;
}

// A null curve falls back to linear, so curve_ is never null.
void BaseAnimation::SetCurve(std::unique_ptr<EasingCurve> curve) {
    curve_ = curve ? std::move(curve) : std::make_unique<Linear>();
}

// ---- NodeAnimation ---------------------------------------------------------------

NodeAnimation::NodeAnimation(Node* node, float duration) : BaseAnimation(duration), node_(node) {}

NodeAnimation::~NodeAnimation() {
    if (owns_node_)
        delete node_.get(); // also takes it out of its parent's list
}

const void* NodeAnimation::Target() const { return node_.get(); }

Node* NodeAnimation::GetNode() const { return node_.get(); }

// A step is also finished once its node is gone, so the player drops steps whose node was
// destroyed.
bool NodeAnimation::IsFinished() const { return BaseAnimation::IsFinished() || !node_.get(); }

// This version only swaps the node; subclasses that cache start values re-read them.
void NodeAnimation::SetNode(Node* node) { node_.reset(node); }

// ---- FadeAnimation ------------------------------------------------------------------

FadeAnimation::FadeAnimation(Node* node, float duration, bool fade_out, bool non_recursive)
    : NodeAnimation(node, duration), fade_out_(fade_out), non_recursive_(non_recursive) {}

// Shows the node, and its subtree unless non_recursive_ is set, so a fade-in that starts from
// hidden becomes visible.
void FadeAnimation::OnStart() {
    if (Node* node = GetNode())
        for_subtree(*node, !non_recursive_, [](Node& n) { n.set_visible(true); });
}

// A fade-out makes transparency follow progress, and a fade-in runs it from 1 to 0. Example: a
// fade-in at progress 0.25 sets transparency 0.75.
void FadeAnimation::Apply(float value) {
    double transparency = fade_out_ ? value : 1.0 - value;
    if (Node* node = GetNode())
        for_subtree(*node, !non_recursive_,
                    [&](Node& n) { n.set_attribute(atom_transparency(), transparency); });
}

// Only a fade-out hides the nodes at the end. The base call then runs the finished callback.
void FadeAnimation::OnFinish() {
    if (fade_out_)
        if (Node* node = GetNode())
            for_subtree(*node, !non_recursive_, [](Node& n) { n.set_visible(false); });
    NodeAnimation::OnFinish();
}

// ---- Move, Scale, Rotate, Follow, Blink ----------------------------------------------

MoveAnimation::MoveAnimation(Node* node, float duration, Vector3f end)
    : NodeAnimation(node, duration), from_(node ? node->get_position() : Vector3f{}), end_(end) {}

// The end point is fixed at creation from the node's current position, so later moves of the node
// do not shift it.
std::unique_ptr<MoveAnimation> MoveAnimation::By(Node* node, float duration, Vector3f offset) {
    Vector3f from = node ? node->get_position() : Vector3f{};
    return std::make_unique<MoveAnimation>(node, duration, from + offset);
}

// Interpolates from the position recorded at construction or in SetNode, not from the live
// position.
void MoveAnimation::Apply(float value) {
    if (Node* node = GetNode())
        node->set_position(from_ + (end_ - from_) * value);
}

// Re-reads the start so that a step adopted by a group moves from the new node's position.
void MoveAnimation::SetNode(Node* node) {
    NodeAnimation::SetNode(node);
    if (node)
        from_ = node->get_position();
}

// Without a node, the start scale is 1,1,1.
ScaleAnimation::ScaleAnimation(Node* node, float duration, Vector3f end)
    : NodeAnimation(node, duration), from_(node ? node->get_scale() : Vector3f{1, 1, 1}), end_(end) {}

void ScaleAnimation::Apply(float value) {
    if (Node* node = GetNode())
        node->set_scale(from_ + (end_ - from_) * value);
}

void ScaleAnimation::SetNode(Node* node) {
    NodeAnimation::SetNode(node);
    if (node)
        from_ = node->get_scale();
}

RotateAnimation::RotateAnimation(Node* node, float duration, float start, float end)
    : NodeAnimation(node, duration), start_(start), end_(end) {}

// Sets rotation about z only, and resets the x and y rotation to 0.
void RotateAnimation::Apply(float value) {
    if (Node* node = GetNode())
        node->set_rotation({0, 0, start_ + (end_ - start_) * value});
}

FollowAnimation::FollowAnimation(Node* node, float duration, Node* followed, Vector3f offset)
    : NodeAnimation(node, duration), followed_(followed), offset_(offset),
      goal_(followed ? followed->get_position() : Vector3f{}) {}

// goal_ is refreshed each call from the followed node plus offset, and keeps its last value once
// that node is gone. The node moves by the eased value as a fraction of the remaining distance:
// from 0 toward 10 at value 0.5, it lands on 5.
void FollowAnimation::Apply(float value) {
    if (Node* followed = followed_.get())
        goal_ = followed->get_position() + offset_;
    if (Node* node = GetNode()) {
        Vector3f p = node->get_position();
        node->set_position(p + (goal_ - p) * value);
    }
}

BlinkAnimation::BlinkAnimation(Node* node, float duration, float period)
    : NodeAnimation(node, duration), period_(period) {}

void BlinkAnimation::Apply(float value) {
    if (Node* node = GetNode()) {
        // phase is the index of the period that the eased time falls in. Odd periods set the level
        // to 1 and even ones to 0. Example: duration 2, period 0.5 and value 0.6 give floor(2.4) =
        // 2, so the level is 0.
        long long phase = static_cast<long long>(std::floor(duration_ * value / period_));
        node->set_attribute(atom_specular_level(), double(phase & 1));
    }
}

// ---- ResourceAnimation -------------------------------------------------------------------

ResourceAnimation::ResourceAnimation(Node* node, const std::string& name)
    : ResourceAnimation(node, SharedAnimations::Instance().Load(name)) {}

// The duration 1 is nominal, because Advance and IsFinished below use the resource's own clock.
ResourceAnimation::ResourceAnimation(Node* node, std::unique_ptr<kesto::animate::Animation> animation)
    : NodeAnimation(node, 1.0f), animation_(std::move(animation)) {
    // Bound at once so that the animation drives the given node.
    if (node && animation_)
        animation_->bind(*node, true);
}

ResourceAnimation::~ResourceAnimation() = default;

// Bypasses the base clamp and Apply. elapsed_ only counts time, while the resource advances itself
// and wraps when looped.
void ResourceAnimation::Advance(float dt) {
    elapsed_ += dt;
    if (!animation_ || !GetNode())
        return;
    if (looped_)
        animation_->advance_looped(dt);
    else
        animation_->advance(dt);
}

// Done when the node or the animation is missing, or when the resource's time has reached its
// length.
bool ResourceAnimation::IsFinished() const {
    if (!GetNode() || !animation_)
        return true;
    return std::fabs(animation_->length() - animation_->time()) < 2.220446e-16;
}

void ResourceAnimation::SetNode(Node* node) {
    NodeAnimation::SetNode(node);
    if (node && animation_) {
        animation_ = animation_->copy(); // bound once only: rebind a fresh copy
        animation_->bind(*node, true);
    }
}

// ---- values ---------------------------------------------------------------------------------

template <> void BasicValueAnimation<float>::Apply(float e) {
    *value_ = from_ + (end_ - from_) * e;
    // The callback, if set, runs after the new value is written.
    if (on_change_)
        on_change_(value_);
}

// The int version truncates the scaled difference toward zero. From 0 to 10 at 0.55 this gives 5,
// and from 10 to 0 it gives 10 + trunc(-5.5) = 5.
template <> void BasicValueAnimation<int>::Apply(float e) {
    *value_ = from_ + static_cast<int>(std::trunc(float(end_ - from_) * e));
    if (on_change_)
        on_change_(value_);
}

} // namespace game
