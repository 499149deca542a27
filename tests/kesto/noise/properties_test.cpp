// Volume and pan mappings.

#include "kesto/noise/properties.h"

#include <gtest/gtest.h>

namespace kesto::noise {
namespace {

TEST(NoiseProperties, VolumeToHundredthsOfADecibel) {
    const struct {
        double volume;
        int attenuation;
    } cases[] = {{1.0, 0},        {2.0, 0},        {0.5, -301},   {0.1, -1000},   {0.01, -2000},
                 {1e-10, -10000}, {1e-11, -10000}, {0.0, -10000}, {-1.0, -10000}, {0.999, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(volume_to_attenuation(c.volume), c.attenuation);
    }
    EXPECT_NEAR(volume_gain(0.5), 0.70713, 1e-5); // 10^(−301 ÷ 2000)
    // Gain is 10^(attenuation ÷ 2000), so volume 0.1 → -1000 → 10^-0.5 ≈ 0.3162.
    EXPECT_NEAR(volume_gain(0.1), 0.3162, 1e-4);
    EXPECT_EQ(volume_gain(0.0), 0.0);
    // The floor of -10000 maps to exactly zero, not to 10^-5.
    EXPECT_EQ(attenuation_to_gain(-10000), 0.0);
    EXPECT_EQ(attenuation_to_gain(0), 1.0);
}

TEST(NoiseProperties, PanAttenuatesTheFarSide) {
    const struct {
        double pan, left, right;
    } cases[] = {{0, 1, 1},          {1, 0, 1},           {-1, 1, 0},
                 {0.5, 0.003162, 1}, {-0.1, 1, 0.316228}, {3, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        const PanGains g = pan_gains(c.pan);
        EXPECT_NEAR(g.left, c.left, 1e-6);
        EXPECT_NEAR(g.right, c.right, 1e-6);
    }
}

} // namespace
} // namespace kesto::noise
