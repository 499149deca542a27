/*
 * Gives profile tests a world without data files: TestContent builds content from an inline
 * catalogue and the achievement rules without texts, and ProfileFolder wraps a scratch TempDir.
 * ProfileFolder opens a ProfileManager on that directory, names its slot and settings files, lists
 * what is on disk, and reads a slot back through a fresh profile to check what the file really
 * holds.
 */
#pragma once
// A profile folder in a scratch directory, with a small inline catalogue
// and the achievement rules without texts, so profile tests need no data
// files.

#include "achievements/achievement_collection.h"
#include "meta/profile_manager.h"
#include "test_support.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarbell::test {

// Five Level and two Zen entries, seven in all; tests expect exactly seven levels in every
// profile.
inline constexpr std::string_view kProfileCatalogue = R"(<Levels>
  <Level Number="1" FileName="one" Type="day"/>
  <Level Number="2" FileName="two" Type="day"/>
  <Level Number="3" FileName="three" Type="day"/>
  <Level Number="4" FileName="four" Type="night"/>
  <Level Number="5" FileName="five" Type="water"/>
  <Zen Number="1" FileName="one" Type="day"/>
  <Zen Number="2" FileName="two" Type="day"/>
</Levels>)";

inline ProfileContent TestContent() {
    return {[] { return LevelManager::Parse(kProfileCatalogue); },
            [] { return AchievementCollection::Bare(); }};
}

class ProfileFolder {
public:
    // Slot n is profile<n>.dat; the crash test's substr(7) skips the seven-letter prefix.
    std::filesystem::path Slot(int n) const {
        return dir.path() / ("profile" + std::to_string(n) + ".dat");
    }
    std::filesystem::path Settings() const { return dir.path() / "settings.dat"; }
    std::unique_ptr<ProfileManager> Open() const {
        return std::make_unique<ProfileManager>(dir.str(), TestContent());
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        // Sorted, since directory order is unspecified and tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A profile as a file holds it (read back through a fresh profile).
    std::unique_ptr<PlayerProfile> ReadSlot(int n, bool* whole = nullptr) const {
        auto profile =
            std::make_unique<PlayerProfile>(Slot(n).string(), TestContent().catalogue(), nullptr);
        profile->SetSaveOnDestroy(false);
        const std::string bytes = read_file(Slot(n));
        // Read reports whether the bytes parsed to their end; whole is filled only when a pointer
        // was given.
        const bool complete = profile->Read(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (whole)
            *whole = complete;
        return profile;
    }

    TempDir dir;
};

} // namespace tarbell::test
