// The module player row by row and tick by tick, on small songs built here.

#include "kesto/noise/xm.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kesto::noise::xm {
namespace {

// In the linear table, note 49 is period 4608, which is 8363 Hz.
constexpr std::uint8_t C4 = 49;

Sample looped_sample() {
    Sample s;
    s.name = "tone";
    s.length = 1000;
    // 1001 values: the length plus the one extra sample the loader adds, all at 8000.
    s.data.assign(1001, 8000);
    s.loop = LoopType::Forward;
    s.loop_start = 0;
    s.loop_length = 1000;
    return s;
}

// Instrument 1: a plain looping sample. Instrument 2: the same with a
// volume envelope 64 → 0 over 4 ticks (sustained at its first point when
// asked) and a fadeout.
Module song(std::vector<std::vector<Cell>> rows, int speed = 4, bool sustain = false) {
    Module m;
    // The channel count is the width of the first row, so every row must have the same width.
    m.channels = int(rows.front().size());
    m.song_length = 1;
    m.speed = speed;
    m.tempo = 125;
    m.order = {0};
    Pattern p;
    p.rows = int(rows.size());
    for (auto& r : rows)
        p.cells.insert(p.cells.end(), r.begin(), r.end());
    m.patterns = {p};
    Instrument plain;
    plain.name = "plain";
    plain.samples = {looped_sample()};
    Instrument enveloped = plain;
    enveloped.name = "enveloped";
    enveloped.volume_envelope.count = 2;
    enveloped.volume_envelope.points[0] = {0, 64};
    // The envelope runs from 64 to 0 over ticks 0 to 4, so the volume factor drops by 16 ÷ 64 each
    // tick.
    enveloped.volume_envelope.points[1] = {4, 0};
    enveloped.volume_envelope.on = true;
    enveloped.volume_envelope.sustain_on = sustain;
    enveloped.volume_envelope.sustain = 0;
    enveloped.fadeout = 8192;
    m.instruments = {plain, enveloped};
    return m;
}

Cell note(std::uint8_t n, std::uint8_t effect = 0, std::uint8_t parameter = 0,
          std::uint8_t instrument = 1, std::uint8_t volume = 0) {
    // Fields in cell order: note, instrument, volume column, effect, parameter.
    return {n, instrument, volume, effect, parameter};
}
Cell fx(std::uint8_t effect, std::uint8_t parameter) {
    return {0, 0, 0, effect, parameter};
}

using Probe = std::function<int(const Player&)>;
const Probe volume = [](const Player& p) { return p.channel(0).volume; };
const Probe final_volume = [](const Player& p) { return p.channel(0).final_volume; };
const Probe period = [](const Player& p) { return p.channel(0).period; };
const Probe final_period = [](const Player& p) { return p.channel(0).final_period; };
const Probe panning = [](const Player& p) { return p.channel(0).panning; };
const Probe active = [](const Player& p) { return int(p.channel(0).active); };
const Probe key_on = [](const Player& p) { return int(p.channel(0).key_on); };
const Probe global = [](const Player& p) { return p.global_volume(); };
// The position is fixed point with 32 fractional bits, so the upper half is the whole sample
// index.
const Probe position = [](const Player& p) { return int(p.channel(0).position >> 32); };
const Probe row = [](const Player& p) { return p.row(); };

struct Case {
    const char* name;
    std::vector<std::vector<Cell>> rows; // one channel
    Probe probe;
    // The value the probe must give after each call to tick(), starting with the first tick.
    std::vector<int> after_each_tick;
    int speed = 4;
};

// Full volume through every stage: 64 × 64 × 256 × 128 ÷ 8192.
constexpr int full = 16384;

const Case cases[] = {
    {"volume slide down", {{note(C4, 0xA, 0x02)}}, volume, {64, 62, 60, 58}},
    {"volume slide up, then its memory",
     {{note(C4, 0xA, 0x20, 1, 0x10 + 32)}, {fx(0xA, 0)}},
     volume,
     {32, 34, 36, 38, 38, 40, 42, 44}},
    {"volume column and set volume capped", {{note(C4, 0xC, 0x50, 1, 0x10 + 5)}}, volume, {64}},
    {"fine volume slides",
     {{note(C4, 0xE, 0xA3, 1, 0x10 + 10)}, {fx(0xE, 0xB5)}},
     volume,
     {13, 13, 13, 13, 8}},
    {"portamento up", {{note(C4, 0x1, 0x02)}}, period, {4608, 4600, 4592, 4584}},
    {"portamento memory shared by up and down",
     {{note(C4, 0x1, 0x01)}, {fx(0x2, 0)}},
     period,
     {4608, 4604, 4600, 4596, 4596, 4600, 4604, 4608}},
    {"tone portamento to the new note",
     {{note(C4)}, {note(C4 + 1, 0x3, 0x08)}},
     period,
     {4608, 4608, 4608, 4608, 4608, 4576, 4544, 4544}},
    {"fine portamento",
     {{note(C4, 0xE, 0x13)}, {fx(0xE, 0x25)}},
     period,
     {4596, 4596, 4596, 4596, 4616}},
    {"arpeggio", {{note(C4, 0x0, 0x47)}}, final_period, {4608, 4352, 4160, 4608}},
    {"vibrato", {{note(C4, 0x4, 0x48)}}, final_period, {4608, 4608, 4632, 4653}},
    {"set finetune", {{note(C4, 0xE, 0x5F)}}, period, {4552}},
    {"note cut", {{note(C4, 0xE, 0xC2)}}, volume, {64, 64, 0, 0}},
    {"note delay", {{note(C4, 0xE, 0xD2)}}, active, {0, 0, 1, 1}},
    {"key off without an envelope silences", {{note(C4)}, {note(97)}}, volume, {64, 64, 64, 64, 0}},
    {"key off at a tick", {{note(C4, 20, 2)}}, key_on, {1, 1, 0, 0}},
    {"set panning and panning slide",
     {{note(C4, 0x8, 0x30)}, {fx(25, 0x20)}},
     panning,
     {0x30, 0x30, 0x30, 0x30, 0x30, 0x32, 0x34, 0x36}},
    {"global volume and its slide",
     {{note(C4, 16, 0x40)}, {fx(17, 0x02)}},
     global,
     {128, 128, 128, 128, 128, 124, 120, 116}},
    {"sample offset", {{note(C4, 0x9, 0x02)}}, position, {512}},
    {"sample offset beyond the sample is ignored", {{note(C4, 0x9, 0x10)}}, position, {0}},
    {"multi retrigger lowers the volume", {{note(C4, 27, 0x12)}}, volume, {64, 64, 63, 63}},
    {"tremor", {{note(C4, 29, 0x10)}}, final_volume, {full, full, full, 0}},
    {"envelope", {{note(C4, 0, 0, 2)}}, final_volume, {full, 12288, 8192, 4096}},
    {"speed", {{note(C4, 0xF, 0x02)}, {fx(0, 0)}, {fx(0, 0)}}, row, {0, 1, 1, 2}},
    {"pattern break", {{fx(0xD, 0x02)}, {fx(0, 0)}, {fx(0, 0)}}, row, {0, 2, 2}, 2},
    {"pattern delay repeats the row", {{fx(0xE, 0xE1)}, {fx(0, 0)}}, row, {0, 0, 0, 1}, 2},
};

TEST(XmPlayer, RowsAndTicks) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Module m = song(c.rows, c.speed);
        Player player(m);
        for (std::size_t t = 0; t < c.after_each_tick.size(); ++t) {
            player.tick();
            EXPECT_EQ(c.probe(player), c.after_each_tick[t]) << "after tick " << t;
        }
    }
}

