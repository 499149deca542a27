#pragma once
// The level catalogue: every playable level in file order, with one
// player's progress (lock state and best score) on each.
//
// The catalogue is read from "data/levels/levels.list": an XML document
// whose root (any name) holds one element per level. An element named
// exactly "Zen" is a Zen level, any other name a Standard level. Attributes:
//   Number    whole number within the series
//   FileName  the level file (and tutorial) name, without folder or ".xml"
//   Type      level select picture suffix; "water" also changes fish
//   Free      boolean word ("true", "1", "False", ...)
// Unknown attributes are ignored. A missing or unreadable attribute takes a
// fixed default and the element is still kept, because saved games store
// progress by position in this list (a dropped element would shift every
// later level's progress onto its neighbour):
//   Number    missing or not a whole number  -> 0 (logged)
//   FileName  missing                        -> "" (logged; playing it fails then)
//   Type      missing                        -> ""
//   Free      missing                        -> false
//             present but not a boolean word -> false (logged)
// A file that is missing or not well-formed XML throws GluckBadResource
// naming the file.
//
// Fresh progress: best score 0 everywhere; every Zen level and the Standard
// levels numbered 3 or less are open, the other Standard levels locked.
//
// Lookups take the first record in file order that matches; the catalogue
// does not insist that (number, mode) pairs are unique.
//
// Main thread only. Records are never added or removed after loading, so
// references to them stay valid as long as the manager does.

#include "meta/level_profile.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace kesto {
class FilesystemString;
}

namespace tarbell {

class LevelManager {
public:
    static constexpr std::string_view kCatalogueFile = "data/levels/levels.list";
    // Standard levels up to this number start open.
    static constexpr int kInitiallyOpenStandardLevels = 3;

    LevelManager() = default;
    // Takes the records as they are (lock state and scores included).
    explicit LevelManager(std::vector<LevelProfile> levels);

    // Reads the catalogue file through the resource manager, with fresh
    // progress.
    static LevelManager Load();
    static LevelManager Load(const kesto::FilesystemString& name);
    // Reads catalogue text already in memory; resourceName names it in
    // errors and in the log.
    static LevelManager Parse(std::string_view xml, std::string_view resourceName = kCatalogueFile);

    // Whether a freshly loaded record starts open.
    static bool InitiallyUnlocked(int number, GameMode mode);

    // All records in file order (profiles read and write progress by position).
    std::span<LevelProfile> Levels() { return levels_; }
    std::span<const LevelProfile> Levels() const { return levels_; }
    std::size_t Count() const { return levels_.size(); }
    // The records of one series, in file order.
    std::vector<LevelProfile*> LevelsOf(GameMode mode);
    std::vector<const LevelProfile*> LevelsOf(GameMode mode) const;

    // The first record with that number in that series; throws
    // Gluck("LevelManager::GetLevelProfile",
    //       "Unable to find level with number=<n> and mode=<Standard|Zen>").
    LevelProfile& GetLevelProfile(int number, GameMode mode);
    const LevelProfile& GetLevelProfile(int number, GameMode mode) const;
    // The Standard series only (the main menu's view).
    LevelProfile& GetLevelProfile(int number);
    const LevelProfile& GetLevelProfile(int number) const;
    bool Exists(int number, GameMode mode) const;

    // The Standard level numbered one more than this Standard level, or
    // nullptr after the last one (or after a gap in the numbering). Zen
    // levels have no next level: their series is played in any order.
    LevelProfile* NextLevel(const LevelProfile& record);
    const LevelProfile* NextLevel(const LevelProfile& record) const;

    // Records a finished attempt at a level of this catalogue. The first
    // completion of a Standard level opens the first locked level after it
    // in its series (open levels in between are skipped; a gap in the
    // numbering stops the search); the best score is raised when the score
    // beats it.
    void RecordResult(LevelProfile& record, int score);
    // The level end's rule: a Standard level is recorded only when won, a
    // Zen level always. Returns whether the result was recorded.
    bool RecordLevelEnd(LevelProfile& record, int score, bool won);

    // Every Standard level has a best score of 1 or more.
    bool AllStandardLevelsCompleted() const;
    // Sum of the best scores of one series, computed now (never stored).
    // Saturates at the int range, so a tampered save cannot wrap it.
    int ModeTotal(GameMode mode) const;

private:
    LevelProfile* Find(long long number, GameMode mode);
    const LevelProfile* Find(long long number, GameMode mode) const;
    bool Owns(const LevelProfile& record) const;

    std::vector<LevelProfile> levels_;
};

} // namespace tarbell
