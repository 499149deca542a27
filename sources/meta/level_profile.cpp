/*
 * Maps each series to its word ("Standard" or "Zen") and back through one table, and keeps the
 * series the player chose in a file-level variable that starts at Standard.
 */
#include "meta/level_profile.h"

#include "kesto/enum_table.h"

namespace tarbell {

namespace {

constexpr kesto::EnumWord<GameMode> kModeWords[]{
    {"Standard", GameMode::Standard},
    {"Zen", GameMode::Zen},
};
constexpr kesto::EnumTable<GameMode> kModes{"series", kModeWords};

GameMode currentMode = GameMode::Standard;

} // namespace

std::string_view GameModeName(GameMode mode) {
    std::string_view name = kModes.write(mode);
    // An empty word from the table is reported as "Standard".
    return name.empty() ? "Standard" : name;
}

std::optional<GameMode> GameModeFromName(std::string_view name) { return kModes.find(name); }

GameMode CurrentGameMode() { return currentMode; }

void SetCurrentGameMode(GameMode mode) { currentMode = mode; }

} // namespace tarbell
