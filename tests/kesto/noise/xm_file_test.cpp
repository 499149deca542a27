// XM files: the loader, sample replacement, damaged files, and the songs
// compared with an independent player (libxmp) where both must agree.

#include "kesto/noise/data_source.h"
#include "kesto/noise/xm.h"
#include "noise_fixtures.h"
#include "test_support.h"
#include "xm_writer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <xmp.h>

namespace kesto::noise {
namespace {

namespace w = tarbell::music;

// One sine cycle of amplitude 12000 over 64 samples, looped in full. Sample 16 falls on the peak,
// giving the 12000 that later tests check. The third envelope point, index 2, is the sustain
// point.
w::Instrument instrument(const char* name) {
    w::Instrument ins;
    ins.name = name;
    for (int i = 0; i < 64; ++i)
        ins.data.push_back(std::int16_t(12000 * std::sin(i * 2 * 3.14159265 / 64)));
    ins.loop = true;
    ins.loop_length = 64;
    ins.volume_envelope = {{0, 64}, {10, 32}, {20, 48}};
    ins.sustain_point = 2;
    ins.fadeout = 512;
    return ins;
}

// Powers of two, so features can be combined with | and tested with &.
enum Feature { Tempo = 1, Break = 2, Delay = 4, Jump = 8, Porta = 16 };

// A song that uses speed and tempo changes, a break, a delay and a jump
// (each can be left out, to compare them one by one).
w::Song effects_song(int features = Tempo | Break | Delay | Jump | Porta) {
    w::Song s;
    s.name = "effects";
    s.channels = 2;
    s.instruments = {instrument("drum"), instrument("lead")};
    w::Pattern a(16, 2), b(8, 2);
    a.at(0, 0) = {49, 1, 0x50, 0xF, 4};
    a.at(0, 1) = {61, 2, 0, 0xA, 0x01};
    if (features & Tempo)
        a.at(4, 0) = {53, 1, 0, 0xF, 150};
    // Note 97 is key off.
    a.at(6, 1) = {97, 0, 0, 0, 0};
    if (features & Porta)
        a.at(8, 0) = {56, 2, 0, 0x3, 0x10};
    if (features & Delay)
        a.at(10, 1) = {0, 0, 0, 0xE, 0xE2};
    if (features & Break)
        a.at(12, 0) = {0, 0, 0, 0xD, 0x02};
    b.at(2, 0) = {60, 1, 0x30, 0x4, 0x46};
    b.at(5, 1) = {64, 2, 0, 0x0, 0x37};
    if (features & Jump)
        b.at(7, 0) = {0, 0, 0, 0xB, 0x01};
    s.patterns = {a, b};
    s.order = {0, 1};
    return s;
}

TEST(XmFile, LoadsWhatTheWriterWrote) {
    const auto bytes = w::write_xm(effects_song());
    xm::Module m;
    std::string why;
    ASSERT_TRUE(xm::load(bytes, m, why)) << why;
    EXPECT_EQ(m.name, "effects");
    EXPECT_EQ(m.channels, 2);
    EXPECT_EQ(m.song_length, 2);
    ASSERT_EQ(m.instruments.size(), 2u);
    const xm::Sample& s = m.instruments[0].samples.at(0);
    EXPECT_EQ(s.length, 64u);
    // The loader stores one sample past the length, copied from the last one.
    EXPECT_EQ(s.data.size(), 65u);
    EXPECT_EQ(s.data[64], s.data[63]) << "one extra sample for interpolation";
    EXPECT_EQ(s.data[16], 12000);
    EXPECT_EQ(s.loop_length, 64u);
    EXPECT_TRUE(m.instruments[0].volume_envelope.sustain_on);
    EXPECT_EQ(m.patterns[0].cells[0].effect, 0xF);
    EXPECT_EQ(m.patterns[1].rows, 8);
    // Cells are stored row by row, so row 7 of channel 0 is at index 7 × 2; it holds the jump
    // parameter 1.
    EXPECT_EQ(m.patterns[1].cells[7 * 2].parameter, 1);
}

TEST(XmFile, DamagedFilesSayWhereAndNeverOpen) {
    const auto good = w::write_xm(effects_song());
    const struct {
        const char* name;
        std::size_t cut_at;
        std::size_t poke_at;
        std::uint8_t value;
        std::string reason;
    } cases[] = {
        {"not a module", good.size(), 0, 'X', "s.xm: no \"Extended Module: \" header at byte 0"},
        {"no channels", good.size(), 68, 0, "s.xm: channel count 0 outside 1..64 at byte 68"},
        {"cut in the patterns", 400, 0, 'E', "s.xm: pattern 1 is cut short at byte"},
        {"cut in the samples", good.size() - 10, 0, 'E',
         "s.xm: sample \"lead\" of instrument 2 is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = good;
        // When cut_at equals the full size, nothing is cut, and the poke alone damages the file.
        bytes.resize(c.cut_at);
        bytes[c.poke_at] = c.value;
        std::string why;
        EXPECT_FALSE(xm_from_bytes(bytes, "s.xm", &why));
        EXPECT_EQ(why.substr(0, c.reason.size()), c.reason) << why;
    }
}

TEST(XmFile, SampleReplacementByInstrumentAndSampleName) {
    tarbell::test::TempDir dir;
    tarbell::test::PathScope paths(dir.path(), dir.path());
    w::Song s = effects_song();
    s.instruments[0].name = "drum";
    const auto bytes = w::write_xm(s);
    // The module's sample is named like its instrument: "drum".
    const std::vector<std::int16_t> replacement(40, 1234);
    const auto wav = test::wav_bytes({}, replacement);
    // The file name joins the instrument name and the sample name with an underscore.
    dir.write("samples/drum_drum.wav", std::string(wav.begin(), wav.end()));
    dir.write("data/music/song.xm", std::string(bytes.begin(), bytes.end()));

    xm::Module m;
    std::string why;
    ASSERT_TRUE(xm::load(bytes, m, why, [](const std::string& name) {
        auto source = open_data_source("samples/" + name);
        // read_whole takes the channel count and then a frame cap, here 1 << 20 frames in mono. A
        // source that fails to open gives nullopt, so the module's own sample is kept.
        return source ? std::optional(read_whole(*source, 1, 1 << 20)) : std::nullopt;
    })) << why;
    const xm::Sample& replaced = m.instruments[0].samples[0];
    EXPECT_EQ(replaced.length, 64u) << "kept at the sample's own length";
    EXPECT_EQ(replaced.data[0], 1234);
    EXPECT_EQ(replaced.data[39], 1234);
    EXPECT_EQ(replaced.data[40], 0) << "the rest is silence";
    EXPECT_EQ(m.instruments[1].samples[0].data[16], 12000) << "the other is the module's own";
    EXPECT_TRUE(open_xm("data/music/song"));
}

TEST(XmFile, SourceRendersStereoAndHasNoLength) {
    auto source = xm_from_bytes(w::write_xm(effects_song()), "s.xm");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->sample_rate(), 22050);
    EXPECT_EQ(source->channels(), 2);
    // A length of 0 stands for no known length.
    EXPECT_EQ(source->length(), 0u);
    const auto whole = read_whole(*source, 2, 22050 * 60);
    EXPECT_GT(whole.size(), 0u);
    // A result shorter than the 60-second cap shows that the song stopped by itself.
    EXPECT_LT(whole.size(), std::size_t(2 * 22050 * 60)) << "the song ends";
    source->restart();
    std::vector<std::int16_t> again(2000);
    // 1000 stereo frames fill all 2000 samples of again.
    ASSERT_EQ(source->read(again.data(), 1000), 1000u);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));
}

