#pragma once
// Timed steps that animate scene nodes and values from code.
//
// A step runs for a duration (seconds) and applies an eased value from 0 to
// 1 to whatever it drives. Steps are combined into ParallelAnimation groups
// and SequenceAnimation chains and played by the AnimationPlayer under a
// group name per target. Time arrives as dt; nothing here reads a clock.
//
// Whoever starts a step calls OnStart once before its first Advance; when a
// step ends normally its owner calls OnFinish once (which runs the finished
// callback) and destroys it. Steps removed early are destroyed without
// OnFinish. Main thread only.

#include "game/animation/easing.h"

#include "kesto/animate/target.h"
#include "kesto/math.h"

#include <functional>
#include <memory>

namespace kesto::animate {
class Animation;
}
namespace kesto::lib3d::node {
class Node;
}

namespace game {

class BaseAnimation {
public:
    using FinishedCallback = std::function<void(BaseAnimation&)>;

    explicit BaseAnimation(float duration = 1.0f);
    virtual ~BaseAnimation();
    BaseAnimation(const BaseAnimation&) = delete;
    BaseAnimation& operator=(const BaseAnimation&) = delete;

    // The key the player files this step under.
    virtual const void* Target() const;
    // elapsed := t, then Apply(curve(t / duration)).
    virtual void SetTime(float t);
    virtual float Elapsed() const;
    // Writes the eased value (0 to 1) to what the step drives.
    virtual void Apply(float value);
    // Once, when the step ends normally: runs the finished callback.
    virtual void OnFinish();
    // Once, before the first Advance.
    virtual void OnStart();
    // elapsed += dt, wrapped when looping and clamped otherwise; then Apply.
    virtual void Advance(float dt);
    // Not looping and the duration has run out.
    virtual bool IsFinished() const;
    virtual bool IsNodeAnimation() const;

    void SetFinishedCallback(FinishedCallback callback);
    void SetCurve(std::unique_ptr<EasingCurve> curve);
    void SetLooped(bool looped) { looped_ = looped; }
    bool IsLooped() const { return looped_; }
    float Duration() const { return duration_; }
    bool IsStarted() const { return started_; }
    void SetStarted(bool started) { started_ = started; }

protected:
    float Ease(float progress) const { return curve_->value(progress); }

    bool looped_ = false;
    float elapsed_ = 0;
    float duration_ = 1.0f;
    bool started_ = false;
    FinishedCallback finished_;
    bool has_finished_callback_ = false;
    std::unique_ptr<EasingCurve> curve_;
};

// Base of the steps bound to a scene node. The node is held weakly: when it
// is destroyed the step counts as finished.
class NodeAnimation : public BaseAnimation {
public:
    using Node = kesto::lib3d::node::Node;

    NodeAnimation(Node* node, float duration);
    // Destroys the node too when it owns it.
    ~NodeAnimation() override;

    const void* Target() const override;
    bool IsFinished() const override;
    bool IsNodeAnimation() const override { return true; }
    virtual void SetNode(Node* node);

    Node* GetNode() const;
    // When set, destroying the step destroys the node.
    void SetOwnsNode(bool owns) { owns_node_ = owns; }

protected:
    kesto::animate::TargetRef<Node> node_;
    bool owns_node_ = false;
};

// Shows or hides through "Transparency": fades in from 1 to 0, out from 0
// to 1, to the node alone or its whole subtree.
class FadeAnimation : public NodeAnimation {
public:
    FadeAnimation(Node* node, float duration, bool fade_out, bool non_recursive = false);
    void OnStart() override;
    void Apply(float value) override;
    void OnFinish() override;

private:
    bool fade_out_;
    bool non_recursive_;
};

class MoveAnimation : public NodeAnimation {
public:
    MoveAnimation(Node* node, float duration, kesto::Vector3f end);
    // A move by an offset from where the node is now.
    static std::unique_ptr<MoveAnimation> By(Node* node, float duration, kesto::Vector3f offset);
    void Apply(float value) override;
    void SetNode(Node* node) override;

private:
    kesto::Vector3f from_;
    kesto::Vector3f end_;
};

class ScaleAnimation : public NodeAnimation {
public:
    ScaleAnimation(Node* node, float duration, kesto::Vector3f end);
    void Apply(float value) override;
    void SetNode(Node* node) override;

private:
    kesto::Vector3f from_;
    kesto::Vector3f end_;
};

// Turns about z from one angle to another (radians).
class RotateAnimation : public NodeAnimation {
public:
    RotateAnimation(Node* node, float duration, float start, float end);
    void Apply(float value) override;

private:
    float start_;
    float end_;
};

// Closes in on another node (plus an offset) by the eased fraction of the
// remaining distance each time it applies.
class FollowAnimation : public NodeAnimation {
public:
    FollowAnimation(Node* node, float duration, Node* followed, kesto::Vector3f offset);
    void Apply(float value) override;

private:
    kesto::animate::TargetRef<Node> followed_;
    kesto::Vector3f offset_;
    kesto::Vector3f goal_;
};

// Toggles "SpecularLevel" between 0 and 1 every period seconds.
class BlinkAnimation : public NodeAnimation {
public:
    BlinkAnimation(Node* node, float duration, float period);
    void Apply(float value) override;

private:
    float period_;
};

// Plays an engine animation (".anim") bound to the node.
class ResourceAnimation : public NodeAnimation {
public:
    // Loads through SharedAnimations.
    ResourceAnimation(Node* node, const std::string& name);
    ResourceAnimation(Node* node, std::unique_ptr<kesto::animate::Animation> animation);
    ~ResourceAnimation() override;

    void Advance(float dt) override;
    bool IsFinished() const override;
    void SetNode(Node* node) override;
    kesto::animate::Animation* GetAnimation() const { return animation_.get(); }

private:
    std::unique_ptr<kesto::animate::Animation> animation_;
};

// Waits; every wait is a target of its own.
class WaitAnimation : public BaseAnimation {
public:
    explicit WaitAnimation(float duration) : BaseAnimation(duration) {}
    const void* Target() const override { return this; }
};

// Drives a number in memory from its value at start to an end value,
// reporting each change. The address is the target.
template <class V> class BasicValueAnimation : public BaseAnimation {
public:
    using Callback = std::function<void(V*)>;

    BasicValueAnimation(V* value, float duration, V end, Callback on_change, Callback on_end = {})
        : BaseAnimation(duration), value_(value), from_(*value), end_(end),
          on_change_(std::move(on_change)), on_end_(std::move(on_end)) {}

    const void* Target() const override { return value_; }
    void OnStart() override { from_ = *value_; }
    void Apply(float e) override;
    void OnFinish() override {
        if (on_end_)
            on_end_(value_);
        BaseAnimation::OnFinish();
    }

private:
    V* value_;
    V from_;
    V end_;
    Callback on_change_;
    Callback on_end_;
};

template <> void BasicValueAnimation<float>::Apply(float e);
template <> void BasicValueAnimation<int>::Apply(float e);

using ValueAnimation = BasicValueAnimation<float>;
using IntValueAnimation = BasicValueAnimation<int>;

} // namespace game
