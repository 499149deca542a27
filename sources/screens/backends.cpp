/*
 * Maps the class name that a screen document gives to a factory for that screen's back end. Each
 * known name returns a lambda that builds a new screen object every time it is called; any other
 * name gets the plain screen's creator.
 */
#include "backends.h"

#include "achievements_screen.h"
#include "credits_screen.h"
#include "game_complete_screen.h"
#include "like_screen.h"
#include "exit_buttons_screen.h"
#include "game_screen.h"
#include "game/plain_screen.h"
#include "leaderboards_screen.h"
#include "level_select_screen.h"
#include "loading_screen.h"
#include "main_menu_screen.h"
#include "splash_screen.h"
#include "store_screens.h"

namespace tarbell::screens {

game::ScreenBackendCreator BackendCreator(std::string_view name) {
    // Names are compared exactly, so a difference in case or spelling falls through to the plain
    // screen.
    if (name == "SplashScreen")
        return [] { return std::make_unique<SplashScreen>(); };
    if (name == "LoadingScreen")
        return [] { return std::make_unique<LoadingScreen>(); };
    if (name == "GameScreen")
        return [] { return std::make_unique<GameScreen>(); };
    if (name == "LevelSelectScreen")
        return [] { return std::make_unique<LevelSelectScreen>(); };
    if (name == "MainMenuScreen")
        return [] { return std::make_unique<MainMenuScreen>(); };
    if (name == "StoreScreen")
        return [] { return std::make_unique<StoreScreen>(); };
    if (name == "ZenStoreScreen")
        return [] { return std::make_unique<ZenStoreScreen>(); };
    if (name == "LeaderboardsScreen")
        return [] { return std::make_unique<LeaderboardsScreen>(); };
    if (name == "AchievementsScreen")
        return [] { return std::make_unique<AchievementsScreen>(); };
    if (name == "CreditsScreen")
        return [] { return std::make_unique<CreditsScreen>(); };
    if (name == "LikeScreen")
        return [] { return std::make_unique<LikeScreen>(); };
    if (name == "GameCompleteScreen")
        return [] { return std::make_unique<GameCompleteScreen>(); };
    // Every unmatched name, including an empty one, ends up here.
    return game::PlainScreenBackend::Creator();
}

} // namespace tarbell::screens
