// MP3 streams of both MPEG versions, mono and stereo, decoded through the
// source against libmpg123 reading the same file on its own.

#include "kesto/noise/data_source.h"
#include "noise_fixtures.h"

#include <gtest/gtest.h>
#include <mpg123.h>

namespace kesto::noise {
namespace {

// The whole file decoded by libmpg123 directly (no feeding, no decode-ahead).
std::vector<std::int16_t> reference(const std::string& path, int& rate, int& channels) {
    // Reference decode: libmpg123 reads the file by path and is set up so that its output can be
    // compared sample for sample with the source.
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    // Gapless trimming is off and the info frame gets no special handling, so the reference is the
    // plain decode of every frame, with no encoder delay or padding cut away.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0);
    // Only signed 16-bit output at the two rates the cases use is allowed, in mono or stereo, so
    // mpg123_read yields int16 samples at the stream's own rate.
    mpg123_format_none(h);
    for (long r : {44100L, 22050L})
        mpg123_format(h, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<std::int16_t> out;
    // If opening fails, rate and channels keep the caller's zeros and the result is empty, so the
    // rate assertion fails first.
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        long r = 0;
        int c = 0, e = 0;
        mpg123_getformat(h, &r, &c, &e);
        rate = int(r);
        channels = c;
        std::vector<std::int16_t> block(8192);
        for (;;) {
            std::size_t done = 0;
            // mpg123_read counts in bytes, so the buffer size is doubled and done is halved back
            // into samples.
            const int rc = mpg123_read(h, block.data(), block.size() * 2, &done);
            out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(done / 2));
            // Samples from the last call are kept before this check. MPG123_NEW_FORMAT, which
            // reports the format at the start, does not end the loop; MPG123_DONE or any error
            // does.
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return out;
}

TEST(Mp3Source, DecodesBothVersionsLikeTheLibraryAlone) {
    const struct {
        const char* file;
        int rate, channels;
    } cases[] = {{"mpeg1_stereo", 44100, 2},
                 {"mpeg1_mono", 44100, 1},
                 {"mpeg2_mono", 22050, 1},
                 {"mpeg2_stereo", 22050, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(TARBELL_NOISE_DATA) + "/" + c.file + ".mp3";
        int rate = 0, channels = 0;
        const auto expected = reference(path, rate, channels);
        ASSERT_EQ(rate, c.rate);
        ASSERT_EQ(channels, c.channels);
        std::string why;
        auto source = mp3_from_bytes(test::read_bytes(path), c.file, &why);
        ASSERT_TRUE(source) << why;
        EXPECT_EQ(source->sample_rate(), c.rate);
        EXPECT_EQ(source->channels(), c.channels);
        EXPECT_EQ(source->bits_per_sample(), 16);
        // Read in odd pieces, as a streamed channel's refills would.
        std::vector<std::int16_t> got(expected.size() + 10000);
        std::size_t frames = 0;
        // The piece sizes run 1, 4, 13, 40, 121, 364, 1093, 3280, 1839, and so on (piece × 3 mod
        // 4001, plus 1), so they stay between 1 and 4001 frames and rarely line up with MP3
        // frames.
        for (std::size_t piece = 1;; piece = piece * 3 % 4001 + 1) {
            const std::size_t n =
                source->read(got.data() + frames * std::size_t(c.channels),
                             std::min(piece, got.size() / std::size_t(c.channels) - frames));
            if (n == 0)
                break;
            frames += n;
        }
        got.resize(frames * std::size_t(c.channels));
        EXPECT_EQ(got, expected);
        // The estimate is within a frame or two of the real length.
        EXPECT_NEAR(double(source->length()), double(frames), 0.02 * double(frames));
        // A restart reads the file again from its start.
        source->restart();
        std::vector<std::int16_t> again(2000 * std::size_t(c.channels));
        // 2000 frames, which is 2000 × channels samples, must come back in a single call right
        // after the restart.
        ASSERT_EQ(source->read(again.data(), 2000), 2000u);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin()));
    }
}

// 115199 is one below 100 frames of 1152 samples. The test holds the estimate to that value as it
// comes out in single precision.
TEST(Mp3Source, LengthEstimateInSinglePrecision) {
    // 417-byte frames, 41700 bytes: 100 frames of 26.12245 ms at 44100 Hz.
    EXPECT_EQ(mp3_length_estimate(41700, 3, 0, 44100, 417), 115199u);
    // 38400 frames is 0.8 s at 48000 Hz.
    EXPECT_EQ(mp3_length_estimate(41700, 1, 1, 48000, 417), 38400u);
}

TEST(Mp3Source, RefusesWhatIsNotAStream) {
    const std::string path = std::string(TARBELL_NOISE_DATA) + "/mpeg2_mono.mp3";
    auto bytes = test::read_bytes(path);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"too short for the decode-ahead",
         {bytes.begin(), bytes.begin() + 120},
         "m.mp3: the stream ends within its first 1105 frames at byte 0"},
        {"reserved sampling frequency",
         [&] {
             auto b = bytes;
             // Setting both sampling-frequency bits of the third header byte gives index 3, the
             // reserved value.
             b[2] |= 0x0c;
             return b;
         }(),
         "m.mp3: reserved sampling frequency in the first frame header at byte 0"},
        {"no sync",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0},
         "m.mp3: no frame sync in the first frame header at byte 0"},
        {"empty", {}, "m.mp3: no frame header at byte 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // Each case must fail, and the message must match in full, including the name passed in
        // and the byte offset.
        EXPECT_FALSE(mp3_from_bytes(c.bytes, "m.mp3", &why));
        EXPECT_EQ(why, c.reason);
    }
}

} // namespace
} // namespace kesto::noise
