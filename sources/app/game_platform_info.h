#pragma once
// The game's answers to the engine's platform questions: the locale is the
// "Locale" of "data/strings.xml", and the desktop counts as wide when its
// aspect is at least as near 16:9 as 4:3 (the midpoint counts as wide).

#include "kesto/platform/platform_info.h"

namespace kesto::platform {
class Platform;
}

namespace tarbell {

class GamePlatformInfo : public kesto::PlatformInfo {
public:
    explicit GamePlatformInfo(kesto::platform::Platform& platform) : platform_(platform) {}

    std::string GetLocale() override;
    bool IsWideScreen() override;

private:
    kesto::platform::Platform& platform_;
};

// The game definition for the desktop: "data/tarbell_wide.game" on a wide
// one, else "data/tarbell.game".
const char* ChooseGameDefinition(bool wide_screen);

} // namespace tarbell
