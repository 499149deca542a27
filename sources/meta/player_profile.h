#pragma once
// One player's saved game: name, options, progress and achievements.
//
// A profile lives in one file, "profile<N>.dat" in the profile folder, in a
// flat little-endian format with no checksum (see Read below for the
// order). Reading never fails: whatever a missing, short or damaged file
// does not supply keeps the new-profile value, and values that could hurt
// the game (a volume that is not a number, a negative level count) are put
// back in range. Writing is atomic: the old file stays whole until the new
// one is complete on disk.
//
// Main thread only. The profile owns its catalogue (LevelManager) and its
// achievements; the running level keeps references into the catalogue, so
// profiles are not destroyed while a level runs.

#include "meta/level_manager.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell {

class AchievementCollection;
class ByteReader;
class ByteWriter;

class PlayerProfile {
public:
    // A balance of mana points at or above this is endless mana.
    static constexpr int kEndlessManaPoints = 100000;
    static constexpr std::string_view kDefaultName = "Player";
    static constexpr std::string_view kVersionTag = "v3";

    // A new profile with the default values over the given catalogue (fresh
    // progress) and achievements; filePath is where it is saved.
    PlayerProfile(std::string filePath, LevelManager levels,
                  std::unique_ptr<AchievementCollection> achievements);
    PlayerProfile(const PlayerProfile&) = delete;
    PlayerProfile& operator=(const PlayerProfile&) = delete;
    // Saves to filePath unless told not to (SetSaveOnDestroy).
    ~PlayerProfile();

    // Overlays the stored fields on this profile. Returns false when the
    // data ended early (the fields after that point keep their values).
    bool Read(std::span<const std::uint8_t> bytes);
    bool Read(ByteReader& stream);
    void Write(ByteWriter& stream) const;
    std::vector<std::uint8_t> Bytes() const;
    // Reads filePath; false when the file cannot be opened (the profile is
    // unchanged then). A damaged file still counts as read.
    bool ReadFile();
    // Writes filePath atomically. On failure the old file is left whole,
    // the reason is logged and false is returned; play goes on.
    bool Save() const;

    void SetFilePath(std::string path) { filePath = std::move(path); }
    void SetSaveOnDestroy(bool save) { saveOnDestroy_ = save; }

    LevelManager& Levels() { return levels; }
    const LevelManager& Levels() const { return levels; }
    AchievementCollection& Achievements() { return *achievements; }
    const AchievementCollection& Achievements() const { return *achievements; }

    // The mana wallet stands for endless mana.
    bool HasEndlessMana() const { return manaPoints >= kEndlessManaPoints; }
    // The Zen series is open: bought, or the Standard total reached the price.
    bool ZenAvailable(int zenPrice) const { return zenUnlocked || standardBestTotal >= zenPrice; }
    bool ZenAvailable() const;
    // Raises the best total of a series to its current total when that is
    // higher (the main menu and the level select screen call it).
    void RaiseBestTotal(GameMode mode);

    bool valid = true;
    std::string name{kDefaultName};
    std::string filePath;
    std::int32_t standardBestTotal = 0;
    std::int32_t zenBestTotal = 0;
    std::int32_t manaPoints = 0;
    std::int32_t manaDangerHintCount = 0; // the "mana_danger" hint shows while <= 0
    std::int32_t reserved1 = 0;
    std::int32_t bombHintCount = 0; // the "bomb" hint shows while == 0
    std::uint8_t reserved2 = 0, reserved3 = 0, reserved4 = 0;
    std::int32_t reserved5 = 0;
    bool zenUnlocked = false; // bought in the store
    bool gameCompleteShown = false;
    std::unique_ptr<AchievementCollection> achievements;
    bool soundOn = true;
    bool musicOn = true;
    float musicVolume = 1.0f; // 0..1
    float soundVolume = 1.0f; // 0..1
    bool fullscreen = true;
    bool cursorOption = false; // true: the system pointer instead of the game's cursor
    LevelManager levels;

private:
    bool saveOnDestroy_ = true;
};

} // namespace tarbell
