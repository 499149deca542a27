/*
 * Checks frame sequences. A SequenceDef is read from a Sequence or SpanSequence element through a
 * field table. FrameSequence turns it into frames, either numbered pictures or equal columns of
 * one strip, with a total length, a lookup from time to frame, and per-frame rectangles and
 * texture coordinates. SequencePlayer runs a list of sequences, advancing time according to each
 * one's loop type. Fake pictures are installed first because building a FrameSequence loads its
 * pictures.
 */
#include "fake_pictures.h"

#include "kesto/lib3d/material/sequence.h"
#include "kesto/xml/stream_resource.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace material = kesto::lib3d::material;
using kesto::Atom;
using kesto::Recti;
using material::FrameSequence;
using material::LoopType;
using material::SequenceDef;
using material::SequencePlayer;

namespace {

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override { pictures.install(); }

    // The field table depends on the element, since SpanSequence accepts fields that Sequence
    // rejects; EXPECT lets a failed parse still return the partly filled def.
    SequenceDef read(const char* element, const std::string& document) {
        SequenceDef def;
        const auto& fields = std::string_view(element) == "SpanSequence" ? material::span_sequence_fields()
                                                                          : material::sequence_fields();
        kesto::xml::TableObject<SequenceDef> reader(def, fields);
        EXPECT_TRUE(kesto::xml::parse_memory(document, element, reader)) << document;
        return def;
    }

    // A sequence of n frames of the given durations without pictures.
    static std::shared_ptr<FrameSequence> timeline(Atom name, double frame_time, int frames,
                                                   LoopType loop, double delay = 0) {
        // Built as a span over seq/span, which each player test adds as a picture first; its
        // length is frames times frame_time, and a forward loop waits a further delay before
        // wrapping.
        SequenceDef def;
        def.span = true;
        def.name = name;
        def.image = "seq/span";
        def.frames_in_file = frames;
        def.frame_time = frame_time;
        def.loop = loop;
        def.loop_delay = delay;
        return std::make_shared<FrameSequence>(def);
    }

    tarbell::test::LogCapture log;
    material_test::FakePictures pictures;
};

TEST_F(SequenceTest, FramesRunDownwardsWithZeroPaddedPictureNames) {
    for (int n = 2; n <= 7; ++n)
        pictures.add("seq/walk" + std::string(n == 7 ? "007" : "00" + std::to_string(n)), 8, 8);
    auto def = read("Sequence", R"(<Sequence Name="walk" Image="seq/walk" FrameStart="5" FrameEnd="2")"
                                R"( ImageIndexLength="3" FrameTime="0.1" LoopType="FORWARD">)"
                                R"(<Frame Index="3" Time="0.5"/></Sequence>)");
    FrameSequence sequence(def);
    std::vector<int> numbers;
    for (const auto& f : sequence.frames())
        numbers.push_back(f.number);
    // FrameStart above FrameEnd makes the frames count down, with both ends included.
    EXPECT_EQ(numbers, (std::vector<int>{5, 4, 3, 2}));
    // Three frames of 0.1 and frame 3's own 0.5 give 0.1 + 0.1 + 0.5 + 0.1 = 0.8.
    EXPECT_DOUBLE_EQ(sequence.length(), 0.8);
    // frame_at returns a position in frames(), not a picture number: 0.25 falls in position 2,
    // which is picture 3.
    EXPECT_EQ(sequence.frame_at(0.25), 2); // frame 3 spans [0.2, 0.7)
    EXPECT_EQ(sequence.frame_at(0.7), 3);
    // The last argument is the digit count to pad to; 0 adds no padding, and a longer number is
    // kept whole.
    EXPECT_EQ(material::sequence_frame_picture("seq/walk", 7, 3), "seq/walk007");
    EXPECT_EQ(material::sequence_frame_picture("a", 12, 0), "a12");
    EXPECT_EQ(material::sequence_frame_picture("a", 1234, 2), "a1234");
}

