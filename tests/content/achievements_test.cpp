// The achievements earned in the levels the game ships: each row of the
// table plays shipped levels, seeded, with a scripted player, on a profile
// in a scratch folder with the real achievements file, catalogue, store and
// adapter, and sees the achievement unlock in play. The profile is then
// saved and read back with the achievement still earned. The table names
// every achievement once, so none is left that no shipped level lets a
// player earn.

#include "achievements/achievement_collection.h"
#include "achievements/level_achievements_adapter.h"
#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"
#include "kesto/resource/resource.h"
#include "level/headless/play_session.h"
#include "level/headless/scripted_player.h"
#include "level/shape.h"
#include "meta/player_profile.h"
#include "store/store_manager.h"
#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tarbell;

namespace {

using Filter = std::function<bool(const FieldGroup&)>;

// One shipped level being played on the profile.
struct Game {
    // loader is built from metrics, so metrics has to stay declared before loader. Members are
    // initialised in declaration order, not in the order written here. Zen runs as LevelMode::Zen,
    // and every other mode runs as Standard.
    Game(AchievementCollection& rules, const std::string& file, GameMode mode, std::uint32_t seed,
         const LevelManager& catalogue)
        : adapter(rules), loader(LevelLoader::Open(LevelLoader::LevelPath(file), metrics)),
          session(loader.Description(), loader.ResourceName(), metrics,
                  PlayOptions{.seed = seed,
                              .mode = mode == GameMode::Zen ? LevelMode::Zen : LevelMode::Standard,
                              .achievements = &adapter},
                  nullptr, catalogue),
          player(session) {}

    // The level the scripted player drives, read again on each call.
    Level& level() { return player.GetLevel(); }
    // The HUD's mana button, pressed while the bar is low and the wallet
    // holds points: what it adds comes out of the wallet.
    void PressManaButtonWhenLow() {
        RecordingHost& host = session.Services().host;
        // Presses only when mana is 20 or less and the wallet is not empty. ManaButtonAmount
        // decides how much of the wallet goes in.
        if (level().Mana().Get() <= 20 && host.ManaPoints() > 0)
            level().UseManaPoints(ManaButtonAmount(host.ManaPoints(), level().Mana().Get()));
    }

    FieldMetrics metrics = FieldMetrics::Read();
    AchievementsAdapter adapter;
    LevelLoader loader;
    PlaySession session;
    ScriptedPlayer player;
};

class ShippedAchievements {
public:
    // The profile file lives in a scratch folder, so each instance starts from nothing. The sound
    // hook is cleared before the achievements are loaded.
    ShippedAchievements() : path_((folder_.path() / "profile0.dat").string()) {
        AchievementCollection::SetSoundHook(nullptr);
        profile_ = std::make_unique<PlayerProfile>(path_, LevelManager::Load(),
                                                   AchievementCollection::Load());
        // Nothing is written when the profile is destroyed; the file is only written by
        // SavedAndRead.
        profile_->SetSaveOnDestroy(false);
        // Each unlock is recorded by name. The level's score is recorded only while a game is
        // open, so unlocks and scores stay in step only for unlocks made during play.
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
        // Counts every unlock of that name seen so far, including ones from earlier games on this
        // profile.
        return std::count(unlocks.begin(), unlocks.end(), name) > 0;
    }

