/*
 * Implements the software mixer: play() and the setters change voices under the lock, and mix(),
 * on the device thread, advances every voice, drops those that end and writes clamped stereo
 * 16-bit frames. Each voice's current gain moves toward its target by ramp_step per frame, so a
 * stop fades out before the voice is marked finished. Ring voices read behind the ring's written
 * count and publish their progress through consumed.
 */
#include "kesto/noise/mixer.h"

#include <algorithm>
#include <cmath>

namespace kesto::noise {
namespace {

// A full swing from 0 to 1 takes 64 frames, about 2.9 ms at 22050 Hz.
constexpr float ramp_step = 1.0f / Mixer::ramp_frames;

float approach(float value, float target) {
    if (value < target)
        return std::min(value + ramp_step, target);
    return std::max(value - ramp_step, target);
}

std::uint64_t step_for(int rate) {
    // Source frames per output frame in 32.32: 44100 Hz gives 2 << 32 and 11025 Hz gives 1 << 31.
    return (std::uint64_t(rate) << 32) / std::uint64_t(Mixer::output_rate);
}

// One frame folded to stereo.
void frame_stereo(const std::int16_t* s, int channels, float& left, float& right) {
    // The same fold as convert_layout: the LFE channel is ignored, and 2 to 5 channels use only
    // the first two.
    if (channels == 1) {
        left = right = s[0];
    } else if (channels >= 6) {
        left = s[0] + 0.707f * (s[2] + s[4]);
        right = s[1] + 0.707f * (s[2] + s[5]);
    } else {
        left = s[0];
        right = s[1];
    }
}

} // namespace

Ring::Ring(int channels, std::size_t frames)
    : channels(channels), frames(frames), samples(frames * std::size_t(channels)) {}

std::shared_ptr<Voice> Mixer::play(std::shared_ptr<const Pcm> pcm, Gains gains, bool loop) {
    auto v = std::make_shared<Voice>();
    v->step = step_for(pcm->rate);
    v->pcm = std::move(pcm);
    v->target = gains;
    v->loop = loop;
    // current starts at 0, 0, so every new voice ramps up from silence.
    std::lock_guard guard(lock_);
    voices_.push_back(v);
    return v;
}

std::shared_ptr<Voice> Mixer::play(std::shared_ptr<Ring> ring, Gains gains) {
    auto v = std::make_shared<Voice>();
    v->step = step_for(ring->rate);
    // A new voice on a ring starts at the frame already consumed, not at zero.
    v->position = ring->consumed.load() << 32;
    v->ring = std::move(ring);
    v->target = gains;
    std::lock_guard guard(lock_);
    voices_.push_back(v);
    return v;
}

void Mixer::set_gains(const std::shared_ptr<Voice>& voice, Gains gains) {
    std::lock_guard guard(lock_);
    // Once a voice is stopping, new gains are ignored, so set_gains cannot undo a fade-out.
    if (!voice->stopping)
        voice->target = gains;
}

void Mixer::set_loop(const std::shared_ptr<Voice>& voice, bool loop) {
    std::lock_guard guard(lock_);
    voice->loop = loop;
}

void Mixer::stop(const std::shared_ptr<Voice>& voice) {
    std::lock_guard guard(lock_);
    voice->stopping = true;
    voice->target = {0, 0};
}

void Mixer::set_master(float gain) {
    std::lock_guard guard(lock_);
    master_ = gain;
}

std::size_t Mixer::voice_count() {
    std::lock_guard guard(lock_);
    return voices_.size();
}

bool Mixer::mix_voice(Voice& v, float* acc, std::size_t frames) {
    const bool is_ring = v.ring != nullptr;
    const int channels = is_ring ? v.ring->channels : v.pcm->channels;
    const std::int16_t* data = is_ring ? v.ring->samples.data() : v.pcm->samples.data();
    const std::uint64_t length = is_ring ? v.ring->frames : v.pcm->frames();
    const std::uint64_t written = is_ring ? v.ring->written.load() : length;
    const std::uint64_t end = is_ring ? v.ring->end.load() : length;
    if (length == 0)
        return false;
    bool alive = true;
    std::size_t f = 0;
    for (; f < frames; ++f) {
        v.current.left = approach(v.current.left, v.target.left);
        v.current.right = approach(v.current.right, v.target.right);
        // A stopping voice ends only when both sides have ramped to 0.
        if (v.stopping && v.current.left == 0 && v.current.right == 0) {
            alive = false;
            break;
        }
        std::uint64_t i = v.position >> 32;
        // Wraps in 32.32: with length 1000, position 1000.25 becomes 0.25, keeping the fraction.
        if (!is_ring && i >= length) {
            if (!v.loop) {
                alive = false;
                break;
            }
            v.position -= length << 32;
            i -= length;
        }
        if (is_ring && i >= end) {
            alive = false;
            break;
        }
        std::uint64_t next = i + 1;
        if (is_ring) {
            // An underrun leaves the rest of this block silent for the voice but keeps it alive at
            // its position, so playback resumes once the ring is refilled.
            if (next >= written && next < end) { // the writer has fallen behind
                v.ring->underruns.fetch_add(1);
                break;
            }
            if (next >= end)
                next = i;
        } else if (next >= length) {
            // The last frame interpolates toward frame 0 when looping, and otherwise with itself.
            next = v.loop ? 0 : i;
        }
        // The modulo maps a ring's ever-growing frame index into its storage.
        const std::int16_t* a = data + (i % length) * std::uint64_t(channels);
        const std::int16_t* b = data + (next % length) * std::uint64_t(channels);
        float al, ar, bl, br;
        frame_stereo(a, channels, al, ar);
        frame_stereo(b, channels, bl, br);
        const float t = float(v.position & 0xffffffffu) * (1.0f / 4294967296.0f);
        acc[2 * f] += (al + (bl - al) * t) * v.current.left;
        acc[2 * f + 1] += (ar + (br - ar) * t) * v.current.right;
        v.position += v.step;
    }
    // consumed is updated on every exit from the loop, an underrun included.
    if (is_ring)
        v.ring->consumed.store(v.position >> 32);
    return alive;
}

void Mixer::mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard guard(lock_);
    accumulator_.assign(frames * 2, 0.0f);
    for (auto& v : voices_)
        if (!mix_voice(*v, accumulator_.data(), frames))
            v->finished.store(true);
    // Removal waits until every voice has been mixed; finished is the flag the main thread can
    // read.
    std::erase_if(voices_, [](const auto& v) { return v->finished.load(); });
    for (std::size_t i = 0; i < frames * 2; i += 2) {
        master_current_ = approach(master_current_, master_);
        for (std::size_t c = 0; c < 2; ++c) {
            const float s = accumulator_[i + c] * master_current_;
            // The clamp keeps a loud sum from wrapping around.
            out[i + c] = std::int16_t(std::clamp(std::lrint(s), -32768L, 32767L));
        }
    }
}

} // namespace kesto::noise
