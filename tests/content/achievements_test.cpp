// Every achievement can be earned in the levels the game ships: each row
// of the table plays shipped levels, seeded, with a scripted player, on a
// profile in a scratch folder with the real achievements file, catalogue
// and adapter, and sees the achievement unlock in play. The profile is then
// saved and read back with the achievement still earned.

#include "achievements/achievement_collection.h"
#include "achievements/level_achievements_adapter.h"
#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"
#include "kesto/resource/resource.h"
#include "level/headless/play_session.h"
#include "level/headless/scripted_player.h"
#include "level/shape.h"
#include "meta/player_profile.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Filter = std::function<bool(const FieldGroup&)>;

// One shipped level being played on the profile.
struct Game {
    Game(AchievementCollection& rules, const std::string& file, GameMode mode, std::uint32_t seed,
         const LevelManager& catalogue)
        : adapter(rules), loader(LevelLoader::Open(LevelLoader::LevelPath(file), metrics)),
          session(loader.Description(), loader.ResourceName(), metrics,
                  PlayOptions{.seed = seed,
                              .mode = mode == GameMode::Zen ? LevelMode::Zen : LevelMode::Standard,
                              .achievements = &adapter},
                  nullptr, catalogue),
          player(session) {}

    Level& level() { return player.GetLevel(); }

    FieldMetrics metrics = FieldMetrics::Read();
    AchievementsAdapter adapter;
    LevelLoader loader;
    PlaySession session;
    ScriptedPlayer player;
};

class ShippedAchievements {
public:
    ShippedAchievements() : path_((folder_.path() / "profile0.dat").string()) {
        AchievementCollection::SetSoundHook(nullptr);
        profile_ = std::make_unique<PlayerProfile>(path_, LevelManager::Load(),
                                                   AchievementCollection::Load());
        profile_->SetSaveOnDestroy(false);
        rules().SetUnlockObserver([this](const AchievementBase& rule) {
            unlocks.push_back(rule.name);
            if (game_)
                scores.push_back(game_->level().Score().Get());
        });
    }
    ~ShippedAchievements() { game_.reset(); }

    AchievementCollection& rules() { return profile_->Achievements(); }
    PlayerProfile& profile() { return *profile_; }
    bool Unlocked(std::string_view name) {
        return std::count(unlocks.begin(), unlocks.end(), name) > 0;
    }

    // Starts a shipped level from the profile's catalogue; the game before
    // is over and its result is kept in the profile.
    Game& Play(const std::string& file, std::uint32_t seed, GameMode mode = GameMode::Standard) {
        Close();
        game_ = std::make_unique<Game>(rules(), file, mode, seed, profile_->Levels());
        EXPECT_TRUE(game_->session.InCatalogue()) << file;
        return *game_;
    }
    // Ends the game: what the level recorded in its copy of the catalogue
    // goes back to the profile, as the game screen's catalogue would hold it.
    void Close() {
        if (!game_)
            return;
        if (const LevelManager* played = game_->level().Services().catalogue)
            profile_->levels = *played;
        game_.reset();
    }
    Game& game() { return *game_; }

    // Saves the profile and reads it back into a fresh one.
    std::unique_ptr<PlayerProfile> SavedAndRead() {
        Close();
        EXPECT_TRUE(profile_->Save());
        auto read = std::make_unique<PlayerProfile>(path_, LevelManager::Load(),
                                                    AchievementCollection::Load());
        read->SetSaveOnDestroy(false);
        EXPECT_TRUE(read->ReadFile());
        return read;
    }

    std::vector<std::string> unlocks; // in unlock order
    std::vector<int> scores;          // the level's score at each unlock

private:
    tarbell::test::TempDir folder_;
    std::string path_;
    std::unique_ptr<PlayerProfile> profile_;
    std::unique_ptr<Game> game_;
};

// --- what a scripted player clicks ----------------------------------------------------

ScriptedPlayer::Chooser Pick(Filter filter) {
    return [filter](const ScriptedPlayer& player) { return player.FindGroup(filter); };
}
bool Any(const FieldGroup&) { return true; }
bool NoMonster(const FieldGroup& g) { return g.monsters == 0; }
bool HoldsMonster(const FieldGroup& g) { return g.monsters > 0; }
// The first group the filters accept, in the order given.
ScriptedPlayer::Chooser First(std::vector<Filter> filters) {
    return [filters](const ScriptedPlayer& player) -> std::optional<FieldGroup> {
        for (const Filter& filter : filters)
            if (auto group = player.FindGroup(filter))
                return group;
        return std::nullopt;
    };
}
// The smallest group the filter accepts.
ScriptedPlayer::Chooser Smallest(Filter filter) {
    return [filter](const ScriptedPlayer& player) -> std::optional<FieldGroup> {
        std::vector<FieldGroup> groups = player.Groups();
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            if (filter(*it))
                return *it;
        return std::nullopt;
    };
}

// Plays until the achievement unlocks, the level ends or the time runs out.
bool PlayFor(ShippedAchievements& t, std::string_view name, const ScriptedPlayer::Chooser& choose,
             double seconds, double every = 1.0) {
    return t.game().player.PlayUntil(choose, [&] { return t.Unlocked(name); }, seconds, every);
}

struct Row {
    const char* name;
    const char* how; // the levels and the script, as the report lists them
    std::function<void(ShippedAchievements&)> play;
};

// clang-format off
const Row kRows[] = {
    {"MonsterFinger", "zen01 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("zen01", 1, GameMode::Zen);
         PlayFor(t, "MonsterFinger", Pick(Any), 150);
     }},
};
// clang-format on

class ShippedAchievementTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        kesto::resource::install_manager_factory([] {
            auto m = std::make_unique<kesto::resource::Manager>();
            m->add_source(kesto::resource::make_folder_source(
                kesto::FilesystemString(TARBELL_SOURCE_DIR "/", false)));
            return m;
        });
    }
    void TearDown() override {
        kesto::resource::install_manager_factory(&kesto::resource::default_manager);
    }
};

TEST_P(ShippedAchievementTest, UnlocksInAScriptedPlayOfShippedLevels) {
    const Row& row = GetParam();
    SCOPED_TRACE(row.how);
    ShippedAchievements t;
    ASSERT_NE(t.rules().Find(row.name), nullptr);
    row.play(t);
    EXPECT_EQ(std::count(t.unlocks.begin(), t.unlocks.end(), row.name), 1)
        << "unlocked: " << ::testing::PrintToString(t.unlocks);
    EXPECT_TRUE(t.rules().Find(row.name)->unlocked);
    EXPECT_EQ(t.rules().UnlockedCount(), static_cast<int>(t.unlocks.size()));
    auto read = t.SavedAndRead();
    EXPECT_TRUE(read->Achievements().Find(row.name)->unlocked);
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedAchievementTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             return name[0] >= '0' && name[0] <= '9' ? "A" + name : name;
                         });

TEST(ShippedAchievementTable, NamesEveryRuleOnce) {
    auto rules = AchievementCollection::Bare();
    std::vector<std::string> names;
    for (const Row& row : kRows)
        names.push_back(row.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    for (int i = 0; i < rules->Count(); ++i)
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), rules->At(i).name))
            << rules->At(i).name;
}

} // namespace
