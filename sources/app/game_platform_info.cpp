/*
 * Answers the engine's locale and wide-screen questions from the strings file and the desktop
 * size, and picks the game definition file.
 */
#include "game_platform_info.h"

#include "game/text_service.h"
#include "kesto/platform/platform.h"
#include "kesto/platform/window_rules.h"
#include "kesto/resource/filesystem_string.h"

namespace tarbell {

std::string GamePlatformInfo::GetLocale() {
    // The strings file is read again on every call; the result is not kept.
    return game::ReadStringsLocale(kesto::FilesystemString("data/strings.xml"));
}

bool GamePlatformInfo::IsWideScreen() {
    return kesto::platform::is_wide_screen(platform_.desktop_size());
}

const char* ChooseGameDefinition(bool wide_screen) {
    return wide_screen ? "data/tarbell_wide.game" : "data/tarbell.game";
}

} // namespace tarbell
