#pragma once
// The software mixer: voices summed into 22050 Hz stereo 16-bit frames.
//
// A voice plays either a decoded sound held in memory (shared, immutable) or
// a ring that a streamed channel refills from the main thread. Each voice
// has its own rate (resampled with linear interpolation through a 32.32
// fixed-point position) and a left and right gain. Gain changes, starts and
// stops are ramped over a few milliseconds, so a voice never starts, stops or
// jumps in level with a click.
//
// Threads: mix() runs on the audio device's thread; everything else on the
// main thread. One lock guards the voice list and parameters; it is held
// only while a block is mixed or a parameter changes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kesto::noise {

// Decoded sound: interleaved 16-bit frames at its own rate.
struct Pcm {
    int rate = 22050;
    int channels = 2;
    std::vector<std::int16_t> samples;
    std::size_t frames() const { return samples.size() / std::size_t(channels); }
};

// A streamed channel's ring of frames. The main thread writes whole pieces
// ahead of the reader; the mixer reads behind the writer.
struct Ring {
    Ring(int channels, std::size_t frames);
    int rate = 22050;
    int channels;
    std::size_t frames;
    std::vector<std::int16_t> samples;
    // Frames ever written and the end of valid data (written frames when the
    // last source has ended, else "none").
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> end{UINT64_MAX};
    // Whole frames the mixer has consumed.
    std::atomic<std::uint64_t> consumed{0};
    // Blocks in which the mixer found no data to play.
    std::atomic<std::uint32_t> underruns{0};
};

struct Gains {
    float left = 1, right = 1;
};

class Voice {
public:
    std::atomic<bool> finished{false};

private:
    friend class Mixer;
    std::shared_ptr<const Pcm> pcm;
    std::shared_ptr<Ring> ring;
    Gains target, current{0, 0};
    bool loop = false;
    bool stopping = false;
    std::uint64_t position = 0; // 32.32 frames, from the start of the sound or the ring
    std::uint64_t step = 0;
};

class Mixer {
public:
    static constexpr int output_rate = 22050;
    // Frames over which a gain change, a start or a stop is spread.
    static constexpr int ramp_frames = 64;

    std::shared_ptr<Voice> play(std::shared_ptr<const Pcm> pcm, Gains gains, bool loop);
    std::shared_ptr<Voice> play(std::shared_ptr<Ring> ring, Gains gains);
    void set_gains(const std::shared_ptr<Voice>& voice, Gains gains);
    void set_loop(const std::shared_ptr<Voice>& voice, bool loop);
    // Ramps the voice to silence, then finishes it.
    void stop(const std::shared_ptr<Voice>& voice);
    void set_master(float gain);
    // Runs f under the mixer's lock (ring writes that must not race the
    // reader's view of the end).
    template <class F> void locked(F&& f) {
        std::lock_guard guard(lock_);
        f();
    }

    // Sums every voice into frames stereo frames.
    void mix(std::int16_t* out, std::size_t frames);
    std::size_t voice_count();

private:
    // Adds one voice into the float accumulator; returns false when it ended.
    bool mix_voice(Voice& v, float* acc, std::size_t frames);

    std::mutex lock_;
    std::vector<std::shared_ptr<Voice>> voices_;
    std::vector<float> accumulator_;
    float master_ = 1, master_current_ = 1;
};

} // namespace kesto::noise
