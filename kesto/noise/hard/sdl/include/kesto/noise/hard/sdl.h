#pragma once
// The SDL back end: an audio device at 22050 Hz, 16-bit stereo, fed by the
// engine's mixer from SDL's audio thread. When the device cannot be opened
// (no sound card) the creator logs why and registers nothing, so the null
// back end stays current and the game runs silently.

#include "kesto/noise/mixer_hardware.h"

#include <memory>

namespace kesto::noise::hard::sdl {

class Creator {
public:
    // A second live creator raises
    // Gluck("kesto::noise::hard::sdl::Creator::Creator", "Hardware already exists").
    Creator();
    ~Creator();
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;
    // Whether the device opened and the back end is registered.
    bool started() const;
    // The back end (null when it did not start).
    MixerHardware* hardware();
};

} // namespace kesto::noise::hard::sdl
