/*
 * Unit tests for single animation steps and groups, driven directly without the player. They cover
 * easing curves at fixed points, the base timing rules (clamping, wrapping when looped, zero
 * duration), and node steps writing position, scale, rotation and attributes. Further tests cover
 * follow, fade, node lifetime and ownership, value steps, parallel and sequence groups, and a step
 * that plays a parsed engine animation. Probe records the Transparency and SpecularLevel numbers
 * that steps write by name, so the attribute-driven steps can be checked.
 */
#include "game/animation/group_animation.h"

#include "kesto/animate/animation.h"
#include "kesto/lib3d/node/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using kesto::Atom;
using kesto::Vector3f;
using kesto::lib3d::node::Node;

// A node that keeps the values steps write by name.
class Probe : public Node {
public:
    using Node::Node;
    using Node::set_attribute;
    // Stores the two watched attributes and reports them handled. Every other name goes to Node so
    // normal attributes keep working.
    bool set_attribute(Atom name, double value) override {
        if (name == Atom("Transparency")) {
            transparency = value;
            return true;
        }
        if (name == Atom("SpecularLevel")) {
            specular = value;
            return true;
        }
        return Node::set_attribute(name, value);
    }
    // -1 marks a value no step has written yet.
    double transparency = -1;
    double specular = -1;
};

