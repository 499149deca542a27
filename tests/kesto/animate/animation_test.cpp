/*
 * Exercises Animation and its reader against FakeTarget, a node tree that keeps the last value
 * written to each parameter name and every sequence played, in order. Tracks are built in code
 * with double_track and ramp_animation, or parsed from XML with parse_animation and
 * load_animation. bind then attaches them to the tree and evaluates the current time, after which
 * advance, advance_looped, set_time and set_phase drive the writes. The tests pin down time
 * arithmetic under speed and looping, command firing across wraps, and path resolution with dead
 * targets. They also check how bad files fail and are logged with their name.
 */
#include "kesto/animate/animation.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesto::animate;
using kesto::Atom;
using kesto::Vector3f;

// A small tree of targets that records what animations write to it.
class FakeTarget : public AnimationTarget {
public:
    explicit FakeTarget(std::string name) : name(std::move(name)) {}
    // The child is owned by children and a reference to it is returned, so calls chain as in
    // root.add("A").add("B"). Clearing children destroys the child, which is how a test makes a
    // bound target die.
    FakeTarget& add(const std::string& child) {
        children.push_back(std::make_unique<FakeTarget>(child));
        return *children.back();
    }

    // Each setter overwrites the entry for the parameter's name, so the maps hold only the last
    // value written, and each always reports success.
    bool set_attribute(Atom n, double v) override {
        doubles[n.str()] = v;
        return true;
    }
    bool set_attribute(Atom n, const Vector3f& v) override {
        vectors[n.str()] = v;
        return true;
    }
    bool set_attribute(Atom n, const kesto::FilesystemString& v) override {
        files[n.str()] = v.str();
        return true;
    }
    bool set_attribute(Atom n, const kesto::WideString& v) override {
        wides[n.str()] = v;
        return true;
    }
    // Appends rather than overwrites, so a command that fires twice shows up twice.
    bool play_sequence(Atom n) override {
        sequences.push_back(n.str());
        return true;
    }
    // "#AnyNode#" matches this node itself. Otherwise direct children are tried in order. When
    // recursive, each child's subtree is searched depth first before the next sibling is looked
    // at. Nothing found gives nullptr.
    AnimationTarget* find_node(Atom n, bool recursive) override {
        if (n.str() == "#AnyNode#")
            return this;
        for (auto& c : children) {
            if (c->name == n.str())
                return c.get();
            if (recursive)
                if (auto* f = c->find_node(n, true))
                    return f;
        }
        return nullptr;
    }

    std::string name;
    std::vector<std::unique_ptr<FakeTarget>> children;
    std::map<std::string, double> doubles;
    std::map<std::string, Vector3f> vectors;
    std::map<std::string, std::string> files;
    std::map<std::string, kesto::WideString> wides;
    std::vector<std::string> sequences;
};

// An empty path names the bound node itself, as ramp_animation uses it.
ValueTrack<float> double_track(std::string path, const char* param, KeyEnvelope<float> envelope) {
    ValueTrack<float> track;
    track.target_path = std::move(path);
    track.param = Atom(param);
    track.envelope = std::move(envelope);
    return track;
}

// Length 2: a ramp from 0 to 2 on "X" of the bound node.
std::unique_ptr<Animation> ramp_animation() {
    auto a = std::make_unique<Animation>();
    KeyEnvelope<float> e;
    // Key fields run time, value, then linear, quadratic and cubic coefficients, so the first
    // segment is 0 + 1·t: value 1 at t = 1 and 2 at t = 2.
    e.keys = {{0.0f, 0.0f, 1.0f, 0, 0}, {2.0f, 2.0f, 0, 0, 0}};
    a->double_tracks().push_back(double_track("", "X", e));
    // Must run after the tracks are added, since the length is taken from their keys: 2 here.
    a->update_length();
    return a;
}

