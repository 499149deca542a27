/*
 * Holds the shared property names and the volume and pan curves. A volume in 0..1 becomes an
 * integer attenuation of trunc(1000 * log10(volume)), clamped at silence_attenuation, and a gain
 * of 10^(attenuation / 2000), so the gain is close to the square root of the volume.
 */
#include "kesto/noise/properties.h"

#include <algorithm>
#include <cmath>

namespace kesto::noise {

const Names& names() {
    static const Names n{
        .volume = Atom("Volume"),
        .pitch = Atom("Pitch"),
        .loop = Atom("Loop"),
        .pan = Atom("Pan"),
        .position = Atom("Position"),
        .speed = Atom("Speed"),
        .min_distance = Atom("MinDistance"),
        .max_distance = Atom("MaxDistance"),
        .global_volume = Atom("GlobalVolume"),
        .environment = Atom("Environment"),
        .up = Atom("Up"),
        .front = Atom("Front"),
        .type_2d = Atom("2D"),
        .type_3d = Atom("3D"),
        .type_surround = Atom("Surround"),
    };
    return n;
}

int volume_to_attenuation(double volume) {
    volume = std::clamp(volume, 0.0, 1.0);
    // This test also catches NaN, which clamp passes through. Example: 0.5 gives -301 and a gain
    // of about 0.707.
    if (!(volume >= 1e-10))
        return silence_attenuation;
    const double db100 = std::trunc(1000.0 * std::log10(volume));
    return int(std::clamp(db100, double(silence_attenuation), 0.0));
}

double attenuation_to_gain(int attenuation) {
    if (attenuation <= silence_attenuation)
        return 0.0;
    return std::pow(10.0, std::min(attenuation, 0) / 2000.0);
}

double volume_gain(double volume) {
    return attenuation_to_gain(volume_to_attenuation(volume));
}

// Only the far side is lowered, by 10^(-|p| / 2000) where p is the pan times 10000. Pan 0.5 lowers
// the left to about 0.0032, and a pan of magnitude 1 or more silences that side.
PanGains pan_gains(double pan) {
    const double p =
        std::clamp(std::trunc(std::clamp(pan, -2.0, 2.0) * 10000.0), -10000.0, 10000.0);
    PanGains g;
    if (p > 0)
        g.left = p >= 10000 ? 0.0 : std::pow(10.0, -p / 2000.0);
    else if (p < 0)
        g.right = p <= -10000 ? 0.0 : std::pow(10.0, p / 2000.0);
    return g;
}

} // namespace kesto::noise
