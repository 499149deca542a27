#pragma once
// Combining steps: groups that run side by side and chains that run one
// after another.

#include "game/animation/base_animation.h"

#include <deque>
#include <memory>
#include <vector>

namespace game {

// Advances every unfinished child by the same dt; finished when all are.
// The group's own duration stays 1 s. Children's OnStart and OnFinish are
// not called by the group. A node-bound child added to a group that has a
// node is moved to that node.
class ParallelAnimation : public NodeAnimation {
public:
    explicit ParallelAnimation(Node* node = nullptr);
    template <class... Steps>
    explicit ParallelAnimation(Node* node, std::unique_ptr<Steps>... steps) : ParallelAnimation(node) {
        (Add(std::move(steps)), ...);
    }

    void Add(std::unique_ptr<BaseAnimation> step);
    // The node when there is one, else none (nullptr).
    const void* Target() const override;
    void Advance(float dt) override;
    bool IsFinished() const override;
    void Apply(float value) override;
    void SetNode(Node* node) override;

    std::size_t Size() const { return children_.size(); }

private:
    bool has_node_ = false;
    std::vector<std::unique_ptr<BaseAnimation>> children_;
};

// Runs its steps one after another. A step that ends passes nothing of the
// frame's time on: the next one starts on the following Advance.
class SequenceAnimation : public BaseAnimation {
public:
    SequenceAnimation();
    SequenceAnimation(std::unique_ptr<BaseAnimation> a, std::unique_ptr<BaseAnimation> b);
    SequenceAnimation(std::unique_ptr<BaseAnimation> a, std::unique_ptr<BaseAnimation> b,
                      std::unique_ptr<BaseAnimation> c);
    SequenceAnimation(std::unique_ptr<BaseAnimation> a, std::unique_ptr<BaseAnimation> b,
                      std::unique_ptr<BaseAnimation> c, std::unique_ptr<BaseAnimation> d);

    void Append(std::unique_ptr<BaseAnimation> step);
    const void* Target() const override;
    void Advance(float dt) override;
    bool IsFinished() const override { return steps_.empty(); }
    bool IsNodeAnimation() const override { return false; }

    std::size_t Size() const { return steps_.size(); }
    BaseAnimation* Front() const { return steps_.empty() ? nullptr : steps_.front().get(); }

private:
    std::deque<std::unique_ptr<BaseAnimation>> steps_;
    bool start_pending_ = true;
};

} // namespace game
