#include "meta/level_profile.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<GameMode, std::string_view>, 2> kModeNames{{
    {GameMode::Standard, "Standard"},
    {GameMode::Zen, "Zen"},
}};

GameMode currentMode = GameMode::Standard;

} // namespace

std::string_view GameModeName(GameMode mode) {
    for (const auto& [value, name] : kModeNames)
        if (value == mode)
            return name;
    return "Standard";
}

std::optional<GameMode> GameModeFromName(std::string_view name) {
    for (const auto& [value, word] : kModeNames)
        if (word == name)
            return value;
    return std::nullopt;
}

GameMode CurrentGameMode() { return currentMode; }

void SetCurrentGameMode(GameMode mode) { currentMode = mode; }