TEST(XmPlayer, PeriodsOfBothFrequencyTables) {
    // One semitone is 64 period units and one octave is 768. Finetune lowers the period by half
    // its value, rounded: 127 → 4545 and -128 → 4672.
    EXPECT_EQ(Player::linear_period(49, 0, 0), 4608);
    EXPECT_EQ(Player::linear_period(61, 0, 0), 3840);
    EXPECT_EQ(Player::linear_period(49, 12, 0), 3840);
    EXPECT_EQ(Player::linear_period(49, 0, 127), 4545);
    EXPECT_EQ(Player::linear_period(49, 0, -128), 4672);
    EXPECT_DOUBLE_EQ(Player::linear_frequency(4608), 8363.0);
    EXPECT_DOUBLE_EQ(Player::linear_frequency(3840), 16726.0);
    // On the Amiga table an octave halves or doubles the period: 1712, 856, 3424.
    EXPECT_EQ(Player::amiga_period(49, 0, 0), 1712);
    EXPECT_EQ(Player::amiga_period(61, 0, 0), 856);
    EXPECT_EQ(Player::amiga_period(37, 0, 0), 3424);
    EXPECT_EQ(Player::amiga_period(50, 0, 0), 1616);
    EXPECT_DOUBLE_EQ(Player::amiga_frequency(1712), 8363.0);

    // C-5 on the Amiga table gives period 856, which is double the 8363 Hz of C-4.
    Module m = song({{note(C4 + 12)}});
    m.linear_frequencies = false;
    Player player(m);
    player.tick();
    EXPECT_EQ(player.channel(0).period, 856);
    EXPECT_NEAR(player.channel(0).frequency, 16726.0, 1e-6);
}

