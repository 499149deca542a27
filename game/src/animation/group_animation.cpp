/*
 * Combines steps into one player entry. ParallelAnimation advances all its children together and
 * finishes when every child has finished, optionally pointing node children at its own node.
 * SequenceAnimation runs its steps one after another, starting each one and firing its finish
 * callback itself.
 */
#include "game/animation/group_animation.h"

namespace game {

// ---- ParallelAnimation ------------------------------------------------------------

ParallelAnimation::ParallelAnimation(Node* node) : NodeAnimation(node, 1.0f), has_node_(node != nullptr) {}

// Null steps are ignored. A node child is moved onto the group's node only when the group has one.
void ParallelAnimation::Add(std::unique_ptr<BaseAnimation> step) {
    if (!step)
        return;
    if (has_node_ && step->IsNodeAnimation())
        static_cast<NodeAnimation&>(*step).SetNode(GetNode());
    children_.push_back(std::move(step));
}

const void* ParallelAnimation::Target() const {
    // Without a node of its own the group is filed under none, whatever its
    // children animate.
    return has_node_ ? NodeAnimation::Target() : nullptr;
}

// Children receive only Advance here: the group calls no child OnStart or OnFinish, and it leaves
// finished children alone.
void ParallelAnimation::Advance(float dt) {
    for (auto& child : children_)
        if (!child->IsFinished())
            child->Advance(dt);
}

// An empty group counts as finished at once.
bool ParallelAnimation::IsFinished() const {
    for (const auto& child : children_)
        if (!child->IsFinished())
            return false;
    return true;
}

void ParallelAnimation::Apply(float value) {
    for (auto& child : children_)
        child->Apply(value);
}

// Clearing the node leaves the children on the nodes they already had.
void ParallelAnimation::SetNode(Node* node) {
    NodeAnimation::SetNode(node);
    has_node_ = node != nullptr;
    if (has_node_)
        for (auto& child : children_)
            if (child->IsNodeAnimation())
                static_cast<NodeAnimation&>(*child).SetNode(node);
}

// ---- SequenceAnimation ---------------------------------------------------------------

SequenceAnimation::SequenceAnimation() = default;

SequenceAnimation::SequenceAnimation(std::unique_ptr<BaseAnimation> a, std::unique_ptr<BaseAnimation> b) {
    Append(std::move(a));
    Append(std::move(b));
}

SequenceAnimation::SequenceAnimation(std::unique_ptr<BaseAnimation> a, std::unique_ptr<BaseAnimation> b,
                                     std::unique_ptr<BaseAnimation> c)
    : SequenceAnimation(std::move(a), std::move(b)) {
    Append(std::move(c));
}

SequenceAnimation::SequenceAnimation(std::unique_ptr<BaseAnimation> a, std::unique_ptr<BaseAnimation> b,
                                     std::unique_ptr<BaseAnimation> c, std::unique_ptr<BaseAnimation> d)
    : SequenceAnimation(std::move(a), std::move(b), std::move(c)) {
    Append(std::move(d));
}

void SequenceAnimation::Append(std::unique_ptr<BaseAnimation> step) {
    if (step)
        steps_.push_back(std::move(step));
}

// The target follows the current front step, so it changes as steps complete; an empty sequence is
// filed under null.
const void* SequenceAnimation::Target() const {
    return steps_.empty() ? nullptr : steps_.front()->Target();
}

// A step is started on the call after its predecessor finished. Time left over from the finishing
// frame is not carried into it.
void SequenceAnimation::Advance(float dt) {
    if (steps_.empty())
        return;
    BaseAnimation& step = *steps_.front();
    if (start_pending_) {
        step.SetStarted(true);
        step.OnStart();
    }
    step.Advance(dt);
    if (step.IsFinished()) {
        // Out of the list before its callback runs, so the callback may
        // append to this sequence safely.
        std::unique_ptr<BaseAnimation> done = std::move(steps_.front());
        steps_.pop_front();
        done->OnFinish();
        // The next front step is started on the following Advance.
        start_pending_ = true;
    } else {
        start_pending_ = false;
    }
}

} // namespace game