    // Starts a shipped level from the profile's catalogue; the game before
    // is over and its result is kept in the profile.
    Game& Play(const std::string& file, std::uint32_t seed, GameMode mode = GameMode::Standard) {
        // The game before is closed first, so its catalogue and wallet are back in the profile
        // before the new game is built from them.
        Close();
        game_ = std::make_unique<Game>(rules(), file, mode, seed, profile_->Levels());
        // A level missing from the profile's catalogue would record nothing back into it.
        EXPECT_TRUE(game_->session.InCatalogue()) << file;
        // The profile's wallet, as the game screen's host hands it over.
        RecordingHost& host = game_->session.Services().host;
        // The host gets the profile's mana points and endless-mana flag, as the game screen would
        // hand them over.
        host.manaPoints = profile_->manaPoints;
        host.endlessMana = profile_->HasEndlessMana();
        return *game_;
    }
    // Ends the game: what the level recorded in its copy of the catalogue
    // goes back to the profile, as the game screen's catalogue would hold it.
    void Close() {
        if (!game_)
            return;
        // When the level has no catalogue, the profile's levels stay as they were.
        if (const LevelManager* played = game_->level().Services().catalogue)
            profile_->levels = *played;
        // Whatever the mana button took from the host's wallet is carried back to the profile.
        profile_->manaPoints = game_->session.Services().host.ManaPoints();
        game_.reset();
    }
    Game& game() { return *game_; }
    // Where the last game stands, for failure messages.
    std::string Summary() {
        // A row's note, such as "3 plays", is put before the state of the open game.
        std::string text = note.empty() ? "" : note + "; ";
        if (!game_)
            return text + "no game";
        Level& level = game_->level();
        return text + "at " + std::to_string(game_->player.Time()) + " s, " +
               std::to_string(game_->player.Clicks()) + " clicks, score " +
               std::to_string(level.Score().Get()) + ", mana " +
               std::to_string(level.Mana().Get()) + ", collected " +
               std::to_string(level.CollectedMonsters()) +
               (level.IsEnded() ? (level.IsWon() ? ", won" : ", lost") : ", playing");
    }

