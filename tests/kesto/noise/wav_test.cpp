// The WAV reader's rules: the fixed header, the chunk walk, the formats.

#include "kesto/noise/data_source.h"
#include "noise_fixtures.h"

#include <gtest/gtest.h>

namespace kesto::noise {
namespace {

using test::chunk;
using test::wav_bytes;
using test::WavSpec;

TEST(WavSource, ReadsTheFormatAndTheSamples) {
    const std::vector<std::int16_t> samples{1, -2, 300, -400, 32767, -32768};
    std::string why;
    // Six samples over two channels give three frames. Both length and read count in frames.
    auto s = wav_from_bytes(wav_bytes({.channels = 2, .rate = 44100}, samples), "a.wav", &why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->channels(), 2);
    EXPECT_EQ(s->sample_rate(), 44100);
    EXPECT_EQ(s->bits_per_sample(), 16);
    EXPECT_EQ(s->length(), 3u);
    std::vector<std::int16_t> out(6);
    EXPECT_EQ(s->read(out.data(), 2), 2u);
    // The second read asks for 5 frames but gets only the 1 that is left. It is written at sample
    // 4, which is frame 2.
    EXPECT_EQ(s->read(out.data() + 4, 5), 1u);
    EXPECT_EQ(out, samples);
    // At the end of the data a read returns 0.
    EXPECT_EQ(s->read(out.data(), 1), 0u);
    s->restart();
    EXPECT_EQ(s->read(out.data(), 3), 3u);
}

TEST(WavSource, EightBitDataIsUnsigned) {
    auto s = wav_from_bytes(wav_bytes({.bits = 8}, {0x80, 0xff, 0x00}), "a.wav");
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out(3);
    ASSERT_EQ(s->read(out.data(), 3), 3u);
    // 8-bit data is unsigned: (byte − 128) × 256, so 0x80 → 0, 0xff → 127 × 256 and 0x00 → -128 ×
    // 256.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256}));
}

TEST(WavSource, ChunkWalk) {
    const std::vector<std::int16_t> samples{5, 6, 7, 8};
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool opens;
        std::string reason;
    } cases[] = {
        {"a list chunk before the data",
         wav_bytes({.extra_chunk = chunk("LIST", {1, 2, 3, 4})}, samples), true, ""},
        {"an odd chunk is not padded",
         wav_bytes({.extra_chunk =
                        [] {
                            auto c = chunk("LIST", {1, 2, 3});
                            c.push_back(0); // the pad byte a writer adds
                            return c;
                        }()},
                   samples),
         false, "a.wav: no \"data\" chunk before the end"},
        {"fmt must follow WAVE",
         [&] {
             auto b = wav_bytes({}, samples);
             auto list = chunk("LIST", {1, 2});
             // Offset 12 falls just after "RIFF", its size and "WAVE", so the LIST chunk takes the
             // place where "fmt " must be.
             b.insert(b.begin() + 12, list.begin(), list.end());
             return b;
         }(),
         false, "a.wav: no \"fmt \" chunk at byte 12"},
        {"not RIFF",
         {'R', 'I', 'F', 'X', 0, 0, 0, 0},
         false,
         "a.wav: no \"RIFF\" header at byte 0"},
        {"zero channels", wav_bytes({.channels = 0, .block_align = 2}, samples), false,
         "a.wav: unsupported channel count 0 at byte 22"},
        {"block align that does not fit", wav_bytes({.channels = 2, .block_align = 3}, samples),
         false, "a.wav: block align 3 does not fit the channel count at byte 32"},
        {"cut 8-bit data",
         [&] {
             // Four 8-bit samples follow a 44-byte header and fill bytes 44 to 47. Dropping the
             // last byte leaves 47 bytes, which is where the cut is reported.
             auto b = wav_bytes({.bits = 8}, {1, 2, 3, 4});
             b.pop_back();
             return b;
         }(),
         false, "a.wav: the \"data\" chunk is cut short at byte 47"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto s = wav_from_bytes(c.bytes, "a.wav", &why);
        EXPECT_EQ(bool(s), c.opens);
        if (!c.opens)
            EXPECT_EQ(why.substr(0, c.reason.size()), c.reason) << why;
        if (s)
            EXPECT_EQ(s->length(), 4u);
    }
}

TEST(WavSource, StereoWithBlockAlignFourIsTwoBytesPerSample) {
    auto s = wav_from_bytes(wav_bytes({.channels = 2, .block_align = 4}, {1, 2, 3, 4}), "a.wav");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->length(), 2u);
}

TEST(WavSource, LayoutConversion) {
    const std::vector<std::int16_t> mono{100, -200};
    std::vector<std::int16_t> stereo(4);
    // Going from mono to stereo copies each sample to both sides.
    convert_layout(mono, 1, stereo, 2);
    EXPECT_EQ(stereo, (std::vector<std::int16_t>{100, 100, -200, -200}));
    std::vector<std::int16_t> back(2);
    // Going from stereo to mono averages each pair: (100 + 300) ÷ 2 = 200 and (-200 + 0) ÷ 2 =
    // -100.
    convert_layout(std::vector<std::int16_t>{100, 300, -200, 0}, 2, back, 1);
    EXPECT_EQ(back, (std::vector<std::int16_t>{200, -100}));
    std::vector<std::int16_t> folded(2);
    // Six channels fold to two as 1000 + 0.7071 × 1000 + 0.7071 × 0 = 1707 and 2000 + 0.7071 ×
    // 1000 + 0.7071 × 1000 = 3414. The fourth input, 5000, does not appear in either result.
    convert_layout(std::vector<std::int16_t>{1000, 2000, 1000, 5000, 0, 1000}, 6, folded, 2);
    EXPECT_EQ(folded, (std::vector<std::int16_t>{1707, 3414}));
}

} // namespace
} // namespace kesto::noise
