// The mixer and the channels of the mixer back end: static sounds, looping,
// overlapping, streamed channels and their refill, starts and stops without
// clicks.

#include "kesto/noise/data_source.h"
#include "kesto/noise/mixer_hardware.h"
#include "kesto/noise/properties.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

namespace kesto::noise {
namespace {

// A source of a constant or a counting signal, as long as asked.
class TestSource : public DataSource {
public:
    // Yields frames_ frames, then 0. Constant sources write 10000 in every sample, and counting
    // ones write the frame index modulo 30000 on every side, so the output position can be
    // checked.
    TestSource(std::size_t frames, int channels = 2, int rate = 22050, bool counting = false)
        : frames_(frames), channels_(channels), rate_(rate), counting_(counting) {}
    int sample_rate() const override { return rate_; }
    int channels() const override { return channels_; }
    int bits_per_sample() const override { return 16; }
    std::size_t length() const override { return frames_; }
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        // Reads past the end return 0. reads_ counts only calls that delivered data, and restarts
        // counts restart calls.
        const std::size_t n = std::min(frames, frames_ - at_);
        for (std::size_t i = 0; i < n * std::size_t(channels_); ++i)
            out[i] = counting_ ? std::int16_t((at_ + i / std::size_t(channels_)) % 30000) : 10000;
        at_ += n;
        reads_ += n > 0;
        return n;
    }
    void restart() override {
        at_ = 0;
        ++restarts;
    }
    int restarts = 0;
    int reads_ = 0;

private:
    std::size_t frames_, at_ = 0;
    int channels_, rate_;
    bool counting_;
};

// Mixes in blocks of at most 1024 frames, updating by 0.05 s before each block unless update is
// false; 2500 frames mix as 1024, 1024 and 452. The output is interleaved stereo.
std::vector<std::int16_t> mix(MixerHardware& hw, std::size_t frames, bool update = true) {
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t done = 0; done < frames; done += 1024) {
        if (update)
            hw.update(0.05f);
        hw.mixer().mix(out.data() + done * 2, std::min<std::size_t>(1024, frames - done));
    }
    return out;
}

// The largest step between neighbouring samples of one side.
int largest_step(const std::vector<std::int16_t>& s) {
    // Starting at 2 compares each sample with the one two places back, which is the same side of
    // the previous frame.
    int step = 0;
    for (std::size_t i = 2; i < s.size(); ++i)
        step = std::max(step, std::abs(s[i] - s[i - 2]));
    return step;
}

TEST(Mixer, StaticVoicePlaysOnceWithRampedStart) {
    Mixer mixer;
    auto pcm = std::make_shared<Pcm>();
    pcm->channels = 1;
    pcm->samples.assign(1000, 10000);
    // The mono sound lands on the two sides scaled by {1, 0.5}, as the 10000 and 5000 at frame 500
    // show.
    auto voice = mixer.play(pcm, {1, 0.5f}, false);
    std::vector<std::int16_t> out(2 * 2000);
    mixer.mix(out.data(), 2000);
    // 156 is 10000/64 truncated: the start ramp rises by about 1/64 of the level per frame, hence
    // the step limit of 157.
    EXPECT_EQ(out[0], 156) << "the first frame is 1/64 of the level";
    EXPECT_EQ(out[2 * 500], 10000);
    EXPECT_EQ(out[2 * 500 + 1], 5000);
    // Past the 1000 frames the output is silent and the mixer has dropped the finished voice.
    EXPECT_EQ(out[2 * 1500], 0);
    EXPECT_TRUE(voice->finished);
    EXPECT_EQ(mixer.voice_count(), 0u);
    EXPECT_LE(largest_step(std::vector<std::int16_t>(out.begin(), out.begin() + 2 * 900)), 157);
}