    // Saves the profile and reads it back into a fresh one.
    std::unique_ptr<PlayerProfile> SavedAndRead() {
        // Closes the game so its results are in the profile before it is saved. The read-back
        // profile loads its own catalogue and rules from the same path.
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
    std::string note;                 // what a row wants shown beside the summary

private:
    tarbell::test::TempDir folder_;
    std::string path_;
    std::unique_ptr<PlayerProfile> profile_;
    std::unique_ptr<Game> game_;
};

// --- what a scripted player clicks ----------------------------------------------------

ScriptedPlayer::Chooser Pick(Filter filter) {
    // Returns whichever accepted group FindGroup picks; the rows describe Pick(Any) as the largest
    // group.
    return [filter](const ScriptedPlayer& player) { return player.FindGroup(filter); };
}
bool Any(const FieldGroup&) {
    return true;
}
bool NoMonster(const FieldGroup& g) {
    return g.monsters == 0;
}
bool HoldsMonster(const FieldGroup& g) {
    return g.monsters > 0;
}
// The first group the filters accept, in the order given.
ScriptedPlayer::Chooser First(std::vector<Filter> filters) {
    // Each filter is tried against every group before the next filter is tried.
    // First({HoldsMonster, Any}) therefore prefers any monster group to a larger group without
    // one.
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
        // Scans Groups() from the back. With the groups listed largest first, as the rows take
        // FindGroup's choice to be, this is the smallest accepted group.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            if (filter(*it))
                return *it;
        return std::nullopt;
    };
}

// The first group one of the choosers picks, in the order given.
ScriptedPlayer::Chooser FirstOf(std::vector<ScriptedPlayer::Chooser> choosers) {
    // Choosers are tried in order and the first that returns a group wins. If none does, no group
    // is chosen.
    return [choosers](const ScriptedPlayer& player) -> std::optional<FieldGroup> {
        for (const ScriptedPlayer::Chooser& choose : choosers)
            if (auto group = choose(player))
                return group;
        return std::nullopt;
    };
}
// Ice groups first; while ice is left that no group holds, the largest group
// without a monster (so the level is not won before the ice is gone); then
// monster groups.
ScriptedPlayer::Chooser IceFirst() {
    return [](const ScriptedPlayer& player) -> std::optional<FieldGroup> {
        if (auto group = player.FindGroup([](const FieldGroup& g) { return g.ice > 0; }))
            return group;
        const auto& shapes = player.GetLevel().Shapes();
        const bool iceLeft = std::any_of(shapes.begin(), shapes.end(), [](const auto& shape) {
            // Dead shapes are skipped, and so are shapes that are not coloured.
            ColouredShape* coloured = shape->IsDead() ? nullptr : shape->AsColoured();
            return coloured && coloured->IsIce();
        });
        // While ice remains that no group can reach, monster groups are held back so the level is
        // not won with ice still on the field.
        if (iceLeft)
            if (auto group = player.FindGroup(NoMonster))
                return group;
        return First({HoldsMonster, Any})(player);
    };
}

// Plays until the achievement unlocks, the level ends or the time runs out.
bool PlayFor(ShippedAchievements& t, std::string_view name, const ScriptedPlayer::Chooser& choose,
             double seconds, double every = 1.0) {
    // every is the time between picks: 1.0 for "every second", 0.5 for "every half second". The
    // stop test is whether the named achievement has unlocked.
    return t.game().player.PlayUntil(
        choose, [&] { return t.Unlocked(name); }, seconds, every);
}

// A row's name has to be an achievement in the rules; play drives one or more games on a fresh
// profile.
struct Row {
    const char* name;
    const char* how; // the levels and the script, as the report lists them
    std::function<void(ShippedAchievements&)> play;
};

// gtest prints a row by its achievement name when reporting a failing parameter.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// clang-format off
const Row kRows[] = {
    {"MonsterFinger", "zen01 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("zen01", 1, GameMode::Zen);
         PlayFor(t, "MonsterFinger", Pick(Any), 150);
     }},
    {"NarrowEscape", "level04 seed 1 (a night level that starts with 60 mana): collect all but one "
                     "monster, burn mana on the smallest groups without a monster down to 5, then "
                     "collect the last as soon as a group holds it",
     [](ShippedAchievements& t) {
         Game& g = t.Play("level04", 1);
         // First stops one monster short of the level's star goal, preferring small monster groups
         // so that mana is not refilled much.
         const int goal = g.level().Parameters().starCountGoal;
         g.player.PlayUntil(FirstOf({Smallest(HoldsMonster), Pick(Any)}),
                            [&] { return g.level().CollectedMonsters() >= goal - 1; }, 90);
         PlayFor(t, "NarrowEscape", [&](const ScriptedPlayer& player) {
             // Above 5 mana, only the smallest group without a monster is clicked, to burn mana.
             // Once mana is 5 or less, the last monster is taken as soon as a group holds it.
             if (g.level().Mana().Get() > 5)
                 return Smallest(NoMonster)(player);
             return player.FindGroup(HoldsMonster);
         }, 180, 0.5);
     }},
    {"FeedTheFish", "level35 seed 1: monster groups first, else the largest group, every second",
     [](ShippedAchievements& t) {
         t.Play("level35", 1);
         PlayFor(t, "FeedTheFish", First({HoldsMonster, Any}), 90);
     }},
    {"MassDiving", "zen02 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("zen02", 1, GameMode::Zen);
         PlayFor(t, "MassDiving", Pick(Any), 150);
     }},
    {"Overboard", "zen02 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("zen02", 1, GameMode::Zen);
         PlayFor(t, "Overboard", Pick(Any), 150);
     }},
    {"ShortNight", "level04 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level04", 1);
         PlayFor(t, "ShortNight", First({HoldsMonster, Any}), 60);
     }},
    {"QuickDiver", "level03 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("level03", 1);
         PlayFor(t, "QuickDiver", Pick(Any), 60);
     }},
    {"GlobalWarming", "level26 won over and over (seeds 1, 2, ...): ice first, then monster groups, "
                      "every half second",
     [](ShippedAchievements& t) {
         int plays = 0;
         // At most 25 games, seeds 1 to 25, stopping at the first unlock. plays counts the games
         // actually started and goes into the note.
         for (std::uint32_t seed = 1; seed <= 25 && !t.Unlocked("GlobalWarming"); ++seed, ++plays) {
             Game& g = t.Play("level26", seed);
             PlayFor(t, "GlobalWarming", IceFirst(), 120, 0.5);
             // Two more seconds let the level finish ending before the next Play closes it.
             g.player.Wait(2);
         }
         t.note = std::to_string(plays) + " plays";
     }},
    {"Moneybags", "zen01 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("zen01", 1, GameMode::Zen);
         PlayFor(t, "Moneybags", Pick(Any), 150);
     }},
    {"ChainMaster", "level21 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level21", 1);
         PlayFor(t, "ChainMaster", First({HoldsMonster, Any}), 90);
     }},
    {"ChainLightnings", "level32 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level32", 1);
         PlayFor(t, "ChainLightnings", First({HoldsMonster, Any}), 90);
     }},
    {"5050", "level01 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level01", 1);
         PlayFor(t, "5050", First({HoldsMonster, Any}), 90);
     }},
    {"BlackJack", "level21 seed 1: groups without a monster, largest first, until six monsters wait "
                  "or every group holds one; then one monster at a time, clicks in an unbroken run "
                  "while any monster group is left, so the points multiply",
     [](ShippedAchievements& t) {
         Game& g = t.Play("level21", 1);
         // True after a click on a monster group, so the next pick stays in the run.
         bool running = false; // the last click collected
         PlayFor(t, "BlackJack", [&](const ScriptedPlayer& player) -> std::optional<FieldGroup> {
             const int waiting = g.adapter.View(g.level()).monstersOnField;
             std::optional<FieldGroup> build = player.FindGroup(NoMonster);
             // The run starts or continues when it is already running, when six monsters are
             // waiting, or when monsters are waiting and no group without one is left.
             if (running || waiting >= 6 || (!build && waiting > 0)) {
                 std::vector<FieldGroup> groups = player.Groups();
                 // A group holding exactly one monster is preferred, so monsters are taken one at
                 // a time. Any monster group is the fallback.
                 auto one = std::find_if(groups.begin(), groups.end(),
                                         [](const FieldGroup& group) { return group.monsters == 1; });
                 if (one == groups.end())
                     one = std::find_if(groups.begin(), groups.end(), HoldsMonster);
                 if (one != groups.end()) {
                     running = true;
                     return *one;
                 }
             }
             // With no monster group to take, the run breaks and building resumes on groups
             // without a monster.
             running = false;
             return build;
         }, 200);
     }},
    {"EpicFail", "a handful of mana from the store, then level39 seed 1: the largest group without "
                 "a monster or a lightning shape every half second (the monsters born sink), the mana button pressed while "
                 "the score is under 15000, then the mana runs out",
     [](ShippedAchievements& t) {
         // The store grant has to put exactly 500 mana points in the wallet before the level
         // starts; otherwise the row stops.
         tarbell::GrantPurchase(t.profile(), tarbell::StoreManager::Instance(), "mana_handful");
         ASSERT_EQ(t.profile().manaPoints, 500);
         Game& g = t.Play("level39", 1);
         PlayFor(t, "EpicFail", [&](const ScriptedPlayer& player) {
             // The mana button is pressed only while the score is under 15000, after which the
             // mana is allowed to run out.
             if (g.level().Score().Get() < 15000)
                 g.PressManaButtonWhenLow();
             return player.FindGroup(
                 [](const FieldGroup& group) { return group.monsters == 0 && group.lightning == 0; });
         }, 300, 0.5);
         EXPECT_TRUE(g.level().IsLost());
         EXPECT_EQ(g.level().CollectedMonsters(), 0);
     }},
    {"Aesthete", "level26 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level26", 1);
         PlayFor(t, "Aesthete", First({HoldsMonster, Any}), 90);
     }},
    {"Kaleidoscope", "level32 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level32", 1);
         PlayFor(t, "Kaleidoscope", First({HoldsMonster, Any}), 90);
     }},
    {"MonsterMafia", "zen01 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("zen01", 1, GameMode::Zen);
         PlayFor(t, "MonsterMafia", Pick(Any), 150);
     }},
    {"ColorManiac", "level21 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level21", 1);
         PlayFor(t, "ColorManiac", First({HoldsMonster, Any}), 90);
     }},
    {"Zebra", "level05 seed 1: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level05", 1);
         PlayFor(t, "Zebra", First({HoldsMonster, Any}), 90);
     }},
    {"Caviar", "level01 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("level01", 1);
         PlayFor(t, "Caviar", Pick(Any), 60);
     }},
    {"WhoWantstoBeaBillionaire", "a profile whose other Zen bests add up to 988000, then zen01 seed 1: the "
                                 "largest group every second",
     [](ShippedAchievements& t) {
         // Zen level 1 is set to 0 and the other Zen levels to 52000. The 988000 in the row's text
         // is nineteen of them, so zen01's own score completes the total.
         for (LevelProfile* level : t.profile().Levels().LevelsOf(GameMode::Zen))
             level->bestScore = level->number == 1 ? 0 : 52000;
         t.Play("zen01", 1, GameMode::Zen);
         PlayFor(t, "WhoWantstoBeaBillionaire", Pick(Any), 150);
     }},
    {"IceBaby", "zen01 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("zen01", 1, GameMode::Zen);
         PlayFor(t, "IceBaby", Pick(Any), 150);
     }},
    {"Titanic", "level03 seed 1: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("level03", 1);
         PlayFor(t, "Titanic", Pick(Any), 60);
     }},
    {"RustyAnchor", "level02 seed 4: the largest group every second",
     [](ShippedAchievements& t) {
         t.Play("level02", 4);
         PlayFor(t, "RustyAnchor", Pick(Any), 60);
     }},
    {"ScrapMetal", "level02 seed 1: no click at all; the cannons' rocks sink",
     [](ShippedAchievements& t) {
         Game& g = t.Play("level02", 1);
         // No clicks at all, for up to 150 seconds.
         g.player.WaitUntil([&] { return t.Unlocked("ScrapMetal"); }, 150);
     }},
    {"Charmed", "level01 seed 1: no click for twenty seconds",
     [](ShippedAchievements& t) {
         Game& g = t.Play("level01", 1);
         g.player.WaitUntil([&] { return t.Unlocked("Charmed"); }, 25);
     }},
    {"HungryFish", "level02 seed 4: monster groups first, else the largest group",
     [](ShippedAchievements& t) {
         t.Play("level02", 4);
         PlayFor(t, "HungryFish", First({HoldsMonster, Any}), 90);
     }},
    {"Nerd", "level01 won twice in a row (seeds 1 and 2): monster groups first",
     [](ShippedAchievements& t) {
         // The second Play closes the first game, so its win is in the profile's catalogue when
         // the second game starts.
         for (std::uint32_t seed : {1u, 2u}) {
             Game& g = t.Play("level01", seed);
             PlayFor(t, "Nerd", First({HoldsMonster, Any}), 90);
             // Five seconds let the level reach its end before it is checked as won.
             g.player.Wait(5);
             EXPECT_TRUE(g.level().IsWon()) << "seed " << seed;
         }
     }},
    {"HomelessMonsters", "level38 seed 1 (seventeen monsters asleep, five to bring home): monster "
                         "groups first, else the largest group, every second",
     [](ShippedAchievements& t) {
         Game& g = t.Play("level38", 1);
         PlayFor(t, "HomelessMonsters", First({HoldsMonster, Any}), 120);
         EXPECT_TRUE(g.level().IsWon());
     }},
    {"LetemFly", "level36 (an updraft: everything drifts up and off over the top) won over and "
                 "over in one session (seeds 1, 2, ...): the largest group without a monster every "
                 "second for 40 s, so the monsters born drift away, then monster groups first",
     [](ShippedAchievements& t) {
         int plays = 0;
         // Up to 20 seeds on one profile, stopping at the first unlock. Each game first spends 40
         // seconds clicking only groups without a monster, then turns to monster groups.
         for (std::uint32_t seed = 1; seed <= 20 && !t.Unlocked("LetemFly"); ++seed, ++plays) {
             Game& g = t.Play("level36", seed);
             PlayFor(t, "LetemFly", Pick(NoMonster), 40);
             PlayFor(t, "LetemFly", First({HoldsMonster, Any}), 120);
             g.player.Wait(2);
             // Only the monsters of won levels add up.
             if (!t.Unlocked("LetemFly"))
                 EXPECT_TRUE(g.level().IsWon()) << "seed " << seed;
         }
         t.note = std::to_string(plays) + " plays";
     }},
    {"Rainbow", "level40 seed 1 (five guests, one of each colour, stacked round a lightning shape): "
                "the group holding the lightning shape, whose wave takes all five at once",
     [](ShippedAchievements& t) {
         Game& g = t.Play("level40", 1);
         // Only a group holding both the lightning shape and a monster is clicked. All five guests
         // should go in that one wave.
         PlayFor(t, "Rainbow", Pick([](const FieldGroup& group) {
             return group.lightning > 0 && group.monsters > 0;
         }), 10, 0.5);
         EXPECT_EQ(g.level().CollectedMonsters(), 5);
     }},
    {"ComeThroughUnscathed", "zen02 seed 1: the largest group of fewer than five every half second, "
                             "so that no monster is born to fall into the water",
     [](ShippedAchievements& t) {
         t.Play("zen02", 1, GameMode::Zen);
         // Only groups of fewer than five are clicked, every half second, for up to 300 seconds.
         PlayFor(t, "ComeThroughUnscathed", Pick([](const FieldGroup& g) { return g.Size() < 5; }),
                 300, 0.5);
     }},
};
// clang-format on

class ShippedAchievementTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        // Each test reads the shipped data from the source tree through a folder source. TearDown
        // puts the default manager back.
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
    // Stops before any play when the row names a rule the shipped achievements do not have.
    ASSERT_NE(t.rules().Find(row.name), nullptr);
    row.play(t);
    // Exactly once: the row's achievement unlocked and was not reported twice.
    EXPECT_EQ(std::count(t.unlocks.begin(), t.unlocks.end(), row.name), 1)
        << "unlocked: " << ::testing::PrintToString(t.unlocks) << "; " << t.Summary();
    // A non-empty TARBELL_SHOW_PLAY prints each row's outcome even when it passes.
    if (const char* show = std::getenv("TARBELL_SHOW_PLAY"); show && *show)
        std::printf("%s: %s; unlocked %s\n", row.name, t.Summary().c_str(),
                    ::testing::PrintToString(t.unlocks).c_str());
    EXPECT_TRUE(t.rules().Find(row.name)->unlocked);
    // The rules that look at the score saw the level's own score.
    const std::pair<std::string_view, int> kScoreAtUnlock[] = {{"Moneybags", 50000},
                                                               {"BlackJack", 21000},
                                                               {"IceBaby", 20000},
                                                               {"ComeThroughUnscathed", 20000},
                                                               {"EpicFail", 15000}};
    // Only the row's own achievement is checked. Its first unlock's index picks the score the
    // observer recorded for it, for example at least 50000 for Moneybags.
    for (const auto& [name, least] : kScoreAtUnlock) {
        const auto at = std::find(t.unlocks.begin(), t.unlocks.end(), name);
        if (name == row.name && at != t.unlocks.end())
            EXPECT_GE(t.scores[static_cast<std::size_t>(at - t.unlocks.begin())], least);
    }
    // The rules' unlocked count has to match the unlocks the observer saw, so every unlock reached
    // the observer.
    EXPECT_EQ(t.rules().UnlockedCount(), static_cast<int>(t.unlocks.size()));
    // The achievement must still be earned in a profile read back from the saved file.
    auto read = t.SavedAndRead();
    EXPECT_TRUE(read->Achievements().Find(row.name)->unlocked);
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedAchievementTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // A name starting with a digit gets an "A" in front, so "5050" runs
                             // as "A5050". Other names are used as they are.
                             return name[0] >= '0' && name[0] <= '9' ? "A" + name : name;
                         });

