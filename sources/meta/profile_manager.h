#pragma once
// The player profiles on this computer and which one is playing.
//
// Profiles live in the profile folder ("%local_appdata%/velloran
// entertainment/tarbell" on Linux) as "profile0.dat", "profile1.dat", ...;
// list position N is file N. "settings.dat" holds the current position as
// one little-endian 32-bit number (-1 for none).
//
// Loading scans the slots in order and keeps every profile it finds; a
// damaged file loads with defaults for what it lacks. A slot that is
// missing while later slots exist (a file deleted by hand) does not hide
// the later profiles: they move up into the gap and are saved under their
// new numbers (a file that exists but cannot be read is first renamed to
// "<name>.unreadable", so nothing replaces it). With no profile at all a
// default "Player" is made and saved. Leftover temporary files of a save
// that was cut short are removed.
//
// Every file is written atomically. Deleting a profile writes the
// renumbered files first and only then removes the surplus last file, so a
// crash at any moment leaves every remaining profile whole on disk (at
// worst one profile twice).
//
// One manager per process, made on first use (Instance) and destroyed at
// exit, when every profile is saved. Main thread only.

#include "meta/player_profile.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {
class SoundCueService;
}

namespace tarbell {

// What a new profile is made of: the catalogue and the achievements, fresh.
struct ProfileContent {
    std::function<LevelManager()> catalogue;
    std::function<std::unique_ptr<AchievementCollection>()> achievements;
    // Both read from the game's data files.
    static ProfileContent FromData();
};

class ProfileManager {
public:
    static constexpr int kMaxProfiles = 5;
    static constexpr std::string_view kFolder = "%local_appdata%/"
                                                "/Velloran Entertainment/Tarbell";
    static constexpr std::string_view kSettingsFile = "settings.dat";

    // The process-wide manager: made (and loaded) by the first call with
    // create = true; create = false destroys it (saving every profile) and
    // returns null.
    static ProfileManager* Instance(bool create = true);
    // Where the next Instance(true) keeps its files and what its profiles
    // are made of (tests and tools). An empty folder is the default one.
    static void Configure(std::string folder, ProfileContent content);

    // Loads (or creates) the profiles in that folder.
    ProfileManager(std::string folder, ProfileContent content);
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;
    ~ProfileManager();

    PlayerProfile& Current();
    // Position of the current profile, -1 when there is none.
    int CurrentIndex() const;
    int Count() const { return static_cast<int>(profiles_.size()); }
    PlayerProfile& At(int index) { return *profiles_[static_cast<std::size_t>(index)]; }
    const PlayerProfile& At(int index) const { return *profiles_[static_cast<std::size_t>(index)]; }

    // Adds a profile with that name in the next slot, makes it current,
    // saves it and returns its position; -1 when five profiles exist.
    int Create(std::string_view name);
    // Removes the profile at that position (-1 means the first). Nothing
    // happens with fewer than two profiles or a position outside the list.
    void Delete(int index);
    // Makes the profile at that position current (ignored outside the list).
    void Select(int index);
    bool NameExists(std::string_view name) const;

    // Writes settings.dat, takes the sound switches from the sound service
    // into the current profile and saves it.
    void SaveCurrent(tarbell::SoundCueService& cues);
    void SaveCurrent();
    // The same without a sound service: the switches stored in the profile
    // stay as they are (a program running silent).
    void SaveCurrentKeepingSwitches();
    // Hands the current profile's sound options to the sound service.
    void ApplyOptions(tarbell::SoundCueService& cues);
    void ApplyOptions();

    const std::string& Folder() const { return folder_; }
    std::string SlotPath(int slot) const;
    std::string SettingsPath() const;

private:
    std::unique_ptr<PlayerProfile> NewProfile(int slot);
    std::unique_ptr<PlayerProfile> LoadProfile(const std::string& path, int slot);
    void Load();
    void SetCurrent(PlayerProfile* profile);
    bool WriteSettings() const;

    std::string folder_;
    ProfileContent content_;
    std::vector<std::unique_ptr<PlayerProfile>> profiles_;
    PlayerProfile* current_ = nullptr;
};

// Profile names: ASCII letters and digits, at most eight, not empty, unique
// (case-sensitive). Used by the profile window as the name is typed.
namespace profile_names {
constexpr std::size_t kMaxLength = 8;
bool Accepts(char32_t c);
// The name after typing one character (unchanged when the character is not
// accepted or the name is full).
std::string Type(std::string_view name, char32_t c);
// The name after BackSpace.
std::string Erase(std::string_view name);
bool Valid(std::string_view name);
// "CreateProfileOk" is enabled: valid and not taken.
bool CanCreate(std::string_view name, const ProfileManager& profiles);
// "NameWarning" shows: the name is taken.
bool Taken(std::string_view name, const ProfileManager& profiles);
} // namespace profile_names

} // namespace tarbell