// The song's length as libxmp plays it, in milliseconds.
int oracle_length_ms(const std::vector<std::uint8_t>& bytes) {
    xmp_context ctx = xmp_create_context();
    int ms = -1;
    if (xmp_load_module_from_memory(ctx, const_cast<std::uint8_t*>(bytes.data()),
                                    long(bytes.size())) == 0) {
        xmp_module_info info;
        xmp_get_module_info(ctx, &info);
        // The duration of the first sequence, in milliseconds. The value stays -1 when loading
        // fails, and the tests reject that.
        ms = info.seq_data[0].duration;
        xmp_release_module(ctx);
    }
    xmp_free_context(ctx);
    return ms;
}

TEST(XmFile, SongLengthAgreesWithAnIndependentPlayer) {
    // Each feature on its own, and together where the two players agree (a
    // break into the middle of a pattern that later jumps back to its
    // first row is counted one row differently by the other player).
    for (int features : {0, int(Tempo), int(Break), int(Delay), int(Jump), int(Porta),
                         Tempo | Delay | Jump | Porta, Tempo | Break | Delay | Porta}) {
        SCOPED_TRACE(features);
        const auto bytes = w::write_xm(effects_song(features));
        const int expected_ms = oracle_length_ms(bytes);
        ASSERT_GT(expected_ms, 0);
        auto source = xm_from_bytes(bytes, "s.xm");
        const auto whole = read_whole(*source, 2, 22050 * 120);
        // whole holds stereo samples, so half its size is the frame count. The 25 ms tolerance is
        // about 551 frames, a little over one tick of 441 frames at tempo 125.
        const double ms = 1000.0 * double(whole.size() / 2) / 22050.0;
        EXPECT_NEAR(ms, expected_ms, 25.0);
    }
}