TEST_F(SequenceTest, SpanFramesAreEqualColumnsOfOnePicture) {
    pictures.add("seq/strip", 130, 20);
    auto def = read("SpanSequence", R"(<SpanSequence Image="seq/strip" FramesInFile="4" AllInOne="1"/>)");
    FrameSequence sequence(def);
    ASSERT_EQ(sequence.frames().size(), 4u); // FrameStart == FrameEnd: every frame
    // 130 pixels over four frames gives columns of 32 with the fraction dropped, so frame 3 starts
    // at 96.
    EXPECT_EQ(sequence.frame_rect(0), (Recti{0, 0, 32, 20}));
    EXPECT_EQ(sequence.frame_rect(3), (Recti{96, 0, 32, 20}));
    material::UvRect uv = sequence.frame_uv(1);
    // The coordinates use the padded 256 by 32 texture: frame 1 starts at u 32/256 and its rows
    // end at v 20/32.
    EXPECT_FLOAT_EQ(uv.u0, 32.0f / 256);
    EXPECT_FLOAT_EQ(uv.v1, 20.0f / 32);
}

TEST_F(SequenceTest, ReaderRejectsUnknownNamesAndBadWords) {
    // Rejected in turn are an unknown attribute, a loop word in the wrong case, and FramesInFile,
    // which only the span table knows. A span with zero frames in its file is rejected too.
    for (const char* document : {R"(<Sequence Image="a" Speed="1"/>)", R"(<Sequence LoopType="Forward"/>)",
                                 R"(<Sequence FramesInFile="2"/>)"}) {
        SCOPED_TRACE(document);
        SequenceDef def;
        kesto::xml::TableObject<SequenceDef> reader(def, material::sequence_fields());
        EXPECT_FALSE(kesto::xml::parse_memory(document, "Sequence", reader));
    }
    SequenceDef def;
    kesto::xml::TableObject<SequenceDef> reader(def, material::span_sequence_fields());
    EXPECT_FALSE(kesto::xml::parse_memory(R"(<SpanSequence Image="a" FramesInFile="0"/>)",
                                          "SpanSequence", reader));
}

// An unbounded frame range is a load error naming the file, before any
// frame is made.
TEST_F(SequenceTest, OverlongFrameRangesFailTheLoadNamingTheFile) {
    struct Case {
        const char* element;
        const char* document;
        bool loads;
    } cases[] = {
        {"SpanSequence", R"(<SpanSequence Image="a" FramesInFile="4" FrameStart="0" FrameEnd="2000000000"/>)", false},
        {"SpanSequence", R"(<SpanSequence Image="a" FramesInFile="2000000000"/>)", false},
        {"Sequence", R"(<Sequence Image="a" FrameStart="-2147483648" FrameEnd="2147483647"/>)", false},
        {"Sequence", R"(<Sequence Image="a" FrameStart="4095" FrameEnd="0"/>)", true},
        {"SpanSequence", R"(<SpanSequence Image="a" FramesInFile="4096"/>)", true},
    };
    // Ranges of up to 4096 frames load, both ends counted, as 4095 down to 0 shows. Anything
    // longer throws GluckBadResource carrying the resource name passed to parse_memory.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        SequenceDef def;
        const auto& fields = std::string_view(c.element) == "SpanSequence" ? material::span_sequence_fields()
                                                                            : material::sequence_fields();
        kesto::xml::TableObject<SequenceDef> reader(def, fields);
        if (c.loads) {
            EXPECT_TRUE(kesto::xml::parse_memory(c.document, c.element, reader, "long.scene"));
            continue;
        }
        try {
            kesto::xml::parse_memory(c.document, c.element, reader, "long.scene");
            ADD_FAILURE() << "loaded";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.resource(), "long.scene");
            EXPECT_NE(e.description().find("more than 4096"), std::string::npos) << e.description();
        }
    }
}

TEST_F(SequenceTest, ForwardWrapsAfterTheDelay) {
    pictures.add("seq/span", 40, 10);
    SequencePlayer player;
    // Three frames of 0.4 make L 1.2, and the 0.3 delay stretches the period to 1.5.
    player.add_sequence(timeline(Atom("f"), 0.4, 3, LoopType::forward, 0.3)); // L = 1.2
    player.advance(1.4);
    EXPECT_NEAR(player.time(), 1.4, 1e-9);
    EXPECT_EQ(player.current_frame(), 2); // the last frame holds through the delay
    player.advance(0.2);
    // 1.4 + 0.2 = 1.6 passes the period of 1.5 and wraps to 0.1.
    EXPECT_NEAR(player.time(), 0.1, 1e-9);
    EXPECT_EQ(player.current_frame(), 0);
}

