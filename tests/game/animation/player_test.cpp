/*
 * Tests for game::AnimationPlayer and game::SharedAnimations. Each step is played under a group
 * name and filed by its Target(). Playing a group again on the same target replaces the earlier
 * step, while other targets run side by side. The recording Step type writes start, advance,
 * finish and destroy events into the fixture's shared vector, so the tests can check the order the
 * player uses within one Advance: every step advances before any step finishes, and finished steps
 * are destroyed right after. Further tests cover stopping, finishing, clearing, callbacks that
 * change the player mid-frame, looping fades, zero waits, sequences, and cached animation
 * resources.
 */
#include "game/animation/animation_player.h"
#include "game/animation/group_animation.h"

#include "kesto/animate/animation.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kesto::Atom;
using kesto::Vector3f;
using kesto::lib3d::node::Node;

// A wait filed under a chosen key that reports what happens to it.
struct Step : game::BaseAnimation {
    // The key stands in for a real target, and events is held by reference, so the vector must
    // outlive the step.
    Step(const void* key, float duration, std::vector<std::string>& events, std::string name)
        : game::BaseAnimation(duration), key(key), events(events), name(std::move(name)) {}
    // Logging destruction shows exactly when the player lets go of a step, and whether it finished
    // first.
    ~Step() override { events.push_back(name + ":destroyed"); }
    // Steps built with the same key address count as one target, so they can replace each other
    // within a group.
    const void* Target() const override { return key; }
    void OnStart() override { events.push_back(name + ":start"); }
    // Forwards to the base so its timing still decides when the step is finished; the log entry
    // comes first.
    void Advance(float dt) override {
        events.push_back(name + ":advance");
        game::BaseAnimation::Advance(dt);
    }
    // Calls the base after logging, so the finished callback still fires; the mid-frame callback
    // test relies on it.
    void OnFinish() override {
        events.push_back(name + ":finish");
        game::BaseAnimation::OnFinish();
    }
    const void* key;
    std::vector<std::string>& events;
    std::string name;
};

class PlayerTest : public ::testing::Test {
protected:
    // Builds a Step wired to this fixture's events vector.
    std::unique_ptr<Step> step(const void* key, float duration, std::string name) {
        return std::make_unique<Step>(key, duration, events, std::move(name));
    }
    game::AnimationPlayer player;
    std::vector<std::string> events;
    // Only the addresses of a and b matter; they serve as two distinct targets.
    int a = 0, b = 0; // keys
};

// The first play on dot1 and the play on dot2 share a group but not a node, so both are kept. A
// later play on dot1 takes the first one's place.
TEST_F(PlayerTest, SameGroupOnTheSameTargetReplacesWithoutCallback) {
    Node root;
    Node* dot1 = new Node(Atom("dot1"), &root);
    Node* dot2 = new Node(Atom("dot2"), &root);
    bool old_finished = false;
    auto first = std::make_unique<game::MoveAnimation>(dot1, 1.0f, Vector3f{1, 0, 0});
    first->SetFinishedCallback([&](game::BaseAnimation&) { old_finished = true; });
    player.Play("DotAnimation", std::move(first));
    player.Play("DotAnimation",
                std::make_unique<game::MoveAnimation>(dot2, 1.0f, Vector3f{2, 0, 0}));
    EXPECT_EQ(player.StepCount(), 2u); // other node: side by side

    player.Play("DotAnimation",
                std::make_unique<game::MoveAnimation>(dot1, 1.0f, Vector3f{5, 0, 0}));
    // The third play replaced the dot1 step rather than adding one, so the count stays at 2.
    EXPECT_EQ(player.StepCount(), 2u);
    player.Advance(1.0f);
    // The replaced step is dropped silently: its finished callback never runs, even after a full
    // second.
    EXPECT_FALSE(old_finished);
    EXPECT_EQ(dot1->get_position(), (Vector3f{5, 0, 0}));
    EXPECT_EQ(dot2->get_position(), (Vector3f{2, 0, 0}));
    // Both remaining one-second moves end on this Advance, leaving no targets behind.
    EXPECT_EQ(player.TargetCount(), 0u);
}

