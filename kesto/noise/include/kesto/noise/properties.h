#pragma once
// Names of channel and listener properties, channel types, and the pure
// mappings from property values to gains.
//
// Volumes are handled as attenuations in hundredths of a decibel, the unit
// the channel rules are written in: 1000 × log10(volume), clamped to
// −10000..0, where −10000 is silence. Pan −1..1 maps linearly to −10000..10000
// and attenuates the far side by the same decibel law, so pan 0.5 leaves the
// left side at −50 dB.

#include "kesto/atom.h"

namespace kesto::noise {

// The atoms, interned on first use.
struct Names {
    // Channel properties.
    Atom volume, pitch, loop, pan, position, speed, min_distance, max_distance;
    // Listener properties ("Position" and "Speed" are shared with channels).
    Atom global_volume, environment, up, front;
    // Channel types.
    Atom type_2d, type_3d, type_surround;
};
const Names& names();

constexpr int silence_attenuation = -10000;

// Volume 0..1 (clamped) → hundredths of a dB, truncated toward zero;
// anything below 1e-10 is silence.
int volume_to_attenuation(double volume);
// Hundredths of a dB → linear gain; −10000 gives exactly 0.
double attenuation_to_gain(int attenuation);
// Volume 0..1 → linear gain through the attenuation.
double volume_gain(double volume);

struct PanGains {
    double left = 1, right = 1;
};
// Pan −1..1 → gain of each side; the near side stays at 1.
PanGains pan_gains(double pan);

} // namespace kesto::noise
