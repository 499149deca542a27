/*
 * Forwards the level's cue and music requests by name to the process-wide sound-cue service.
 */
#include "sound/level_sounds.h"

#include "sound/sound_cues.h"

namespace tarbell {

void LevelSoundCues::PlayCue(std::string_view name) { SoundCueService::Instance().PlayCue(name); }

void LevelSoundCues::PlayMusic(std::string_view name) {
    SoundCueService::Instance().PlayMusic(name);
}

} // namespace tarbell
