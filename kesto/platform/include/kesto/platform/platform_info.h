#pragma once
// Facts about the machine the program asks for now and then: the locale of
// its texts and whether the desktop is wide. A process-wide object made on
// first use; a program replaces its implementation before anything asks.
// Main thread only.

#include <memory>
#include <string>

namespace kesto {

class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    // The language of the program's texts ("" when unknown).
    virtual std::string GetLocale() { return {}; }
    virtual bool IsTouchDevice() { return false; }
    virtual bool IsLowMemoryDevice() { return false; }
    // The desktop is nearer 16:9 than 4:3.
    virtual bool IsWideScreen() { return true; }

    // The installed implementation (the engine's default until replaced).
    static PlatformInfo& instance();
    // Replaces the implementation; nullptr brings the default back.
    static void install(std::unique_ptr<PlatformInfo> info);
};

} // namespace kesto