TEST_F(SequenceTest, BackwardAndPingPongFoldTime) {
    pictures.add("seq/span", 40, 10);
    SequencePlayer back;
    back.add_sequence(timeline(Atom("b"), 0.5, 2, LoopType::backward)); // L = 1
    back.advance(0.25);
    EXPECT_NEAR(back.time(), 0.75, 1e-9); // 1 + fmod(-0.25, 1)
    back.advance(0.5);
    // 0.75 - 0.5 = 0.25, still inside the period, so no fold is needed.
    EXPECT_NEAR(back.time(), 0.25, 1e-9);

    SequencePlayer ping;
    ping.add_sequence(timeline(Atom("p"), 0.5, 2, LoopType::pingpong)); // L = 1
    // 1.25 runs past L = 1 and reflects to 1 - 0.25 = 0.75, turning the direction to -1.
    ping.advance(1.25);
    EXPECT_NEAR(ping.time(), 0.75, 1e-9);
    EXPECT_EQ(ping.direction(), -1);
    ping.advance(1.0); // 0.75 - 1 = -0.25 folds to 0.25
    EXPECT_NEAR(ping.time(), 0.25, 1e-9);
    EXPECT_EQ(ping.direction(), 1);
    ping.advance(10.6); // far past several periods still lands inside
    // Even a step of many periods folds back into the range from 0 to L.
    EXPECT_GE(ping.time(), 0.0);
    EXPECT_LE(ping.time(), 1.0);
}

TEST_F(SequenceTest, NoneMovesToTheNextSequenceOrHoldsTheLastFrame) {
    pictures.add("seq/span", 40, 10);
    SequencePlayer single;
    single.add_sequence(timeline(Atom("one"), 0.5, 2, LoopType::none));
    // With loop none, a single sequence stops on its last frame once time passes its end, without
    // counting as finished.
    single.advance(3);
    EXPECT_EQ(single.current_index(), 0);
    EXPECT_EQ(single.current_frame(), 1);
    EXPECT_FALSE(single.finished());
    single.set_time(0.1);
    // Going below zero is what sets finished here.
    single.advance(-0.2);
    EXPECT_TRUE(single.finished());
    single.advance(0.1);
    EXPECT_FALSE(single.finished()); // cleared at every advance

    SequencePlayer chain;
    chain.add_sequence(timeline(Atom("a"), 0.5, 2, LoopType::none));
    chain.add_sequence(timeline(Atom("b"), 0.5, 2, LoopType::none));
    // Passing the end of a moves to b with time reset to 0; the overrun of 0.1 is not carried
    // over.
    chain.advance(1.1);
    EXPECT_EQ(chain.current_index(), 1);
    EXPECT_EQ(chain.time(), 0);
    chain.advance(1.1);
    EXPECT_EQ(chain.current_index(), 0); // after the last comes the first

    // play_sequence switches by name and returns false for an unknown one.
    EXPECT_TRUE(chain.play_sequence(Atom("b")));
    EXPECT_EQ(chain.current_index(), 1);
    EXPECT_FALSE(chain.play_sequence(Atom("nope")));

    SequencePlayer empty;
    // A player with no sequences reports finished after advancing.
    empty.advance(0.1);
    EXPECT_TRUE(empty.finished());
}

TEST_F(SequenceTest, ManualPlayerOnlyMovesWhenTold) {
    pictures.add("seq/span", 40, 10);
    SequencePlayer player;
    player.add_sequence(timeline(Atom("a"), 0.5, 2, LoopType::forward));
    player.add_sequence(timeline(Atom("b"), 0.5, 2, LoopType::forward));
    // set_start picks the starting sequence by name.
    player.set_start(Atom("b"));
    EXPECT_EQ(player.current_index(), 1);
    player.set_manual(true);
    // In manual mode advance_auto leaves time untouched; switching manual off lets the same call
    // advance it.
    player.advance_auto(0.3);
    EXPECT_EQ(player.time(), 0);
    player.set_manual(false);
    player.advance_auto(0.3);
    EXPECT_NEAR(player.time(), 0.3, 1e-9);
}

} // namespace