TEST(AnimationTest, AdvanceStopsAtTheEndsAndLoopedAdvanceWraps) {
    FakeTarget node("root");
    auto a = ramp_animation();
    ASSERT_TRUE(a->bind(node, false));
    EXPECT_DOUBLE_EQ(a->length(), 2.0);

    // advance_looped(5) from 0 over length 2 wraps twice (at 2 and 4) and lands on 1, returning
    // the wrap count. The ramp then writes 1 to X.
    EXPECT_EQ(a->advance_looped(5.0), 2);
    EXPECT_DOUBLE_EQ(a->time(), 1.0);
    EXPECT_DOUBLE_EQ(node.doubles["X"], 1.0);

    a->set_time(0);
    // advance stops at the end instead of wrapping and returns the time left over: 5 − 2 = 3.
    EXPECT_DOUBLE_EQ(a->advance(5.0), 3.0);
    EXPECT_DOUBLE_EQ(a->time(), 2.0);

    a->set_time(0);
    a->set_speed(2.0);
    // With speed 2, 0.5 s moves the time by 1, short of the end, so nothing is left over.
    EXPECT_DOUBLE_EQ(a->advance(0.5), 0.0);
    EXPECT_DOUBLE_EQ(a->time(), 1.0);
    // From 1, 1.5 s at speed 2 moves 3 to time 4. That is two wraps of 2 and lands exactly on 0.
    EXPECT_EQ(a->advance_looped(1.5), 2);
    EXPECT_DOUBLE_EQ(a->time(), 0.0);

    a->set_speed(-1.0);
    a->set_time(1.0);
    // Negative speed runs backwards: from 1, 3 s moves −3, stops at 0 and returns the unused −2,
    // keeping the sign of the motion.
    EXPECT_DOUBLE_EQ(a->advance(3.0), -2.0);
    EXPECT_DOUBLE_EQ(a->time(), 0.0);
    // Phase is a fraction of the length: 0.75 × 2 = 1.5.
    a->set_phase(0.75);
    EXPECT_DOUBLE_EQ(a->time(), 1.5);
}

TEST(AnimationTest, ZeroLengthLoopDoesNothing) {
    Animation empty;
    // With no length to loop over, the call reports one wrap and leaves the time at 0.
    EXPECT_EQ(empty.advance_looped(1.0), 1);
    EXPECT_DOUBLE_EQ(empty.time(), 0.0);
}

TEST(AnimationTest, CommandsFireOncePerPassAndAgainAfterAWrap) {
    FakeTarget node("root");
    Animation a;
    CommandTrack track;
    track.keys = {{0.0, Atom("start")}, {0.5, Atom("half")}};
    a.command_tracks().push_back(track);
    a.update_length();
    a.bind(node, true); // evaluates time 0: "start" fires
    EXPECT_EQ(node.sequences, (std::vector<std::string>{"start"}));

    // 0.4 passes no new key, 0.6 crosses 0.5 and fires "half", and 0.7 crosses nothing, so "half"
    // does not fire again.
    a.set_time(0.4);
    a.set_time(0.6);
    a.set_time(0.7);
    EXPECT_EQ(node.sequences, (std::vector<std::string>{"start", "half"}));
    // Going from 0.7 to 1.9 crosses no key. Moving back to 0.6 afterwards counts as a wrap, so
    // every key from 0 to 0.6 fires once more.
    a.set_time(1.9);
    a.set_time(0.6); // wrapped: both keys passed again
    EXPECT_EQ(node.sequences, (std::vector<std::string>{"start", "half", "start", "half"}));
}