// At t = 0.25, QuartIn gives 0.25^4 = 0.00390625 and QuartOut gives 1 − 0.75^4 = 1 − 0.31640625.
// QuartInOut gives 8 × 0.25^4 = 0.03125, and at 0.75 its mirror value is 1 − 0.03125. Every curve
// must also map 0 to 0 and 1 to 1.
TEST(EasingTest, CurvesAtKnownPoints) {
    struct Case {
        std::unique_ptr<game::EasingCurve> curve;
        float at_quarter;
    };
    Case cases[] = {
        {std::make_unique<game::Linear>(), 0.25f},
        {std::make_unique<game::SineIn>(), 1.0f - std::cos(3.1415925f / 8)},
        {std::make_unique<game::SineOut>(), std::sin(3.1415925f / 8)},
        {std::make_unique<game::SineInOut>(), (1.0f - std::cos(3.1415925f / 4)) * 0.5f},
        {std::make_unique<game::QuartIn>(), 0.00390625f},
        {std::make_unique<game::QuartOut>(), 1.0f - 0.31640625f},
        {std::make_unique<game::QuartInOut>(), 8 * 0.00390625f},
    };
    for (auto& c : cases) {
        EXPECT_FLOAT_EQ(c.curve->value(0.25f), c.at_quarter);
        EXPECT_NEAR(c.curve->value(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(c.curve->value(1.0f), 1.0f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(game::QuartInOut().value(0.75f), 1.0f - 8 * 0.00390625f);
}

// Advances of 0.4 s and 0.8 s make 1.2 s, which clamps to the 1 s duration. A looped step wraps
// 1.25 s to 0.25 s instead. A zero-length step finishes on its first Advance.
TEST(StepTest, BaseTimingClampsOrWraps) {
    game::WaitAnimation step(1.0f);
    step.Advance(0.4f);
    EXPECT_FALSE(step.IsFinished());
    step.Advance(0.8f);
    EXPECT_FLOAT_EQ(step.Elapsed(), 1.0f);
    EXPECT_TRUE(step.IsFinished());

    game::WaitAnimation loop(1.0f);
    loop.SetLooped(true);
    loop.Advance(1.25f);
    EXPECT_FLOAT_EQ(loop.Elapsed(), 0.25f);
    EXPECT_FALSE(loop.IsFinished());

    game::WaitAnimation zero(0.0f);
    zero.Advance(0.016f);
    EXPECT_TRUE(zero.IsFinished());
}

// The move goes from (10,0,0) to (20,10,0) over 2 s, so at 1 s it is half way: (15,5,0). By adds
// (0,0,4) to where the node already is.
TEST(StepTest, MoveScaleRotateAndBlinkApplyEasedValues) {
    Node root;
    Probe* node = new Probe(Atom("n"), &root);
    node->set_position({10, 0, 0});
    game::MoveAnimation move(node, 2.0f, {20, 10, 0});
    move.Advance(1.0f);
    EXPECT_EQ(node->get_position(), (Vector3f{15, 5, 0}));
    auto by = game::MoveAnimation::By(node, 1.0f, {0, 0, 4});
    by->Advance(1.0f);
    EXPECT_EQ(node->get_position(), (Vector3f{15, 5, 4}));

    game::ScaleAnimation scale(node, 1.0f, {3, 3, 3});
    scale.SetCurve(std::make_unique<game::QuartIn>());
    scale.Advance(0.5f);
    // QuartIn at t = 0.5 gives 0.0625, so the scale moves from 1 toward 3 by 2 × 0.0625.
    EXPECT_FLOAT_EQ(node->get_scale().x, 1 + 2 * 0.0625f);

    // The rotation about z runs from 1 to 3, so at 0.25 it is 1 + 2 × 0.25 = 1.5.
    game::RotateAnimation rotate(node, 1.0f, 1.0f, 3.0f);
    rotate.SetTime(0.25f);
    EXPECT_EQ(node->get_rotation(), (Vector3f{0, 0, 1.5f}));

    // SpecularLevel switches between 0 and 1 every 0.25 s, starting at 0.
    game::BlinkAnimation blink(node, 1.0f, 0.25f);
    const float times[] = {0.1f, 0.3f, 0.6f, 0.8f};
    const double levels[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        blink.SetTime(times[i]);
        EXPECT_EQ(node->specular, levels[i]) << times[i];
    }
}

// The goal is the leader plus the offset, (10,2,0), and at time 0.5 the follower gets half way
// there. After the leader is gone, the same goal holds, and the next half step starts from the
// follower's current (5,1,0), giving (7.5,1.5,0).
TEST(StepTest, FollowClosesInOnAMovingNode) {
    Node root;
    Node* follower = new Node(Atom("f"), &root);
    Node* leader = new Node(Atom("l"), &root);
    leader->set_position({10, 0, 0});
    game::FollowAnimation follow(follower, 1.0f, leader, {0, 2, 0});
    follow.SetTime(0.5f);
    EXPECT_EQ(follower->get_position(), (Vector3f{5, 1, 0}));
    delete leader; // keeps heading for the last goal
    follow.SetTime(0.5f);
    EXPECT_EQ(follower->get_position(), (Vector3f{7.5f, 1.5f, 0}));
}

// The fade makes the hidden node and its child visible at the start. Transparency on both rises
// with time (0.25 at 0.25 s), and both are hidden again at the finish.
TEST(StepTest, FadeShowsDrivesTheSubtreeAndHidesAtTheEnd) {
    Node root;
    Probe* top = new Probe(Atom("top"), &root);
    Probe* kid = new Probe(Atom("kid"), top);
    top->set_visible(false);
    kid->set_visible(false);

    game::FadeAnimation out(top, 1.0f, true);
    out.OnStart();
    EXPECT_TRUE(top->is_visible() && kid->is_visible());
    out.Advance(0.25f);
    EXPECT_DOUBLE_EQ(top->transparency, 0.25);
    EXPECT_DOUBLE_EQ(kid->transparency, 0.25);
    out.Advance(1.0f);
    out.OnFinish();
    EXPECT_FALSE(top->is_visible() || kid->is_visible());

    // With the last argument set, only top is shown and driven: its transparency runs the other
    // way, 0.75 at 0.25 s. kid keeps the 1.0 left by the end of the previous fade.
    game::FadeAnimation in(top, 1.0f, false, true); // the node alone
    in.OnStart();
    in.Advance(0.25f);
    EXPECT_TRUE(top->is_visible());
    EXPECT_FALSE(kid->is_visible());
    EXPECT_DOUBLE_EQ(top->transparency, 0.75);
    EXPECT_DOUBLE_EQ(kid->transparency, 1.0);
}

TEST(StepTest, NodeStepsEndWithTheirNodeAndMayOwnIt) {
    Node root;
    Node* node = new Node(Atom("n"), &root);
    auto fade = std::make_unique<game::FadeAnimation>(node, 1.0f, false);
    fade->SetLooped(true);
    // A looping step stays unfinished for as long as its node exists.
    fade->Advance(5.0f);
    EXPECT_FALSE(fade->IsFinished());
    delete node;
    EXPECT_TRUE(fade->IsFinished());
    fade->Advance(0.1f); // harmless without a node

    Node* owned = new Node(Atom("owned"), &root);
    auto move = std::make_unique<game::MoveAnimation>(owned, 1.0f, Vector3f{});
    // With ownership on, destroying the step deletes the node, which leaves root with no children.
    move->SetOwnsNode(true);
    move.reset();
    EXPECT_EQ(root.child_count(), 0u);
}

TEST(StepTest, ValueStepsReportEveryChange) {
    float value = 2.0f;
    int changes = 0;
    float* ended = nullptr;
    // The start and end values are the same, yet the change callback still runs on each Advance.
    // The end callback receives the target pointer.
    game::ValueAnimation same(
        &value, 1.0f, 2.0f, [&](float*) { ++changes; }, [&](float* p) { ended = p; });
    EXPECT_EQ(same.Target(), &value);
    same.OnStart();
    same.Advance(0.3f);
    same.Advance(0.3f);
    EXPECT_EQ(changes, 2);
    same.OnFinish();
    EXPECT_EQ(ended, &value);

    int count = 0;
    game::IntValueAnimation counter(&count, 1.0f, 10, {});
    count = 3; // the start value is taken when the step starts
    counter.OnStart();
    counter.Advance(0.5f);
    EXPECT_EQ(count, 6); // 3 + trunc(7 * 0.5)
    game::IntValueAnimation down(&count, 1.0f, 0, {});
    down.OnStart();
    down.Advance(0.5f);
    EXPECT_EQ(count, 3); // 6 + trunc(-3)
}

// A child's own node is set aside in favour of the group's node, so the move shifts node and
// leaves other alone. The group runs until its 2 s wait ends.
TEST(GroupTest, ParallelRunsChildrenTogetherAndLendsItsNode) {
    Node root;
    Node* node = new Node(Atom("n"), &root);
    Node* other = new Node(Atom("o"), &root);
    game::ParallelAnimation group(
        node, std::make_unique<game::MoveAnimation>(other, 1.0f, Vector3f{10, 0, 0}),
        std::make_unique<game::WaitAnimation>(2.0f));
    EXPECT_EQ(group.Target(), node);
    EXPECT_TRUE(group.IsNodeAnimation());
    group.Advance(1.0f);
    EXPECT_EQ(node->get_position(), (Vector3f{10, 0, 0})); // moved to the group's node
    EXPECT_EQ(other->get_position(), (Vector3f{}));
    EXPECT_FALSE(group.IsFinished());
    group.Advance(1.0f);
    EXPECT_TRUE(group.IsFinished());
    EXPECT_FLOAT_EQ(group.Duration(), 1.0f);
}

// A sequence finishes its front step, then starts the next one only on the following Advance. The
// leftover time is not passed on, so the whole run here takes 0.6 + 0.1 + 0.4 s.
TEST(GroupTest, SequenceStartsTheNextStepOnTheFollowingAdvance) {
    int starts = 0, finishes = 0;
    // Counts starts and finishes. It skips the base OnStart and OnFinish, and its timing is still
    // that of a 0.5 s wait.
    struct Step : game::WaitAnimation {
        Step(int& s, int& f) : game::WaitAnimation(0.5f), s(s), f(f) {}
        void OnStart() override { ++s; }
        void OnFinish() override { ++f; }
        int& s;
        int& f;
    };
    float value = 0;
    auto second = std::make_unique<Step>(starts, finishes);
    Step* second_step = second.get();
    game::SequenceAnimation seq(std::make_unique<Step>(starts, finishes), std::move(second));
    EXPECT_FALSE(seq.IsNodeAnimation());
    seq.Advance(0.6f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(seq.Size(), 1u);
    EXPECT_EQ(seq.Front(), second_step);
    EXPECT_FLOAT_EQ(second_step->Elapsed(), 0.0f); // nothing carried over
    // A sequence reports its current front step as its target, and null once it is empty.
    EXPECT_EQ(seq.Target(), second_step);
    seq.Advance(0.1f);
    EXPECT_EQ(starts, 2);
    seq.Advance(0.4f);
    EXPECT_TRUE(seq.IsFinished());
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(seq.Target(), nullptr);
    seq.Advance(1.0f); // empty: nothing happens
    (void)value;
}

TEST(StepTest, ResourceStepPlaysAnEngineAnimationOnItsNode) {
    Node root;
    Node* node = new Node(Atom("n"), &root);
    // x starts at 0 with slope 1 per second and has its next key 2 at t = 2, so at 1 s it is at 1.
    auto animation = kesto::animate::parse_animation(R"(<Animation><MathVector3f>
        <PrimitiveAnimation Param="Position"><Envelope><Keys>
          <Key Time="0" Value="0 0 0" Linear="1 0 0"/><Key Time="2" Value="2 0 0"/>
        </Keys></Envelope></PrimitiveAnimation></MathVector3f></Animation>)");
    ASSERT_NE(animation, nullptr);
    game::ResourceAnimation step(node, std::move(animation));
    step.Advance(1.0f);
    EXPECT_EQ(node->get_position(), (Vector3f{1, 0, 0}));
    EXPECT_FALSE(step.IsFinished());
    // 2.5 s in total passes the last key at t = 2, so the step finishes with the position held at
    // the final key.
    step.Advance(1.5f);
    EXPECT_TRUE(step.IsFinished());
    EXPECT_EQ(node->get_position(), (Vector3f{2, 0, 0}));
}

} // namespace
