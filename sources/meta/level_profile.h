#pragma once
// One level of the catalogue, and the two series a level can belong to.
//
// Records live in a LevelManager, which every player profile owns; the
// running level, the level select screen and the level end keep pointers
// or references to them while the profile lives (the catalogue never grows
// or shrinks after loading, so they stay valid).

#include <optional>
#include <string>
#include <string_view>

namespace tarbell {

// The two series. The numeric values are what the rest of the game stores
// and compares (0 and 1), so they are fixed.
enum class GameMode : int { Standard = 0, Zen = 1 };

// "Standard" or "Zen": the words messages and the achievements table use.
std::string_view GameModeName(GameMode mode);
// The inverse of GameModeName: exact and case-sensitive; nothing for any
// other word.
std::optional<GameMode> GameModeFromName(std::string_view name);

// The series the player chose on the main menu. The level select screen
// shows this series and the game screen plays in it. Main thread only;
// Standard until set.
GameMode CurrentGameMode();
void SetCurrentGameMode(GameMode mode);

struct LevelProfile {
    int number = 0;                      // within its series; (number, mode) names the level
    GameMode mode = GameMode::Standard;
    std::string fileName;                // level file "data/levels/" + fileName + ".xml"; also the tutorial's name
    bool locked = true;                  // cannot be started yet
    bool free = false;                   // carried over from the catalogue file; no rule reads it
    int bestScore = 0;                   // best score reached; 0 = never completed
    std::string type;                    // level select picture "level_select_" + type; "water" also steers fish

    bool IsZen() const { return mode == GameMode::Zen; }
    bool Completed() const { return bestScore >= 1; }
};

} // namespace tarbell