TEST(AnimationTest, BindingResolvesPathsAndSilencesDeadTargets) {
    FakeTarget root("root");
    FakeTarget& a = root.add("A");
    a.add("B");
    auto anim = std::make_unique<Animation>();
    KeyEnvelope<float> e;
    e.keys = {{0.0f, 3.0f, 0, 0, 0}};
    // "A|B" is resolved one segment at a time: A under the root, then B under A.
    anim->double_tracks().push_back(double_track("A|B", "X", e));
    anim->double_tracks().push_back(double_track("#AnyNode#", "Y", e));
    anim->double_tracks().push_back(double_track("B", "Z", e)); // a grandchild named directly
    anim->update_length();

    // Each copy starts unbound, so the flat and deep binds below are independent.
    auto flat = anim->copy();
    // Without recursion the "B" track finds no child of the root named B, so bind reports failure.
    // The tracks that did resolve are still written.
    EXPECT_FALSE(flat->bind(root, false));
    EXPECT_EQ(a.children[0]->doubles["X"], 3.0);
    EXPECT_EQ(root.doubles["Y"], 3.0);
    EXPECT_FALSE(a.children[0]->doubles.contains("Z"));
    // A second bind on the same animation does not resolve paths again; it succeeds and only
    // rewinds.
    EXPECT_TRUE(flat->bind(root, false)); // once bound, only rewinds

    auto deep = anim->copy();
    // With recursion "B" is found as a grandchild, so every track resolves.
    EXPECT_TRUE(deep->bind(root, true));
    EXPECT_EQ(a.children[0]->doubles["Z"], 3.0);

    // Destroying B must not leave its tracks writing to freed memory, and the set_time below still
    // writes Y on the root.
    a.children.clear(); // B dies; its tracks go quiet
    deep->set_time(1.0);
    EXPECT_EQ(root.doubles["Y"], 3.0);
}

TEST(AnimationTest, ResolveTargetPathMissesAnywhere) {
    FakeTarget root("root");
    root.add("A").add("B");
    // An empty path resolves to the root. Every segment must name an existing child in turn, and a
    // trailing separator leaves an empty segment that matches nothing.
    EXPECT_EQ(resolve_target_path(root, "", false), &root);
    EXPECT_NE(resolve_target_path(root, "A|B", false), nullptr);
    EXPECT_EQ(resolve_target_path(root, "A|C", false), nullptr);
    EXPECT_EQ(resolve_target_path(root, "C|B", false), nullptr);
    EXPECT_EQ(resolve_target_path(root, "A|B|", false), nullptr);
}

// One track of each value type targets node A. The outer Speed is overridden by the nested
// Animation element read after it. The command at 2.5 is the latest key, so it sets the length.
constexpr const char* kFullFile = R"(<?xml version="1.0"?>
<Animation Speed="1.5">
  <double>
    <PrimitiveAnimation Target="A" Param="Transparency">
      <Envelope PreBehave="CONSTANT" PostBehave="REPEAT">
        <Keys>
          <Key Time="0" Value="0" Linear="1" Quadratic="0" Cubic="0"/>
          <Key Time="2" Value="2"/>
        </Keys>
      </Envelope>
    </PrimitiveAnimation>
  </double>
  <MathVector3f>
    <PrimitiveAnimation Target="A" Param="Position">
      <EnvelopeTCB LoopKeys="false" PreBehave="CONSTANT" PostBehave="CONSTANT">
        <Key Time="0" Value="0 0 0" Tension="0" Continuity="0" Bias="0"/>
        <Key Time="1" Value="10, 20, 30"/>
      </EnvelopeTCB>
    </PrimitiveAnimation>
  </MathVector3f>
  <WString>
    <PrimitiveAnimation Target="A" Param="Text">
      <Envelope><Keys><Key Time="0" Value="h&#xe9;"/><Key Time="1" Value="b"/></Keys></Envelope>
    </PrimitiveAnimation>
  </WString>
  <FilesystemString>
    <PrimitiveAnimation Target="A" Param="Src">
      <Envelope><Keys><Key Time="0" Value="Data/Pic.png"/></Keys></Envelope>
    </PrimitiveAnimation>
  </FilesystemString>
  <Commands>
    <Command Target="A"><Execute Time="2.5" Name="Blink"/></Command>
  </Commands>
  <Animation Speed="2"/>
</Animation>
)";