// Groups without a node share the key "none": the same group name replaces
// the one before, whatever nodes their children move.
TEST_F(PlayerTest, NodelessGroupsAreFiledUnderNone) {
    Node root;
    Node* dot1 = new Node(Atom("dot1"), &root);
    Node* dot2 = new Node(Atom("dot2"), &root);
    auto first = std::make_unique<game::ParallelAnimation>(
        nullptr, std::make_unique<game::MoveAnimation>(dot1, 1.0f, Vector3f{1, 0, 0}));
    // A group built without a node reports a null target, which is the key the player files it
    // under.
    EXPECT_EQ(first->Target(), nullptr);
    player.Play("Pop", std::move(first));
    player.Play("Pop",
                std::make_unique<game::ParallelAnimation>(
                    nullptr, std::make_unique<game::MoveAnimation>(dot2, 1.0f, Vector3f{2, 0, 0})));
    EXPECT_EQ(player.StepCount(), 1u);
    EXPECT_EQ(player.TargetCount(), 1u);
    player.Advance(1.0f);
    // dot1 never moves because its group was replaced before any Advance.
    EXPECT_EQ(dot1->get_position(), (Vector3f{}));
    EXPECT_EQ(dot2->get_position(), (Vector3f{2, 0, 0}));
}

// a and a2 share target &a but use different groups, so both run. In this Advance all three steps
// start and advance in play order, and only then do the 0.5 s steps a and b finish and get
// destroyed. a2 still has 0.5 s left.
TEST_F(PlayerTest, EveryStepAdvancesBeforeAnyCallbackAndStartsOnce) {
    player.Play("x", step(&a, 0.5f, "a"));
    player.Play("y", step(&a, 1.0f, "a2"));
    player.Play("x", step(&b, 0.5f, "b"));
    player.Advance(0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"a:start", "a:advance", "a2:start", "a2:advance", "b:start",
                                                "b:advance", "a:finish", "a:destroyed", "b:finish",
                                                "b:destroyed"}));
    events.clear();
    player.Advance(0.5f);
    // a2 does not start again; it only advances and finishes.
    EXPECT_EQ(events, (std::vector<std::string>{"a2:advance", "a2:finish", "a2:destroyed"}));
}

// Ten advances of 0.3 s make 3 s, six laps of the 0.5 s fade, and the looping step never finishes.
// It ends once its node is deleted: the next Advance finishes it exactly once and removes it.
TEST_F(PlayerTest, LoopingFadeEndsWithItsNode) {
    Node root;
    Node* node = new Node(Atom("n"), &root);
    int finished = 0;
    auto fade = std::make_unique<game::FadeAnimation>(node, 0.5f, false);
    fade->SetLooped(true);
    fade->SetFinishedCallback([&](game::BaseAnimation&) { ++finished; });
    player.Play("Fade", std::move(fade));
    for (int i = 0; i < 10; ++i)
        player.Advance(0.3f);
    EXPECT_EQ(finished, 0);
    delete node;
    player.Advance(0.1f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(player.StepCount(), 0u);
}

// Stop by group name drops that group on every target. Stop with a target drops one entry, and an
// unknown group is ignored. None of these report a finish. FinishAll(&b) finishes every step on b
// before destroying any of them, while Clear destroys without finishing.
TEST_F(PlayerTest, StopFinishAllAndClear) {
    player.Play("g", step(&a, 1.0f, "a"));
    player.Play("h", step(&a, 1.0f, "ah"));
    player.Play("g", step(&b, 1.0f, "b"));
    player.Stop("g");
    EXPECT_EQ(events, (std::vector<std::string>{"a:destroyed", "b:destroyed"}));
    EXPECT_TRUE(player.IsPlaying(&a, "h"));
    // Only group h is left, on &a.
    EXPECT_EQ(player.TargetCount(), 1u);

    events.clear();
    // This b is the one that FinishAll(&b) later finishes.
    player.Play("g", step(&b, 1.0f, "b"));
    player.Stop(&a, "h");
    player.Stop(&a, "nothing");
    EXPECT_EQ(events, (std::vector<std::string>{"ah:destroyed"}));

    events.clear();
    player.Play("k", step(&b, 1.0f, "b2"));
    player.FinishAll(&b);
    EXPECT_EQ(events, (std::vector<std::string>{"b:finish", "b2:finish", "b:destroyed", "b2:destroyed"}));

    events.clear();
    player.Play("g", step(&a, 1.0f, "a"));
    player.Clear();
    EXPECT_EQ(events, (std::vector<std::string>{"a:destroyed"}));
    EXPECT_EQ(player.StepCount(), 0u);
}

// While a finishes, its callback queues "next" on the same group and target, and it stops b. b has
// already advanced this frame and would have finished too, but the stop destroys it with no finish
// event. "next" starts only on the following Advance.
TEST_F(PlayerTest, CallbacksMayPlayAndStopDuringAnAdvance) {
    auto first = step(&a, 0.5f, "a");
    first->SetFinishedCallback([&](game::BaseAnimation&) {
        player.Play("g", step(&a, 0.5f, "next")); // same group, same target
        player.Stop(&b, "g");                     // a step still in this frame's list
    });
    player.Play("g", std::move(first));
    player.Play("g", step(&b, 0.5f, "b"));
    player.Advance(0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"a:start", "a:advance", "b:start", "b:advance", "a:finish",
                                                "a:destroyed", "b:destroyed"}));
    EXPECT_TRUE(player.IsPlaying(&a, "g"));
    events.clear();
    player.Advance(0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"next:start", "next:advance", "next:finish", "next:destroyed"}));
}

