#include "kesto/animate/envelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace kesto::animate;
using kesto::Vector3f;

KeyEnvelope<float> ramp(Behaviour pre, Behaviour post) {
    // value 0 rising with slope 1 to 2 at t = 2
    KeyEnvelope<float> e;
    e.pre = pre;
    e.post = post;
    e.keys = {{0.0f, 0.0f, 1.0f, 0, 0}, {2.0f, 2.0f, 1.0f, 0, 0}};
    return e;
}

TEST(KeyEnvelopeTest, BehavioursOutsideTheKeys) {
    struct Case {
        Behaviour behaviour;
        float before; // value at t = -1
        float after;  // value at t = 3
    };
    const Case cases[] = {
        {Behaviour::Constant, 0.0f, 2.0f},  {Behaviour::Linear, -1.0f, 3.0f},
        {Behaviour::Repeat, 1.0f, 1.0f},    {Behaviour::Oscillate, 1.0f, 1.0f},
        {Behaviour::Offset, -1.0f, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(behaviour_word(c.behaviour));
        auto e = ramp(c.behaviour, c.behaviour);
        EXPECT_FLOAT_EQ(e.evaluate(1.0f), 1.0f);
        EXPECT_FLOAT_EQ(e.evaluate(-1.0f), c.before);
        EXPECT_FLOAT_EQ(e.evaluate(3.0f), c.after);
    }
}

TEST(KeyEnvelopeTest, RepeatWrapsSeveralSpansAndOscillateMirrorsOddCycles) {
    auto repeat = ramp(Behaviour::Constant, Behaviour::Repeat);
    EXPECT_FLOAT_EQ(repeat.evaluate(6.5f), 0.5f);
    auto offset = ramp(Behaviour::Constant, Behaviour::Offset);
    EXPECT_FLOAT_EQ(offset.evaluate(6.5f), 6.5f);
    auto oscillate = ramp(Behaviour::Constant, Behaviour::Oscillate);
    EXPECT_FLOAT_EQ(oscillate.evaluate(2.5f), 1.5f); // odd cycle: backwards
    EXPECT_FLOAT_EQ(oscillate.evaluate(4.5f), 0.5f); // even cycle: forwards

    // Keys starting later than 0 mirror inside their own range.
    KeyEnvelope<float> late;
    late.post = Behaviour::Oscillate;
    late.keys = {{1.0f, 0.0f, 1.0f, 0, 0}, {3.0f, 2.0f, 0, 0, 0}};
    EXPECT_FLOAT_EQ(late.evaluate(3.5f), 1.5f);
}

TEST(KeyEnvelopeTest, CubicSegmentsAndDegenerateEnvelopes) {
    KeyEnvelope<float> cubic;
    cubic.keys = {{0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {10.0f, 0, 0, 0, 0}};
    EXPECT_FLOAT_EQ(cubic.evaluate(2.0f), 1 + 2 * 2 + 3 * 4 + 4 * 8);

    KeyEnvelope<float> empty;
    EXPECT_FLOAT_EQ(empty.evaluate(5.0f), 0.0f);
    KeyEnvelope<float> single;
    single.keys = {{3.0f, 7.0f, 100.0f, 0, 0}};
    EXPECT_FLOAT_EQ(single.evaluate(-10.0f), 7.0f);

    // Repeat over a zero span stays on the first key.
    KeyEnvelope<float> flat;
    flat.post = Behaviour::Repeat;
    flat.keys = {{1.0f, 4.0f, 0, 0, 0}, {1.0f, 5.0f, 0, 0, 0}};
    EXPECT_FALSE(std::isnan(flat.evaluate(3.0f)));
}

TEST(KeyEnvelopeTest, VectorsInterpolateAndStringsStep) {
    KeyEnvelope<Vector3f> v;
    v.keys = {{0.0f, {0, 0, 0}, {1, 2, 3}, {}, {}}, {1.0f, {1, 2, 3}, {}, {}, {}}};
    EXPECT_EQ(v.evaluate(0.5f), (Vector3f{0.5f, 1.0f, 1.5f}));

    KeyEnvelope<kesto::WideString> s;
    s.post = Behaviour::Linear; // behaves as constant for text
    s.keys = {{0.0f, u"a", {}, {}, {}}, {1.0f, u"b", {}, {}, {}}, {2.0f, u"c", {}, {}, {}}};
    EXPECT_EQ(s.evaluate(0.5f), u"a");
    EXPECT_EQ(s.evaluate(1.5f), u"b");
    EXPECT_EQ(s.evaluate(9.0f), u"c");
}

TEST(TcbEnvelopeTest, HermiteSegmentsWithEndTangents) {
    TcbEnvelope<float> e;
    e.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}};
    // Key 0 has no previous key: its tangent is the whole difference (1);
    // key 1 averages its neighbours' differences (1 and -1) to 0.
    EXPECT_FLOAT_EQ(e.evaluate(0.5f), 0.125f * 1 + 0.5f * 1 + -0.125f * 0);
    EXPECT_FLOAT_EQ(e.evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(e.evaluate(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(e.evaluate(5.0f), 0.0f); // constant after the end

    // Tension 1 flattens every tangent: a pure smoothstep.
    TcbEnvelope<float> tense;
    tense.keys = {{0.0f, 0.0f, 1.0, 0, 0}, {1.0f, 1.0f, 1.0, 0, 0}};
    EXPECT_FLOAT_EQ(tense.evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f);
}

TEST(TcbEnvelopeTest, LoopKeysCloseTheCurveAndLinearUsesSegmentSlope) {
    TcbEnvelope<float> loop;
    loop.loop_keys = true;
    loop.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}};
    // With the keys looping, key 0's previous key is key 1 (value 1), so its
    // tangent is ½[(0 - 1) + (1 - 0)] = 0.
    EXPECT_FLOAT_EQ(loop.evaluate(0.5f), 0.5f);

    TcbEnvelope<float> line;
    line.pre = line.post = Behaviour::Linear;
    line.keys = {{0.0f, 0.0f}, {2.0f, 4.0f}};
    // End tangents are 4 over a segment of 2 s: slope 2.
    EXPECT_FLOAT_EQ(line.evaluate(3.0f), 6.0f);
    EXPECT_FLOAT_EQ(line.evaluate(-1.0f), -2.0f);
}

TEST(BehaviourWordsTest, ExactWordsOnly) {
    EXPECT_EQ(behaviour_from_word("OSCILLATE"), Behaviour::Oscillate);
    EXPECT_EQ(behaviour_from_word("OFFSET"), Behaviour::Offset);
    EXPECT_FALSE(behaviour_from_word("constant"));
    EXPECT_FALSE(behaviour_from_word(""));
}

} // namespace
