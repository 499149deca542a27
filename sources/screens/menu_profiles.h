#pragma once
// The player profiles as the menus see them: the list with its current
// player, and the current player's options, catalogue and mode totals.
//
// The menus reach the profiles only through this interface, so their tests
// can run on a list in memory. MenuProfiles::Current() is the one the menus
// use: the saved profiles of the game unless a test installed another.
// Main thread only.

#include "meta/level_manager.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell::screens {

class MenuProfiles {
public:
    static constexpr int kMaxProfiles = 5;
    static constexpr std::size_t kMaxNameLength = 8;

    virtual ~MenuProfiles() = default;

    // The profiles the menus use now.
    static MenuProfiles& Current();
    // Installs another list (tests); null goes back to the game's own.
    static void Install(MenuProfiles* profiles);

    virtual int Count() const = 0;
    // -1 when there is none.
    virtual int CurrentIndex() const = 0;
    virtual std::string Name(int index) const = 0;
    // A new current profile; -1 when the list is full.
    virtual int Create(const std::string& name) = 0;
    // Nothing with fewer than two profiles.
    virtual void Delete(int index) = 0;
    virtual void Select(int index) = 0;
    virtual bool NameExists(std::string_view name) const = 0;

    // The current profile's options.
    virtual float MusicVolume() const = 0;
    virtual float SoundVolume() const = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual bool Fullscreen() const = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual bool CursorOption() const = 0;
    virtual void SetCursorOption(bool system_cursor) = 0;
    // Pushes the current profile's sound options into the sound service.
    virtual void ApplyOptions() = 0;
    // Writes the current profile and which one is current.
    virtual void Save() = 0;

    // The current profile's catalogue (never null while a profile exists).
    virtual LevelManager* Catalogue() = 0;
    // The Zen series can be played: bought, or the best Standard total
    // reached the price.
    virtual bool ZenOpen() const = 0;
    // Raises the stored best total of the mode to the catalogue's total
    // when that is higher.
    virtual void RaiseBestTotal(GameMode mode) = 0;
    virtual int BestTotal(GameMode mode) const = 0;
};

// The saved player profiles (ProfileManager) as MenuProfiles.
std::unique_ptr<MenuProfiles> MakeGameProfiles();

// Whether name may be given to a new profile: 1 to 8 ASCII letters and
// digits.
bool IsValidProfileName(std::string_view name);

// A list kept in memory (the menus' tests).
class MemoryProfiles : public MenuProfiles {
public:
    struct Profile {
        std::string name = "Player";
        float music_volume = 1, sound_volume = 1;
        bool fullscreen = true, cursor_option = false, zen_unlocked = false;
        int standard_best = 0, zen_best = 0;
        LevelManager levels;
    };

    // One profile "Player" with the given catalogue.
    explicit MemoryProfiles(LevelManager catalogue = {});

    int Count() const override { return int(profiles_.size()); }
    int CurrentIndex() const override { return current_; }
    std::string Name(int index) const override;
    int Create(const std::string& name) override;
    void Delete(int index) override;
    void Select(int index) override;
    bool NameExists(std::string_view name) const override;
    float MusicVolume() const override { return Now().music_volume; }
    float SoundVolume() const override { return Now().sound_volume; }
    void SetMusicVolume(float volume) override { Now().music_volume = volume; }
    void SetSoundVolume(float volume) override { Now().sound_volume = volume; }
    bool Fullscreen() const override { return Now().fullscreen; }
    void SetFullscreen(bool on) override { Now().fullscreen = on; }
    bool CursorOption() const override { return Now().cursor_option; }
    void SetCursorOption(bool system_cursor) override { Now().cursor_option = system_cursor; }
    void ApplyOptions() override {}
    void Save() override { ++saves; }
    LevelManager* Catalogue() override { return &Now().levels; }
    bool ZenOpen() const override;
    void RaiseBestTotal(GameMode mode) override;
    int BestTotal(GameMode mode) const override;

    Profile& Now() { return profiles_[std::size_t(current_)]; }
    const Profile& Now() const { return profiles_[std::size_t(current_)]; }
    std::vector<Profile>& All() { return profiles_; }

    int saves = 0;

private:
    LevelManager catalogue_;
    std::vector<Profile> profiles_;
    int current_ = 0;
};

} // namespace tarbell::screens
