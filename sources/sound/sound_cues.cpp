/*
 * Keeps a lazily created process-wide sound service that plays numbered or named effects and one
 * music track. Numbered cues map through a fixed table to sound names, and named cues reuse a
 * cached channel per name. Music volume is recomputed after each change to the on flag, the
 * volume, the pause count or the track, so the music volume is heard only while music is on and
 * the pause count is zero.
 */
#include "sound/sound_cues.h"

#include "kesto/noise/properties.h"

namespace tarbell {
namespace {
// Held in a function-local static so that Shutdown can reset it and Instance can then build a new
// one.
std::unique_ptr<SoundCueService>& instance() {
    static std::unique_ptr<SoundCueService> service;
    return service;
}
} // namespace

SoundCueService& SoundCueService::Instance() {
    auto& service = instance();
    if (!service)
        service.reset(new SoundCueService());
    return *service;
}

void SoundCueService::Shutdown() {
    instance().reset();
}

const std::map<int, std::string>& SoundCueService::CueTable() {
    static const std::map<int, std::string> table{
        {0, "data/sounds/button_click"},      {1, "data/sounds/achievement_unlock"},
        {2, "data/sounds/bubble_pop"},        {3, "data/sounds/group_removed"},
        {4, "data/sounds/ice_meltdown"},      {5, "data/sounds/level_complete"},
        {6, "data/sounds/level_lost"},        {7, "data/sounds/lightning_strike"},
        {8, "data/sounds/monster_collected"}, {9, "data/sounds/monster_evolved"},
        {10, "data/sounds/monster_died"},     {11, "data/sounds/power_up"},
        {12, "data/sounds/remove_failed"},
    };
    return table;
}

SoundCueService::SoundCueService() : music_(FadeSeconds) {}

void SoundCueService::PlayCue(int index) {
    if (!soundOn_)
        return;
    // Unknown numbers are ignored: the table only holds entries 0 to 12.
    const auto it = CueTable().find(index);
    if (it != CueTable().end())
        PlayCue(std::string_view(it->second));
}

void SoundCueService::PlayCue(std::string_view soundName) {
    if (!soundOn_)
        return;
    // The map's transparent comparator lets a string_view find a std::string key without building
    // one. A name that is not found creates its channel once and keeps it for later plays.
    auto it = channels_.find(soundName);
    if (it == channels_.end())
        it = channels_
                 .emplace(std::string(soundName),
                          kesto::noise::Manager::create_immortal_static_channel(
                              kesto::noise::names().type_2d, soundName))
                 .first;
    kesto::noise::Channel& channel = *it->second;
    // Looping is switched off and the current sound volume applied on every play, so a volume
    // change takes effect from the next cue.
    channel.set_property(kesto::noise::names().loop, 0.0);
    channel.set_property(kesto::noise::names().volume, double(soundVolume_));
    channel.play();
}

void SoundCueService::PlayRemovalCues(const RemovalReport& report) {
    if (report.monsterCollected)
        PlayCue(Cue::MonsterCollected);
    if (report.monsterEvolved)
        PlayCue(Cue::MonsterEvolved);
    if (report.powerUpCollected)
        PlayCue(Cue::PowerUp);
    if (report.anyBubble)
        PlayCue(Cue::BubblePop);
    if (report.anyIce)
        PlayCue(Cue::IceMeltdown);
    // The plain removal cue plays only when neither the bubble nor the ice cue did; the monster
    // and power-up cues never suppress it.
    if (!report.anyBubble && !report.anyIce)
        PlayCue(Cue::GroupRemoved);
}

void SoundCueService::PlayMusic(std::string_view name) {
    music_.set_track(std::string(name));
    ApplyMusicVolume();
}

void SoundCueService::SetMusicOn(bool on) {
    musicOn_ = on;
    ApplyMusicVolume();
}

void SoundCueService::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    ApplyMusicVolume();
}

void SoundCueService::Pause() {
    ++pauseCount_;
    ApplyMusicVolume();
}

void SoundCueService::Resume() {
    // Extra Resume calls do not push the count below zero, so a single later Pause silences the
    // music again.
    if (pauseCount_ > 0)
        --pauseCount_;
    ApplyMusicVolume();
}

void SoundCueService::Update(float dt) {
    music_.update(dt);
}

void SoundCueService::ApplyMusicVolume() {
    music_.set_volume(musicOn_ && pauseCount_ == 0 ? musicVolume_ : 0.0f);
}

} // namespace tarbell