// The same seed and script give the same unlocks at the same scores.
TEST_F(ShippedAchievementTest, ASeededScriptPlaysTheSameEveryTime) {
    for (const Row& row : kRows) {
        // Only the NarrowEscape and Nerd rows are replayed, each on two fresh profiles whose
        // unlocks, scores and summaries must be equal.
        if (std::string_view(row.name) != "NarrowEscape" && std::string_view(row.name) != "Nerd")
            continue;
        SCOPED_TRACE(row.name);
        ShippedAchievements first, second;
        row.play(first);
        row.play(second);
        EXPECT_EQ(first.unlocks, second.unlocks);
        EXPECT_EQ(first.scores, second.scores);
        EXPECT_EQ(first.Summary(), second.Summary());
    }
}

TEST(ShippedAchievementTable, NamesEveryRuleOnce) {
    // The rules come from AchievementCollection::Bare() rather than from a profile.
    auto rules = AchievementCollection::Bare();
    std::vector<std::string> names;
    for (const Row& row : kRows)
        names.push_back(row.name);
    std::sort(names.begin(), names.end());
    // After sorting, any duplicate name sits next to its twin, so adjacent_find reaching the end
    // means no row is repeated.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    // Every rule must have a row. A row naming no rule is caught instead by the parameterised
    // test's check that the rule exists.
    for (int i = 0; i < rules->Count(); ++i)
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), rules->At(i).name))
            << rules->At(i).name;
}

} // namespace
