#pragma once
// The level's sounds played through the sound-cue service: what the game
// screen hands the level as its LevelSounds.

#include "level/level_services.h"

namespace tarbell {

class LevelSoundCues : public LevelSounds {
public:
    // A sound name such as "data/sounds/remove_failed".
    void PlayCue(std::string_view name) override;
    // "data/music/main_theme" or "data/music/danger_theme".
    void PlayMusic(std::string_view name) override;
};

} // namespace tarbell
