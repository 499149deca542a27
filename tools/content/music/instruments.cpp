/*
 * Builds the songs' sampled instruments. tonal sums weighted sine harmonics over one 256-sample
 * cycle, scales the loudest sample to a given fraction of the 16-bit range and loops the whole
 * cycle. drum calls a voice function once per sample at 16726 Hz, passing it a shared noise seed,
 * and ramps the last 10 ms down to silence. make_instruments adds envelopes and vibrato, and
 * returns lead, mallet, bass, pad, kick, clap and hat in that order.
 */
#include "instruments.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace tarbell::music {
namespace {

// A cycle of 256 samples played at 8363 Hz sounds 32.67 Hz (C1); a relative
// note of 36 makes the song's C-4 the piano's middle C.
constexpr int cycle = 256;
constexpr int cycle_relative_note = 36;

// Each harmonic is a pair of a multiple of the base frequency and an amplitude. Dividing by the
// largest magnitude makes the loudest sample exactly peak × 32767, for example about 19660 for
// peak 0.6.
Instrument tonal(const char* name, std::vector<std::pair<int, double>> harmonics, double peak) {
    Instrument ins;
    ins.name = name;
    std::vector<double> wave(cycle, 0.0);
    double max = 0;
    for (int i = 0; i < cycle; ++i) {
        for (auto [h, a] : harmonics)
            wave[std::size_t(i)] += a * std::sin(2 * std::numbers::pi * h * i / cycle);
        max = std::max(max, std::abs(wave[std::size_t(i)]));
    }
    for (double v : wave)
        ins.data.push_back(std::int16_t(std::lround(v / max * peak * 32767)));
    // The loop covers the whole cycle, so playback repeats the wave without a seam.
    ins.loop = true;
    ins.loop_start = 0;
    ins.loop_length = cycle;
    ins.relative_note = cycle_relative_note;
    return ins;
}

// Drums are drawn at 16726 Hz, the rate the song's C-5 plays them at.
constexpr double drum_rate = 16726;

Instrument drum(const char* name, double seconds, double (*voice)(double t, std::uint32_t& seed)) {
    Instrument ins;
    ins.name = name;
    // A fixed seed makes each drum's noise come out the same on every run.
    std::uint32_t seed = 12345;
    const int count = int(seconds * drum_rate);
    for (int i = 0; i < count; ++i) {
        const double t = i / drum_rate;
        // The fade stays 1 until the last 0.01 × 16726 ≈ 167 samples, then falls linearly toward 0
        // at the final sample, which ends the sound without a click.
        const double fade = std::min(1.0, (count - i) / (0.01 * drum_rate));
        ins.data.push_back(std::int16_t(std::lround(voice(t, seed) * fade * 32767)));
    }
    return ins;
}

// This is a linear congruential step. The new seed's top 24 bits, divided by 2^24, fall in [0, 1),
// and the result is mapped to [-1, 1).
double noise(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1 << 24) * 2 - 1;
}

} // namespace

std::vector<Instrument> make_instruments() {
    std::vector<Instrument> all;

    Instrument lead = tonal("lead", {{1, 1}, {2, 0.32}, {3, 0.18}, {4, 0.07}, {5, 0.04}}, 0.6);
    // Points are (tick, volume 0–64). The lead rises to 64 in two ticks and then settles. Sustain
    // point 3 holds it at 38 until key-off, and fadeout takes over after that.
    lead.volume_envelope = {{0, 0}, {2, 64}, {10, 46}, {60, 38}};
    lead.sustain_point = 3;
    lead.fadeout = 1200;
    lead.vibrato_sweep = 40;
    lead.vibrato_depth = 2;
    lead.vibrato_rate = 24;
    all.push_back(lead);

    Instrument mallet = tonal("mallet", {{1, 1}, {2, 0.12}, {4, 0.22}, {6, 0.04}}, 0.6);
    // The mallet starts at full volume and decays to 0 by tick 80.
    mallet.volume_envelope = {{0, 64}, {3, 44}, {16, 18}, {50, 4}, {80, 0}};
    all.push_back(mallet);

    Instrument bass = tonal("bass", {{1, 1}, {2, 0.5}, {3, 0.22}, {4, 0.08}}, 0.7);
    bass.volume_envelope = {{0, 0}, {1, 64}, {8, 50}, {30, 40}, {60, 32}};
    all.push_back(bass);

    Instrument pad =
        tonal("pad", {{1, 1}, {2, 0.28}, {3, 0.16}, {4, 0.1}, {5, 0.05}, {6, 0.03}}, 0.5);
    pad.volume_envelope = {{0, 0}, {16, 40}, {40, 48}};
    pad.sustain_point = 2;
    pad.fadeout = 700;
    pad.vibrato_sweep = 80;
    pad.vibrato_depth = 1;
    pad.vibrato_rate = 16;
    all.push_back(pad);

    all.push_back(drum("kick", 0.35, [](double t, std::uint32_t&) {
        const double f = 45 + 90 * std::exp(-t * 30);
        // The phase is the integral of the frequency 45 + 90·e^(-30t), so the pitch glides
        // smoothly from 135 Hz down to 45 Hz.
        const double phase = 2 * std::numbers::pi * (45 * t + 90 * (1 - std::exp(-t * 30)) / 30);
        (void)f;
        const double body = std::sin(phase) * std::exp(-t * 9);
        // A very short exponential burst gives the beater's attack.
        const double click = std::exp(-t * 400) * 0.3;
        return 0.8 * (body + click);
    }));
    all.push_back(drum("clap", 0.25, [](double t, std::uint32_t& seed) {
        // This is a state-variable filter. low and band are static, so they carry over from one
        // sample to the next, and band is the noise band-passed around 1400 Hz.
        static double low = 0, band = 0;
        const double f = 2 * std::sin(std::numbers::pi * 1400 / drum_rate);
        const double high = noise(seed) - low - band / 0.9;
        band += f * high;
        low += f * band;
        // A decaying 190 Hz sine adds body under the noise.
        const double tone = std::sin(2 * std::numbers::pi * 190 * t) * std::exp(-t * 30);
        return 0.55 * (band * std::exp(-t * 22) + 0.5 * tone);
    }));
    all.push_back(drum("hat", 0.08, [](double t, std::uint32_t& seed) {
        // previous is static, so each call sees the noise sample drawn by the call before it.
        static double previous = 0;
        const double white = noise(seed);
        const double high = white - previous; // a first difference: only the hiss
        previous = white;
        return 0.3 * high * std::exp(-t * 60);
    }));
    return all;
}

} // namespace tarbell::music