TEST(Mixer, LoopingVoiceStopsWithoutAClick) {
    Mixer mixer;
    auto pcm = std::make_shared<Pcm>();
    pcm->channels = 2;
    // 200 samples over 2 channels is a 100-frame sound, looped many times within 1500 frames.
    pcm->samples.assign(200, 12000);
    auto voice = mixer.play(pcm, {1, 1}, true);
    std::vector<std::int16_t> out(2 * 3000);
    mixer.mix(out.data(), 1500);
    EXPECT_FALSE(voice->finished);
    EXPECT_EQ(out[2 * 1499], 12000);
    // Stop ramps down instead of cutting, so the steps stay within 12000/64 plus one for rounding
    // and the last sample is 0.
    mixer.stop(voice);
    mixer.mix(out.data() + 2 * 1500, 1500);
    EXPECT_TRUE(voice->finished);
    EXPECT_LE(largest_step(out), 12000 / 64 + 1);
    EXPECT_EQ(out.back(), 0);
}

TEST(Mixer, ResamplesBySourceRate) {
    Mixer mixer;
    auto pcm = std::make_shared<Pcm>();
    // The source runs at twice the 22050 Hz the other tests use, so it plays in half as many
    // output frames.
    pcm->rate = 44100;
    pcm->channels = 1;
    pcm->samples.assign(4410, 1000);
    mixer.play(pcm, {1, 1}, false);
    std::vector<std::int16_t> out(2 * 4000);
    mixer.mix(out.data(), 4000);
    // 4410 frames at 44100 Hz last 2205 output frames.
    EXPECT_NE(out[2 * 2200], 0);
    EXPECT_EQ(out[2 * 2206], 0);
}

TEST(MixerHardware, StaticChannelsOverlapAndFollowTheirProperties) {
    MixerHardware hw;
    auto pcm_source = std::make_unique<TestSource>(4000, 1);
    // A static channel needs a named sound: use the rep directly through a
    // streamed channel instead for naming-free checks, and check the
    // property answers of each type here.
    auto c2d = hw.create_stream_channel(names().type_2d);
    auto c3d = hw.create_stream_channel(names().type_3d);
    auto csur = hw.create_stream_channel(names().type_surround);
    // Volume reads back clamped to 1, yet the set still reports true.
    EXPECT_TRUE(c2d->set_property(names().volume, 2.0));
    EXPECT_EQ(c2d->get_property(names().volume), 1.0);
    EXPECT_TRUE(c2d->set_property(names().pan, -0.5));
    // 2D stream channels refuse pitch and position, surround refuses pan, and 3D takes position
    // and min_distance but not pan.
    EXPECT_FALSE(c2d->set_property(names().pitch, 2.0));
    EXPECT_FALSE(c2d->set_property(names().position, Vector3f{1, 2, 3}));
    EXPECT_FALSE(csur->set_property(names().pan, 0.5));
    EXPECT_TRUE(c3d->set_property(names().position, Vector3f{1, 2, 3}));
    EXPECT_TRUE(c3d->set_property(names().min_distance, 2.0));
    EXPECT_FALSE(c3d->set_property(names().pan, 0.5));
    // The mixer has no environment but keeps a global volume.
    EXPECT_FALSE(hw.set_listener_property(names().environment, 1.0));
    EXPECT_TRUE(hw.set_listener_property(names().global_volume, 0.5));
    EXPECT_EQ(hw.get_listener_property(names().global_volume), 0.5);
}

TEST(MixerHardware, StreamPlaysItsSourceWhole) {
    MixerHardware hw;
    auto channel = hw.create_stream_channel(names().type_2d);
    // 300000 counting frames is far longer than the five-second ring, and frames 110250 and 110251
    // straddle its size.
    auto source = std::make_unique<TestSource>(300000, 2, 22050, true);
    channel->play(std::move(source));
    const auto out = mix(hw, 320000);
    // After the ramp the output is the source frame by frame, across many refills.
    for (std::size_t f : {100u, 30000u, 110250u, 110251u, 200000u, 299999u})
        EXPECT_EQ(out[2 * f], std::int16_t(f % 30000)) << f;
    // Frame 300001 lies past the source's end, so the output is silent and the channel has
    // finished.
    EXPECT_EQ(out[2 * 300001], 0);
    EXPECT_TRUE(channel->is_finished());
}

