#pragma once
// The random generator behind every decision of play.
//
// A 32-bit linear congruential generator: s = s * 214013 + 2531011, each
// draw giving bits 16-30 of the new state (0-32767). Play is reproducible
// from the seed, which the application sets once at start; tests seed it
// themselves. One process-wide instance serves the whole game, on the main
// thread only.

#include <cstdint>

namespace tarbell {

class GameplayRandom {
public:
    static constexpr int kMax = 32767;

    explicit GameplayRandom(std::uint32_t seed = 1) : state_(seed) {}

    void Seed(std::uint32_t seed) { state_ = seed; }
    std::uint32_t State() const { return state_; }

    // 0-32767.
    int Draw() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7fff);
    }
    // A draw / 32767: 0 to 1 inclusive.
    float DrawUniform() { return static_cast<float>(Draw()) / static_cast<float>(kMax); }
    // A draw modulo n (n > 0).
    int DrawModulo(int n) { return Draw() % n; }

    static GameplayRandom& Shared();

private:
    std::uint32_t state_;
};

} // namespace tarbell
