// The profiles the game's menus use when no test installed others.
//
// Until the saved profiles are wired in, the menus keep one list in memory
// for the run, on the game's own catalogue.

#include "menu_profiles.h"

namespace tarbell::screens {

std::unique_ptr<MenuProfiles> MakeGameProfiles() {
    return std::make_unique<MemoryProfiles>(LevelManager::Load());
}

} // namespace tarbell::screens
