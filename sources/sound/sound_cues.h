#pragma once
// The game's sound cues: thirteen numbered effects and the music.
//
// One process-wide service, created on first use once a sound back end is
// current, and destroyed by Shutdown() before the back ends go. Effects
// play on one static "2D" channel per sound, created when the sound is
// first played; the music fades between tracks over two seconds. The
// player's options switch effects and music on and off and set their
// volumes; a pause count keeps the music silent while the game is paused or
// the window is inactive.
//
// Main thread only. Update(dt) runs once per frame, before the screens.

#include "kesto/noise/manager.h"
#include "kesto/noise/music_player.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tarbell {

enum class Cue {
    ButtonClick = 0,
    AchievementUnlock = 1,
    BubblePop = 2,
    GroupRemoved = 3,
    IceMeltdown = 4,
    LevelComplete = 5,
    LevelLost = 6,
    LightningStrike = 7,
    MonsterCollected = 8,
    MonsterEvolved = 9,
    MonsterDied = 10,
    PowerUp = 11,
    RemoveFailed = 12,
};

inline constexpr std::string_view MainTheme = "data/music/main_theme";
inline constexpr std::string_view DangerTheme = "data/music/danger_theme";

// What one removal did, as far as its sounds go.
struct RemovalReport {
    bool monsterCollected = false;
    bool monsterEvolved = false;
    bool powerUpCollected = false;
    bool anyIce = false;
    bool anyBubble = false;
};

class SoundCueService {
public:
    static constexpr float FadeSeconds = 2.0f;

    // The service, created on first use (needs a current sound back end).
    static SoundCueService& Instance();
    // Destroys the service; the next Instance() makes a fresh one.
    static void Shutdown();

    // Index → sound name without extension.
    static const std::map<int, std::string>& CueTable();

    // Plays a cue by number (nothing when sound is off or the number is
    // unknown), or by its sound name as the level names them.
    void PlayCue(Cue cue) { PlayCue(int(cue)); }
    void PlayCue(int index);
    void PlayCue(std::string_view soundName);
    // The removal rule: monster, evolution and power-up cues first, then a
    // bubble pop, an ice meltdown, or else the plain removal.
    void PlayRemovalCues(const RemovalReport& report);

    void PlayMusic(std::string_view name);
    void SetSoundOn(bool on) { soundOn_ = on; }
    void SetMusicOn(bool on);
    void SetSoundVolume(float volume) { soundVolume_ = volume; }
    void SetMusicVolume(float volume);
    // Pause/deactivation raises the count, resume/activation lowers it
    // (never below 0); the music is silent while it is above 0.
    void Pause();
    void Resume();
    void Update(float dt);

    bool SoundOn() const { return soundOn_; }
    bool MusicOn() const { return musicOn_; }
    float SoundVolume() const { return soundVolume_; }
    float MusicVolume() const { return musicVolume_; }
    int PauseCount() const { return pauseCount_; }
    std::size_t ChannelCount() const { return channels_.size(); }
    kesto::noise::MusicPlayer& Music() { return music_; }

private:
    SoundCueService();
    void ApplyMusicVolume();

    kesto::noise::MusicPlayer music_;
    bool soundOn_ = true;
    bool musicOn_ = true;
    int pauseCount_ = 0;
    float soundVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    std::map<std::string, kesto::noise::ImmortalChannel, std::less<>> channels_;
};

} // namespace tarbell
