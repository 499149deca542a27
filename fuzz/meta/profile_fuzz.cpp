// Reads arbitrary bytes as a player profile file. The reader must neither
// crash nor leave a value that could hurt the game: volumes stay in 0..1,
// the catalogue keeps its size, and what it read writes back and reads again
// to the same profile.

#include "achievements/achievement_collection.h"
#include "meta/player_profile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

using namespace tarbell;

namespace {

constexpr std::string_view kCatalogue = R"(<Levels>
  <Level Number="1" FileName="one"/><Level Number="2" FileName="two"/>
  <Level Number="3" FileName="three"/><Level Number="4" FileName="four"/>
  <Zen Number="1" FileName="one"/>
</Levels>)";

std::unique_ptr<PlayerProfile> Fresh() {
    static const LevelManager catalogue = LevelManager::Parse(kCatalogue);
    auto profile =
        std::make_unique<PlayerProfile>("unused", catalogue, AchievementCollection::Bare());
    profile->SetSaveOnDestroy(false);
    return profile;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AchievementCollection::SetSoundHook(nullptr);
    auto profile = Fresh();
    profile->Read(std::span(data, size));
    if (!(profile->soundVolume >= 0 && profile->soundVolume <= 1) ||
        !(profile->musicVolume >= 0 && profile->musicVolume <= 1) || profile->Levels().Count() != 5)
        std::abort();
    const std::vector<std::uint8_t> bytes = profile->Bytes();
    auto again = Fresh();
    if (!again->Read(bytes) || again->Bytes() != bytes)
        std::abort();
    return 0;
}