TEST(XmPlayer, TempoSetsTheTickLength) {
    const Module m = song({{note(C4, 0xF, 150)}});
    Player player(m);
    // 22050 × 2.5 ÷ 150 = 367.5 once the F96 (150) takes effect on the first tick.
    EXPECT_DOUBLE_EQ(player.frames_per_tick(), 441.0); // 22050 × 2.5 ÷ 125
    player.tick();
    EXPECT_EQ(player.tempo(), 150);
    EXPECT_DOUBLE_EQ(player.frames_per_tick(), 367.5);
}

TEST(XmPlayer, KeyOffReleasesASustainedEnvelopeAndFadesOut) {
    // Instrument 0 on the key-off note leaves the playing note untouched. At speed 4, the first 8
    // ticks cover rows 0 and 1, and the ninth tick is the key-off row.
    const Module m =
        song({{note(C4, 0, 0, 2)}, {fx(0, 0)}, {note(97, 0, 0, 0)}, {fx(0, 0)}}, 4, true);
    Player player(m);
    for (int t = 0; t < 8; ++t)
        player.tick();
    EXPECT_EQ(player.channel(0).final_volume, full) << "held at the sustain point";
    player.tick(); // key off: the envelope moves on and the fadeout starts
    EXPECT_FALSE(player.channel(0).key_on);
    std::vector<int> after;
    for (int t = 0; t < 4; ++t) {
        player.tick();
        after.push_back(player.channel(0).final_volume);
    }
    EXPECT_GT(after[0], after[1]);
    EXPECT_GT(after[1], after[2]);
    // After key off, the envelope leaving its sustain point and the fadeout bring the volume to
    // zero within four ticks.
    EXPECT_EQ(after[3], 0);
}

TEST(XmPlayer, JumpAndEndOfSong) {
    // Two orders of 2 rows; order 1 jumps back to order 1: the song ends
    // there when asked to stop, and plays on otherwise.
    Module m = song({{note(C4)}, {fx(0, 0)}}, 2);
    Pattern second = m.patterns[0];
    second.cells[1] = fx(0xB, 1);
    m.patterns.push_back(second);
    m.order = {0, 1};
    m.song_length = 2;
    Player player(m);
    player.set_stop_at_end(true);
    std::vector<std::int16_t> out(2 * 100000);
    const std::size_t frames = player.render(out.data(), 100000);
    // Orders 0 and 1 play two rows each, at 2 ticks of 441 frames. The jump back to order 1 then
    // ends the song because stop-at-end is set.
    EXPECT_EQ(frames, std::size_t(4 * 2 * 441)); // four rows of two ticks
    EXPECT_TRUE(player.ended());

    Player looping(m);
    // Without stop-at-end, the jump keeps playing order 1, so all 20000 frames are rendered.
    EXPECT_EQ(looping.render(out.data(), 20000), 20000u);
    EXPECT_EQ(looping.order_position(), 1);
}

TEST(XmPlayer, RendersThePitchOfTheNote) {
    // A sample of one cycle in 32 samples at C-4 (8363 Hz) gives 261.3 Hz.
    Module m = song({{note(C4)}}, 31);
    Sample& s = m.instruments[0].samples[0];
    s.length = s.loop_length = 32;
    s.data.resize(33);
    for (int i = 0; i < 33; ++i)
        s.data[std::size_t(i)] = std::int16_t(16000 * std::sin(2 * 3.14159265 * i / 32));
    Player player(m);
    std::vector<std::int16_t> out(2 * 22050);
    ASSERT_EQ(player.render(out.data(), 22050), 22050u);
    int crossings = 0;
    for (std::size_t i = 1; i < 22050; ++i)
        crossings += out[2 * (i - 1)] < 0 && out[2 * i] >= 0;
    EXPECT_NEAR(crossings, 8363 / 32, 2);
}

} // namespace
} // namespace kesto::noise::xm
