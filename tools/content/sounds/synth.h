#pragma once
// A small offline synthesiser for the game's sound effects: mono float
// buffers at 22050 Hz, oscillators with envelopes, filtered noise, a short
// room reverberation, and a WAV writer.

#include <cstdint>
#include <string>
#include <vector>

namespace tarbell::sounds {

constexpr int rate = 22050;

struct Buffer {
    std::vector<float> s;
    explicit Buffer(double seconds) : s(std::size_t(seconds * rate), 0.0f) {}
    std::size_t size() const { return s.size(); }
};

// Frequency of a note name such as "C5", "F#4", "Bb3".
double note(const std::string& name);

// A tone of partials (multiples of the base frequency with their
// amplitudes), its pitch gliding exponentially from f0 to f1, shaped by an
// attack and an exponential decay (seconds to fall by 60 dB).
struct Tone {
    double start = 0, length = 0.3;
    double f0 = 440, f1 = 0; // f1 = 0: no glide
    double amplitude = 0.5;
    double attack = 0.005, decay60 = 0.3;
    std::vector<std::pair<double, double>> partials{{1, 1}};
    double vibrato_hz = 0, vibrato_cents = 0;
    // Higher partials decay this much faster (1 = same as the base).
    double partial_damping = 1.0;
};
void add(Buffer& b, const Tone& t);

// Noise through a resonant band-pass (a state-variable filter) whose centre
// glides from c0 to c1 Hz, with an attack and an exponential decay.
struct Noise {
    double start = 0, length = 0.2;
    double c0 = 2000, c1 = 0, q = 0.7;
    double amplitude = 0.3;
    double attack = 0.002, decay60 = 0.2;
    bool highpass = false;
    std::uint32_t seed = 1;
};
void add(Buffer& b, const Noise& n);

// A small room: a few feedback combs and all-passes, mixed in.
void reverb(Buffer& b, double mix, double room = 0.5);
// Gentle low-pass (one pole) to take the edge off.
void soften(Buffer& b, double cutoff);
// Fades in over the first and out over the last milliseconds, then scales
// the peak to the given dBFS.
void finish(Buffer& b, double peak_db, double fade_in_ms = 1.5, double fade_out_ms = 20);

bool write_wav(const std::string& path, const Buffer& b);

} // namespace tarbell::sounds
