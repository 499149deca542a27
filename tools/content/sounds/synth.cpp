/*
 * Mixes sound effects into a mono float buffer at the fixed rate. Each add call sums a tone or a
 * filtered noise burst into the buffer from its start time and stops at the buffer's end. reverb,
 * soften and finish then process the whole mix. finish sets the peak level, so later adds would
 * change it. write_wav stores the result as 16-bit PCM.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace tarbell::sounds {

double note(const std::string& name) {
    // Semitones above C for each letter, so name[0] must be an uppercase A to G.
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int semitone = steps[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++semitone, ++i;
    else if (name[i] == 'b')
        --semitone, ++i;
    // The octave digits follow the optional accidental; std::stoi throws when none remain.
    const int octave = std::stoi(name.substr(i));
    // MIDI numbering: "A4" gives (4+1)*12+9 = 69, which is exactly 440 Hz, and "C5" gives 72,
    // three semitones up, about 523.25 Hz.
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {
// A raised-cosine rise from 0 to 1, then an exponential fall. 6.9078 is ln(1000), so the level
// reaches 0.001 (-60 dB) exactly decay60 seconds after the attack ends.
double envelope(double t, double attack, double decay60) {
    if (t < attack)
        return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
    return std::exp(-6.9078 * (t - attack) / decay60);
}
} // namespace

void add(Buffer& b, const Tone& t) {
    const std::size_t first = std::size_t(t.start * rate);
    const std::size_t count = std::size_t(t.length * rate);
    // Each partial keeps its own running phase, so glides and vibrato change the frequency without
    // jumps in the waveform. A partial skipped above 6 kHz keeps its phase frozen.
    std::vector<double> phase(t.partials.size(), 0.0);
    for (std::size_t i = 0; i < count && first + i < b.size(); ++i) {
        const double time = double(i) / rate;
        // An exponential glide: from 440 to 880 Hz it is about 622 Hz halfway through the length.
        double f = t.f1 > 0 ? t.f0 * std::pow(t.f1 / t.f0, time / t.length) : t.f0;
        if (t.vibrato_hz > 0)
            f *= std::pow(2.0, t.vibrato_cents / 1200.0 *
                                   std::sin(2 * std::numbers::pi * t.vibrato_hz * time));
        double v = 0;
        for (std::size_t p = 0; p < t.partials.size(); ++p) {
            const auto [multiple, amp] = t.partials[p];
            // Partials above 6 kHz make a tone glassy and harsh on small
            // speakers; the effects leave them out.
            if (f * multiple >= 6000.0)
                continue;
            phase[p] += 2 * std::numbers::pi * f * multiple / rate;
            // The exponent grows with the partial's index, not its multiple. With partial_damping
            // 2, the second entry follows the envelope squared, so it falls 60 dB in half the
            // time.
            const double damp =
                std::pow(envelope(time, t.attack, t.decay60), 1 + (t.partial_damping - 1) * p);
            v += amp * damp * std::sin(phase[p]);
        }
        // A tail of 5 ms at the end of the given length keeps the cut silent.
        const double tail = std::min(1.0, (count - i) / (0.005 * rate));
        b.s[first + i] += float(t.amplitude * v * tail);
    }
}

void add(Buffer& b, const Noise& n) {
    const std::size_t first = std::size_t(n.start * rate);
    const std::size_t count = std::size_t(n.length * rate);
    // The same seed always gives the same noise.
    std::uint32_t state = n.seed * 2654435761u + 1;
    double low = 0, band = 0;
    for (std::size_t i = 0; i < count && first + i < b.size(); ++i) {
        const double time = double(i) / rate;
        // A linear congruential step modulo 2^32; the top 24 bits are mapped to [-1, 1).
        state = state * 1664525u + 1013904223u;
        const double white = double(state >> 8) / double(1 << 24) * 2 - 1;
        const double c = n.c1 > 0 ? n.c0 * std::pow(n.c1 / n.c0, time / n.length) : n.c0;
        // Run twice per sample at double rate: the filter stays stable up
        // to high centres.
        const double f = 2 * std::sin(std::numbers::pi * std::min(c, rate * 0.2) / (2.0 * rate));
        // Q below 0.8 counts as 0.8, so damping never exceeds 1.25.
        const double damping = 1 / std::max(n.q, 0.8);
        double high = 0;
        for (int pass = 0; pass < 2; ++pass) {
            low += f * band;
            high = white - low - band * damping;
            band += f * high;
        }
        const double v = n.highpass ? high : band;
        const double tail = std::min(1.0, (count - i) / (0.005 * rate));
        b.s[first + i] += float(n.amplitude * v * envelope(time, n.attack, n.decay60) * tail);
    }
}

void reverb(Buffer& b, double mix, double room) {
    const int combs[4] = {1116 / 2, 1188 / 2, 1277 / 2, 1356 / 2};
    const int allpasses[2] = {556 / 2, 441 / 2};
    std::vector<float> wet(b.size(), 0.0f);
    for (int length : combs) {
        std::vector<float> line(std::size_t(length), 0.0f);
        float damp = 0;
        for (std::size_t i = 0, at = 0; i < b.size(); ++i, at = (at + 1) % line.size()) {
            const float out = line[at];
            // A one-pole low-pass in the feedback path dulls each echo. The gain is 0.7 + 0.25 *
            // room, so room 0.5 gives 0.825.
            damp = out * 0.6f + damp * 0.4f;
            line[at] = b.s[i] + damp * float(0.7 + 0.25 * room);
            // The four combs run in parallel, each adding a quarter; the all-passes below then run
            // in series over their sum.
            wet[i] += out * 0.25f;
        }
    }
    for (int length : allpasses) {
        std::vector<float> line(std::size_t(length), 0.0f);
        for (std::size_t i = 0, at = 0; i < b.size(); ++i, at = (at + 1) % line.size()) {
            const float delayed = line[at];
            const float in = wet[i];
            line[at] = in + delayed * 0.5f;
            wet[i] = delayed - in * 0.5f;
        }
    }
    // A mix of 0 keeps the dry signal and 1 keeps only the reverberation.
    for (std::size_t i = 0; i < b.size(); ++i)
        b.s[i] = float(b.s[i] * (1 - mix) + wet[i] * mix);
}

void soften(Buffer& b, double cutoff) {
    // Cutoff 4000 Hz gives a = 1 - exp(-1.14), about 0.68 of each step towards the input.
    const double a = 1 - std::exp(-2 * std::numbers::pi * cutoff / rate);
    double y = 0;
    for (float& v : b.s)
        v = float(y += a * (v - y));
}

void finish(Buffer& b, double peak_db, double fade_in_ms, double fade_out_ms) {
    // The defaults give 33 samples of fade-in and 441 of fade-out.
    const std::size_t in = std::size_t(fade_in_ms / 1000 * rate);
    const std::size_t out = std::min(b.size(), std::size_t(fade_out_ms / 1000 * rate));
    for (std::size_t i = 0; i < in && i < b.size(); ++i)
        b.s[i] *= float(i) / float(in);
    // The last sample becomes 0.
    for (std::size_t i = 0; i < out; ++i)
        b.s[b.size() - 1 - i] *= float(i) / float(out);
    float peak = 0;
    for (float v : b.s)
        peak = std::max(peak, std::abs(v));
    if (peak > 0) {
        // peak_db -1 scales the loudest sample to about 0.891; a silent buffer is left unchanged.
        const float scale = float(std::pow(10.0, peak_db / 20.0)) / peak;
        for (float& v : b.s)
            v *= scale;
    }
}

bool write_wav(const std::string& path, const Buffer& b) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](std::uint32_t v) {
        const std::uint8_t x[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 24)};
        std::fwrite(x, 1, 4, f);
    };
    auto u16 = [&](std::uint16_t v) {
        const std::uint8_t x[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
        std::fwrite(x, 1, 2, f);
    };
    // Two bytes per mono sample. The RIFF size of 36 + bytes covers "WAVE", the 24-byte fmt chunk
    // and the 8-byte data header.
    const std::uint32_t bytes = std::uint32_t(b.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // PCM
    u16(1); // mono: the mixer writes it to both sides
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float v : b.s)
        u16(std::uint16_t(std::int16_t(std::clamp(std::lround(v * 32767.0f), -32767L, 32767L))));
    const bool ok = std::fflush(f) == 0;
    // A failure either to flush or to close makes the write fail.
    return std::fclose(f) == 0 && ok;
}

} // namespace tarbell::sounds
