// A minute of the game's music and effects through the SDL back end with
// SDL's disk audio driver, in real time, as a frame loop would drive it:
// no stream may run dry, and no channel may start or end with a click.

#include "kesto/noise/hard/null.h"
#include "kesto/noise/hard/sdl.h"
#include "kesto/noise/manager.h"
#include "sound/sound_cues.h"
#include "test_support.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tarbell {
namespace {

TEST(DiskAudio, AMinuteOfMusicAndEffects) {
    test::TempDir dir;
    const std::string raw = (dir.path() / "audio.raw").string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    {
        kesto::noise::Manager::Creator manager;
        kesto::noise::hard::null::Creator null;
        kesto::noise::hard::sdl::Creator sdl;
        ASSERT_TRUE(sdl.started());
        ASSERT_EQ(kesto::noise::Manager::get_hardware().name(), "sdl");
        SoundCueService& cues = SoundCueService::Instance();
        cues.PlayMusic(MainTheme);

        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        auto last = start;
        double next_cue = 0.5;
        int cue = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const auto now = clock::now();
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            const double t = std::chrono::duration<double>(now - start).count();
            if (t >= 60)
                break;
            if (t >= next_cue) {
                cues.PlayCue(cue++ % 13);
                next_cue += 0.7;
            }
            if (t >= 20 && cues.Music().requested_track() == MainTheme && t < 40)
                cues.PlayMusic(DangerTheme);
            if (t >= 40 && cues.Music().requested_track() == DangerTheme)
                cues.PlayMusic(MainTheme);
            if (t >= 30 && t < 32 && cues.PauseCount() == 0)
                cues.Pause();
            if (t >= 33 && cues.PauseCount() > 0)
                cues.Resume();
            kesto::noise::Manager::get_hardware().update(dt);
            kesto::noise::Manager::update();
            cues.Update(dt);
        }
        EXPECT_EQ(sdl.hardware()->underruns(), 0u);
        SoundCueService::Shutdown();
    }
    const std::string bytes = test::read_file(raw);
    if (const char* keep = std::getenv("TARBELL_SOUND_KEEP")) // for listening
        std::filesystem::copy_file(raw, keep, std::filesystem::copy_options::overwrite_existing);
    const std::size_t frames = bytes.size() / 4;
    EXPECT_GT(frames, std::size_t(22050 * 55));
    const auto* s = reinterpret_cast<const std::int16_t*>(bytes.data());
    // A click is an isolated jump: a second difference far above its
    // neighbourhood (±5 ms). Bright sounds raise the neighbourhood with
    // them; an unramped start or stop of a channel stands out by more than
    // eight times (a 440 Hz tone at −15 dBFS switched on at its crest
    // measures eleven). Every start, end, fade and switch here is ramped.
    double energy = 0;
    int clicks = 0;
    double worst = 0;
    for (int side = 0; side < 2; ++side) {
        std::vector<double> d2(frames, 0.0), sum(frames + 1, 0.0);
        for (std::size_t i = 2; i < frames; ++i)
            d2[i] = double(s[2 * i + side]) - 2.0 * s[2 * (i - 1) + side] + s[2 * (i - 2) + side];
        for (std::size_t i = 0; i < frames; ++i) {
            sum[i + 1] = sum[i] + d2[i] * d2[i];
            energy += double(s[2 * i + side]) * s[2 * i + side];
        }
        constexpr std::size_t w = 110;
        for (std::size_t i = w + 2; i + w < frames; ++i) {
            const double around =
                std::sqrt((sum[i + w + 1] - sum[i - w] - d2[i] * d2[i]) / (2 * w));
            const double ratio = std::abs(d2[i]) / (around + 1);
            if (std::abs(d2[i]) > 3000) {
                worst = std::max(worst, ratio);
                clicks += ratio > 8;
            }
        }
    }
    EXPECT_EQ(clicks, 0) << "worst jump " << worst << " times its neighbourhood";
    const double rms = std::sqrt(energy / double(frames * 2)) / 32768.0;
    EXPECT_GT(rms, 0.03) << "the music and effects are heard";
    EXPECT_LT(rms, 0.35);
}

} // namespace
} // namespace tarbell