// Every command the player carries out, one or two per row on two
// channels, then a jump back to the start.
w::Song every_effect_song() {
    w::Song s;
    s.name = "every effect";
    s.channels = 2;
    s.instruments = {instrument("one"), instrument("two")};
    // Each row holds note, instrument, volume, effect and parameter. Effects above 15 are the
    // lettered ones the player tests also use: 16 global volume, 17 its slide, 20 key off, 25
    // panning slide, 27 multi retrigger, 29 tremor.
    const std::uint8_t cells[][5] = {
        {49, 1, 0, 0x0, 0x37},  {53, 2, 0, 0x1, 0x04},  {0, 0, 0, 0x2, 0x00},
        {56, 1, 0, 0x3, 0x08},  {0, 0, 0, 0x4, 0x46},   {58, 0, 0, 0x5, 0x02},
        {0, 0, 0, 0x6, 0x20},   {0, 0, 0, 0x7, 0x38},   {60, 2, 0, 0x8, 0x40},
        {61, 1, 0, 0x9, 0x01},  {0, 0, 0, 0xA, 0x01},   {0, 0, 0x30, 0xC, 0x20},
        {0, 0, 0, 0xE, 0x13},   {0, 0, 0, 0xE, 0x22},   {0, 0, 0, 0xE, 0x41},
        {55, 1, 0, 0xE, 0x5C},  {0, 0, 0, 0xE, 0x72},   {0, 0, 0, 0xE, 0x93},
        {0, 0, 0, 0xE, 0xA4},   {0, 0, 0, 0xE, 0xB2},   {57, 2, 0, 0xE, 0xC3},
        {59, 1, 0, 0xE, 0xD2},  {0, 0, 0, 0xE, 0xE1},   {0, 0, 0, 0xF, 0x05},
        {0, 0, 0, 0xF, 0x90},   {62, 1, 0, 16, 0x30},   {0, 0, 0, 17, 0x02},
        {0, 0, 0, 20, 0x02},    {64, 2, 0, 21, 0x04},   {0, 0, 0, 25, 0x30},
        {65, 1, 0, 27, 0x13},   {0, 0, 0, 29, 0x21},    {97, 0, 0, 0x0, 0x00},
    };
    // One extra row holds the closing jump.
    const int rows = int(std::size(cells)) + 1;
    w::Pattern p(rows, 2);
    for (int r = 0; r < rows - 1; ++r) {
        const auto* c = cells[r];
        // Cells alternate between channels: even rows go to channel 0 and odd rows to channel 1.
        p.at(r, r % 2) = {c[0], c[1], c[2], c[3], c[4]};
    }
    // B00 jumps back to order 0, the start of the song.
    p.at(rows - 1, 0) = {0, 0, 0, 0xB, 0x00};
    s.patterns = {p};
    s.order = {0};
    return s;
}

TEST(XmFile, EveryEffectOfTheTablePlaysAsLongAsWithTheOtherPlayer) {
    const auto bytes = w::write_xm(every_effect_song());
    const int expected_ms = oracle_length_ms(bytes);
    ASSERT_GT(expected_ms, 0);
    auto source = xm_from_bytes(bytes, "every.xm");
    ASSERT_TRUE(source);
    const auto whole = read_whole(*source, 2, 22050 * 120);
    const double ms = 1000.0 * double(whole.size() / 2) / 22050.0;
    EXPECT_NEAR(ms, expected_ms, 25.0);
    double energy = 0;
    for (std::int16_t v : whole)
        energy += double(v) * v;
    EXPECT_GT(energy, 0.0) << "the song is heard";
}

} // namespace
} // namespace kesto::noise