TEST(AnimationReadTest, EveryTrackKind) {
    auto a = parse_animation(kFullFile, "full.anim");
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->speed(), 2.0); // the merged element read last
    EXPECT_DOUBLE_EQ(a->length(), 2.5);
    ASSERT_EQ(a->double_tracks().size(), 1u);
    ASSERT_EQ(a->vector_tracks().size(), 1u);
    ASSERT_EQ(a->wide_tracks().size(), 1u);
    ASSERT_EQ(a->file_tracks().size(), 1u);
    ASSERT_EQ(a->command_tracks().size(), 1u);

    FakeTarget root("root");
    FakeTarget& target = root.add("A");
    ASSERT_TRUE(a->bind(root, false));
    // Text keys are wide strings, so the XML character reference arrives as one UTF-16 character.
    EXPECT_EQ(target.wides["Text"], u"h\u00e9");
    // The filesystem value is written lowercased.
    EXPECT_EQ(target.files["Src"], "data/pic.png");
    // At 3 the REPEAT post behaviour maps the double track back to 3 − 2 = 1. The vector track
    // holds its last key, written with commas where the first key used spaces. Moving past 2.5
    // fires Blink.
    a->set_time(3.0);
    EXPECT_DOUBLE_EQ(target.doubles["Transparency"], 1.0);
    EXPECT_EQ(target.vectors["Position"], (Vector3f{10, 20, 30}));
    EXPECT_EQ(target.sequences, (std::vector<std::string>{"Blink"}));
}

TEST(AnimationReadTest, TheEnvelopeReadLastWins) {
    auto a = parse_animation(R"(<Animation><double><PrimitiveAnimation Param="X">
        <EnvelopeTCB><Key Time="0" Value="5"/></EnvelopeTCB>
        <Envelope><Keys><Key Time="0" Value="7"/></Keys></Envelope>
      </PrimitiveAnimation></double></Animation>)");
    ASSERT_NE(a, nullptr);
    FakeTarget root("root");
    a->bind(root, false);
    // Both envelopes parse, and the one read later replaces the first: 7, not 5.
    EXPECT_DOUBLE_EQ(root.doubles["X"], 7.0);
}

TEST(AnimationReadTest, UnknownNamesAndBadValuesFailAndAreLogged) {
    tarbell::test::LogCapture log;
    struct Case {
        const char* xml;
        const char* logged;
    };
    // The cases are a misspelt attribute, an unknown type element, a behaviour word in lower case,
    // and a non-numeric time. The last two are a Key placed directly in Envelope without a Value,
    // and a root that is not Animation.
    const Case cases[] = {
        {R"(<Animation Sped="1"/>)", "Sped"},
        {R"(<Animation><float/></Animation>)", "float"},
        {R"(<Animation><double><PrimitiveAnimation><Envelope PreBehave="constant"/></PrimitiveAnimation></double></Animation>)",
         "PreBehave"},
        {R"(<Animation><Commands><Command><Execute Time="x" Name="a"/></Command></Commands></Animation>)", "Time"},
        {R"(<Animation><double><PrimitiveAnimation><Envelope><Key Time="0"/></Envelope></PrimitiveAnimation></double></Animation>)",
         "Key"},
        {R"(<Scene/>)", "Scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        log.clear();
        EXPECT_EQ(parse_animation(c.xml, "bad.anim"), nullptr);
        auto lines = log.lines();
        // std::find compares whole lines, so the offending name must be logged as a line of its
        // own. The file name must appear somewhere in the log.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.logged), lines.end()) << log.text();
        EXPECT_NE(log.text().find("bad.anim"), std::string::npos);
    }
}

TEST(AnimationReadTest, LoadFromFile) {
    tarbell::test::TempDir app, home;
    // Application and home data go to temporary directories, so the relative path below is found
    // under app.
    tarbell::test::PathScope scope(app.path(), home.path());
    tarbell::test::LogCapture log;
    app.write("data/ok.anim", kFullFile);
    ASSERT_NE(load_animation("data/ok.anim"), nullptr);
    EXPECT_EQ(load_animation("data/missing.anim"), nullptr);
    // A missing file yields nullptr and logs its path.
    EXPECT_NE(log.text().find("data/missing.anim"), std::string::npos);
}

} // namespace
