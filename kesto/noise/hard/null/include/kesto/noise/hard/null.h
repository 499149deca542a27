#pragma once
// The silent back end: accepts every call, never plays, named "null".
// Always available; tests and machines without sound use it.

#include "kesto/noise/hardware.h"

namespace kesto::noise::hard::null {

class Hardware;

class Creator {
public:
    // Registers the back end; a second live creator raises
    // Gluck("kesto::noise::hard::null::Creator::Creator", "hardware already exists").
    Creator();
    ~Creator();
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;
    noise::Hardware& hardware();
};

} // namespace kesto::noise::hard::null