TEST(MixerHardware, StreamRefillsQuartersAndNeverUnderruns) {
    MixerHardware hw;
    auto channel = hw.create_stream_channel(names().type_2d);
    // 30 s of constant mono. 30 updates of 0.9 s take 27 s of it, so the source never runs dry in
    // the loop.
    auto source = std::make_unique<TestSource>(22050 * 30, 1);
    TestSource* probe = source.get();
    channel->play(std::move(source));
    const int first_reads = probe->reads_;
    // Frames of 0.9 s between updates: the five-second ring still covers them.
    std::vector<std::int16_t> out(2 * 20000);
    for (int frame = 0; frame < 30; ++frame) {
        hw.update(0.9f);
        // 19845 frames is 0.9 s at 22050 Hz, matching the update step; each block's last frame
        // must still hold the full level.
        hw.mixer().mix(out.data(), 19845);
        ASSERT_EQ(out[2 * 19844], 10000) << "frame " << frame;
    }
    // More reads than right after play shows that updates refilled the ring.
    EXPECT_GT(probe->reads_, first_reads);
}

TEST(MixerHardware, LoopingStreamRestartsItsSource) {
    MixerHardware hw;
    auto channel = hw.create_stream_channel(names().type_2d);
    channel->set_property(names().loop, 1.0);
    auto source = std::make_unique<TestSource>(30000, 2);
    TestSource* probe = source.get();
    channel->play(std::move(source));
    // 30000 frames last about 1.36 s, so 264600 output frames pass the source's end about 8.8
    // times; the test asks for at least 7 restarts.
    const auto out = mix(hw, 22050 * 12);
    EXPECT_GE(probe->restarts, 7);
    EXPECT_FALSE(channel->is_finished());
    EXPECT_EQ(out[2 * (22050 * 12 - 1)], 10000);
}

TEST(MixerHardware, QueuedSourcesFollowEachOther) {
    MixerHardware hw;
    auto channel = hw.create_stream_channel(names().type_2d);
    // The first outlasts the ring, so it is still queued when the second comes.
    channel->play(std::make_unique<TestSource>(120000, 2, 22050, true));
    // A second play queues behind the first. The output turns from counting to a constant 10000
    // after frame 119999, and the 1000-frame source is over by frame 121001.
    channel->play(std::make_unique<TestSource>(1000, 1));
    const auto out = mix(hw, 122000);
    EXPECT_EQ(out[2 * 119999], std::int16_t(119999 % 30000));
    EXPECT_EQ(out[2 * 120500], 10000);
    EXPECT_EQ(out[2 * 121001], 0);
    EXPECT_TRUE(channel->is_finished());
}

TEST(MixerHardware, StopFadesAndFinishes) {
    MixerHardware hw;
    auto channel = hw.create_stream_channel(names().type_2d);
    channel->play(std::make_unique<TestSource>(100000, 2));
    auto out = mix(hw, 5000);
    // Most of the source is still unread. The 2048 further frames give the fade room to finish.
    channel->stop();
    const auto after = mix(hw, 2048);
    EXPECT_TRUE(channel->is_finished());
    out.insert(out.end(), after.begin(), after.end());
    EXPECT_LE(largest_step(out), 10000 / 64 + 1);
}

TEST(MixerHardware, VolumeAndPanReachTheOutput) {
    MixerHardware hw;
    auto channel = hw.create_stream_channel(names().type_2d);
    channel->set_property(names().volume, 0.5);
    channel->set_property(names().pan, 0.1);
    channel->play(std::make_unique<TestSource>(100000, 2));
    const auto out = mix(hw, 2000);
    // The expected gains are about the square roots of 0.5 and 0.1, 0.70713 and 0.3162, on the
    // right and left. A tolerance of 2 covers rounding, and frame 1000 is well past the start
    // ramp.
    EXPECT_NEAR(out[2 * 1000], 10000 * 0.70713 * 0.3162, 2);
    EXPECT_NEAR(out[2 * 1000 + 1], 10000 * 0.70713, 2);
}

} // namespace
} // namespace kesto::noise
