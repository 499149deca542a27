/*
 * Easing curves that map progress t from 0 to 1 onto eased progress. Each gives 0 at 0 and about 1
 * at 1.
 */
#include "game/animation/easing.h"

#include <cmath>

namespace game {

namespace {
constexpr float kCurvePi = 3.1415925f;
float fourth(float x) { return x * x * x * x; }
} // namespace

float SineIn::value(float t) const { return 1.0f - std::cos(kCurvePi * t / 2.0f); }
float SineOut::value(float t) const { return std::sin(kCurvePi * t / 2.0f); }
float SineInOut::value(float t) const { return (1.0f - std::cos(kCurvePi * t)) * 0.5f; }
float QuartIn::value(float t) const { return fourth(t); }
float QuartOut::value(float t) const { return 1.0f - fourth(1.0f - t); }
float QuartInOut::value(float t) const {
    // The two halves meet at 0.5; for example, t 0.25 gives 8 times 0.25 to the fourth, which is
    // 0.03125.
    return t < 0.5f ? 8.0f * fourth(t) : 1.0f - 8.0f * fourth(1.0f - t);
}

} // namespace game