// Each wait is its own target, so the second play in the "wait" group does not replace the first.
// A zero-length wait finishes on an Advance of 0 s.
TEST_F(PlayerTest, WaitsAreTheirOwnTargetsAndZeroWaitsEndAtOnce) {
    auto w1 = std::make_unique<game::WaitAnimation>(0.0f);
    auto w2 = std::make_unique<game::WaitAnimation>(0.0f);
    int done = 0;
    w1->SetFinishedCallback([&](game::BaseAnimation&) { ++done; });
    w2->SetFinishedCallback([&](game::BaseAnimation&) { ++done; });
    player.Play("wait", std::move(w1));
    player.Play("wait", std::move(w2));
    EXPECT_EQ(player.TargetCount(), 2u);
    player.Advance(0.0f);
    EXPECT_EQ(done, 2);
}

// The value step gets one Advance of 0.6 s, clamped to its 0.5 s, so the callback sees the end
// value 1.0 only once. The wait starts on the next Advance and gets 0.4 s, short of its 0.5 s. The
// whole sequence therefore needs 1.1 s rather than 1.0 s.
TEST_F(PlayerTest, SequencesPlayedThroughThePlayer) {
    float value = 0;
    std::vector<float> seen;
    auto seq = std::make_unique<game::SequenceAnimation>(
        std::make_unique<game::ValueAnimation>(&value, 0.5f, 1.0f,
                                               [&](float* v) { seen.push_back(*v); }),
        std::make_unique<game::WaitAnimation>(0.5f));
    bool finished = false;
    seq->SetFinishedCallback([&](game::BaseAnimation&) { finished = true; });
    player.Play("s", std::move(seq));
    player.Advance(0.6f);
    player.Advance(0.4f);
    EXPECT_FALSE(finished);
    player.Advance(0.1f);
    EXPECT_TRUE(finished);
    EXPECT_EQ(seen, (std::vector<float>{1.0f}));
}

// SharedAnimations reads a file once and keeps it. Every Load then hands out a separate copy, even
// after the file is gone.
TEST(SharedAnimationsTest, ReadsEachFileOnceAndHandsOutCopies) {
    tarbell::test::TempDir app, home;
    tarbell::test::PathScope scope(app.path(), home.path());
    tarbell::test::LogCapture log;
    auto file = app.write("data/fx/pop.anim", R"(<Animation><double>
        <PrimitiveAnimation Param="Transparency"><Envelope><Keys>
          <Key Time="0" Value="1"/><Key Time="1.5" Value="0"/></Keys></Envelope>
        </PrimitiveAnimation></double></Animation>)");
    game::SharedAnimations shared;
    auto first = shared.Load("fx/pop.anim");
    // Deleting the file proves the second Load is served from what was already read.
    std::filesystem::remove(file);
    auto second = shared.Load("fx/pop.anim");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Separate pointers show that each Load returns its own object.
    EXPECT_NE(first.get(), second.get());
    // The length comes from the last key time, 1.5.
    EXPECT_DOUBLE_EQ(second->length(), 1.5);
    EXPECT_FALSE(second->is_bound());

    app.write("data/fx/bad.anim", "<Animation><Wrong/></Animation>");
    // A file with the wrong content and a missing file both fail with the same exception, naming
    // the path under data/.
    for (const char* name : {"fx/bad.anim", "fx/absent.anim"}) {
        try {
            shared.Load(name);
            ADD_FAILURE() << name;
        } catch (const kesto::GluckBadResource& error) {
            EXPECT_EQ(error.where(), "SharedAnimations::Load");
            EXPECT_EQ(error.description(), "Failed to load animation's resource");
            EXPECT_EQ(error.resource(), std::string("data/") + name);
        }
    }
    // The parser's complaint, naming the unknown element, reaches the log.
    EXPECT_NE(log.text().find("Wrong"), std::string::npos);
}

} // namespace
