/*
 * Tests LevelManager, which turns a catalogue of Level and Zen elements into LevelProfile entries
 * kept in file order. The tests look levels up by number and mode, record results that raise best
 * scores and unlock Standard levels, step to the next level, and total scores per mode. The
 * Catalogue fixture parses kCatalogue for each test, so unlocks made by one test never reach
 * another. Other tests cover malformed or partly unreadable files, loading through the resource
 * manager, game mode names and the global current mode. The last test checks the catalogue shipped
 * in the source tree.
 */
#include "meta/level_manager.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

using namespace tarbell;

namespace {

// Standard 1..6, two Zen levels, and a lower-case "zen" tag, which is a
// Standard level (number 7) like any tag other than "Zen".
constexpr std::string_view kCatalogue = R"(<?xml version="1.0"?>
<Whatever>
  <!-- comments are not levels -->
  <Level Number="1" FileName="meadow" Type="day" Free="true"/>
  <Level Number="2" FileName="harbour" Type="water" Free="TRUE"/>
  <Level Number="3" FileName="reef" Type="underwater" Free="1"/>
  <Zen Number="1" FileName="meadow" Type="day" Free="false"/>
  <Level Number="4" FileName="moon" Type="night" Free="False"/>
  <Level Number="5" FileName="whirl" Type="day" Free="0"/>
  <Level Number="6" FileName="battery" Type="day" Free="FALSE"/>
  <zen Number="7" FileName="lower" Type="day" Free="false"/>
  <Zen Number="2" FileName="harbour" Type="water" Free="True"/>
</Whatever>)";

class Catalogue : public ::testing::Test {
protected:
    LevelManager levels = LevelManager::Parse(kCatalogue);

    // The one-argument overload searches Standard mode, as its "mode=Standard" error text shows.
    LevelProfile& Standard(int number) { return levels.GetLevelProfile(number); }
    LevelProfile& Zen(int number) { return levels.GetLevelProfile(number, GameMode::Zen); }
    // Lists the locked Standard numbers in file order, each followed by a space. A fresh catalogue
    // gives "4 5 6 7 ".
    std::string LockedStandard() {
        std::string out;
        for (const LevelProfile* level : levels.LevelsOf(GameMode::Standard))
            if (level->locked)
                out += std::to_string(level->number) + " ";
        return out;
    }
};

} // namespace

// Free is read case-blind from true/1 and false/0 words. Even so, every Standard level numbered
// above 3 starts locked, and no Zen level does. A lower-case "zen" tag is a Standard level.
TEST_F(Catalogue, ReadsEveryElementInFileOrderWithFreshProgress) {
    struct Expected {
        int number;
        GameMode mode;
        const char* fileName;
        const char* type;
        bool free;
        bool locked;
    };
    const Expected expected[] = {
        {1, GameMode::Standard, "meadow", "day", true, false},
        {2, GameMode::Standard, "harbour", "water", true, false},
        {3, GameMode::Standard, "reef", "underwater", true, false},
        {1, GameMode::Zen, "meadow", "day", false, false},
        {4, GameMode::Standard, "moon", "night", false, true},
        {5, GameMode::Standard, "whirl", "day", false, true},
        {6, GameMode::Standard, "battery", "day", false, true},
        {7, GameMode::Standard, "lower", "day", false, true},
        {2, GameMode::Zen, "harbour", "water", true, false},
    };
    // ASSERT stops the test if the count differs, before the loop indexes past the end.
    ASSERT_EQ(levels.Count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const LevelProfile& level = levels.Levels()[i];
        EXPECT_EQ(level.number, expected[i].number);
        EXPECT_EQ(level.mode, expected[i].mode);
        EXPECT_EQ(level.fileName, expected[i].fileName);
        EXPECT_EQ(level.type, expected[i].type);
        EXPECT_EQ(level.free, expected[i].free);
        EXPECT_EQ(level.locked, expected[i].locked);
        EXPECT_EQ(level.bestScore, 0);
    }
    EXPECT_EQ(levels.LevelsOf(GameMode::Zen).size(), 2u);
    EXPECT_EQ(levels.LevelsOf(GameMode::Standard).size(), 7u);
}

TEST_F(Catalogue, LookupFindsTheFirstMatchOrNamesWhatIsMissing) {
    // Standard 4 sits at index 4 because Zen 1 lies between Standard 3 and 4 in the file.
    EXPECT_EQ(&Standard(4), &levels.Levels()[4]);
    EXPECT_EQ(&Zen(2), &levels.Levels()[8]);
    EXPECT_EQ(&levels.GetLevelProfile(1, GameMode::Standard), &levels.Levels()[0]);
    EXPECT_TRUE(levels.Exists(7, GameMode::Standard));
    // Number 7 exists only in Standard mode because its tag is the lower-case "zen".
    EXPECT_FALSE(levels.Exists(7, GameMode::Zen));

    // Duplicates are allowed; the earlier one answers.
    LevelManager twice = LevelManager::Parse(
        R"(<L><Level Number="1" FileName="a"/><Level Number="1" FileName="b"/></L>)");
    EXPECT_EQ(twice.GetLevelProfile(1).fileName, "a");

    struct Missing {
        int number;
        GameMode mode;
        bool standardOverload;
        const char* text;
    };
    // Each missing lookup must throw kesto::Gluck with the method name and the exact text. The
    // GluckBadResource handler comes first, so a resource error, if thrown, fails the case instead
    // of matching the general handler.
    for (const Missing& m : {
             Missing{7, GameMode::Zen, false, "Unable to find level with number=7 and mode=Zen"},
             Missing{9, GameMode::Standard, true, "Unable to find level with number=9 and mode=Standard"},
             Missing{-3, GameMode::Standard, false, "Unable to find level with number=-3 and mode=Standard"},
         }) {
        SCOPED_TRACE(m.text);
        try {
            if (m.standardOverload)
                std::as_const(levels).GetLevelProfile(m.number);
            else
                levels.GetLevelProfile(m.number, m.mode);
            ADD_FAILURE() << "no exception";
        } catch (const kesto::GluckBadResource&) {
            ADD_FAILURE() << "a lookup is not a resource fault";
        } catch (const kesto::Gluck& e) {
            EXPECT_EQ(e.where(), "LevelManager::GetLevelProfile");
            EXPECT_EQ(e.description(), m.text);
        }
    }
}

// A first win opens the first locked Standard level after it. Winning 1 opens 4, and winning 2
// skips the open 3 and opens 5.
TEST_F(Catalogue, FirstWinsOpenTheFirstLockedLevelAfterThem) {
    EXPECT_EQ(LockedStandard(), "4 5 6 7 ");
    levels.RecordResult(Standard(1), 1000);
    EXPECT_EQ(LockedStandard(), "5 6 7 ");  // 2 and 3 were open already
    levels.RecordResult(Standard(2), 800);
    EXPECT_EQ(LockedStandard(), "6 7 ");
    levels.RecordResult(Standard(1), 5000);  // a second win opens nothing
    EXPECT_EQ(LockedStandard(), "6 7 ");
    // Level 7 has no successor, so its win only stores the score.
    levels.RecordResult(Standard(7), 10);    // the last level: nothing to open, no error
    EXPECT_EQ(LockedStandard(), "6 7 ");
    EXPECT_EQ(Standard(7).bestScore, 10);
}

TEST(CatalogueUnlock, AGapInTheNumberingStopsTheSearch) {
    LevelManager levels = LevelManager::Parse(
        R"(<L><Level Number="1"/><Level Number="2"/><Level Number="3"/><Level Number="5"/></L>)");
    // Winning 3 looks for level 4, finds none, and stops there; 5 stays locked.
    levels.RecordResult(levels.GetLevelProfile(3), 1);
    EXPECT_TRUE(levels.GetLevelProfile(5).locked);

    // A recorded result is a win and opens a level even at score 0; the best
    // score stays 0, so the next win counts as a first completion again.
    LevelManager again = LevelManager::Parse(
        R"(<L><Level Number="1"/><Level Number="2"/><Level Number="3"/><Level Number="4"/><Level Number="5"/></L>)");
    // Scoring 0 still opens 4. Because bestScore stays 0, the win at 10 counts as a first
    // completion and opens 5.
    again.RecordResult(again.GetLevelProfile(1), 0);
    EXPECT_FALSE(again.GetLevelProfile(4).locked);
    EXPECT_TRUE(again.GetLevelProfile(5).locked);
    again.RecordResult(again.GetLevelProfile(1), 10);
    EXPECT_FALSE(again.GetLevelProfile(5).locked);

    // The largest possible number has no successor to look for.
    LevelManager edge = LevelManager::Parse(R"(<L><Level Number="2147483647"/></L>)");
    LevelProfile& last = edge.Levels()[0];
    // Unlocked by hand, because a number above 3 starts locked. The successor, number + 1, would
    // overflow an int, so NextLevel returns nullptr.
    last.locked = false;
    edge.RecordResult(last, 1);
    EXPECT_EQ(last.bestScore, 1);
    EXPECT_EQ(edge.NextLevel(last), nullptr);
}

TEST_F(Catalogue, BestScoreOnlyRisesAndZenRecordsLostAttempts) {
    // bestScore keeps the maximum: 900 then 400 leaves 900, and 1200 replaces it.
    levels.RecordResult(Standard(2), 900);
    levels.RecordResult(Standard(2), 400);
    EXPECT_EQ(Standard(2).bestScore, 900);
    levels.RecordResult(Standard(2), 1200);
    EXPECT_EQ(Standard(2).bestScore, 1200);

    // The level end: a lost Standard level records nothing, a Zen level
    // records every attempt, and a Zen result never opens anything.
    EXPECT_FALSE(levels.RecordLevelEnd(Standard(3), 5000, false));
    EXPECT_EQ(Standard(3).bestScore, 0);
    // Only the earlier first win on 2 has opened a level, which was 4.
    EXPECT_EQ(LockedStandard(), "5 6 7 ");

    Zen(2).locked = true;  // as if closed by hand: Zen wins must not open it
    EXPECT_TRUE(levels.RecordLevelEnd(Zen(1), 300, false));
    EXPECT_EQ(Zen(1).bestScore, 300);
    // A lost Zen attempt still returns true but cannot lower the best of 300.
    EXPECT_TRUE(levels.RecordLevelEnd(Zen(1), 200, true));
    EXPECT_EQ(Zen(1).bestScore, 300);
    EXPECT_TRUE(Zen(2).locked);
    EXPECT_EQ(LockedStandard(), "5 6 7 ");

    // A won Standard 3 is its first completion, so it opens 5 and leaves "6 7 ".
    EXPECT_TRUE(levels.RecordLevelEnd(Standard(3), 700, true));
    EXPECT_EQ(Standard(3).bestScore, 700);
    EXPECT_EQ(LockedStandard(), "6 7 ");
}

TEST_F(Catalogue, NextLevelFollowsTheStandardSeries) {
    EXPECT_EQ(levels.NextLevel(Standard(3)), &Standard(4));
    EXPECT_EQ(levels.NextLevel(Standard(6)), &Standard(7));
    // NextLevel looks up Standard number + 1; there is no 8.
    EXPECT_EQ(levels.NextLevel(Standard(7)), nullptr);
    // Zen levels have no next one, even where a Standard number would follow.
    EXPECT_EQ(levels.NextLevel(Zen(1)), nullptr);
    EXPECT_EQ(std::as_const(levels).NextLevel(Zen(2)), nullptr);
}

TEST_F(Catalogue, ModeTotalsAndCompletion) {
    EXPECT_EQ(levels.ModeTotal(GameMode::Standard), 0);
    EXPECT_FALSE(levels.AllStandardLevelsCompleted());
    int score = 100;
    for (LevelProfile* level : levels.LevelsOf(GameMode::Standard)) {
        // Completion stays false until the seventh Standard result is recorded.
        EXPECT_FALSE(levels.AllStandardLevelsCompleted());
        levels.RecordResult(*level, score);
        score += 100;
    }
    EXPECT_TRUE(levels.AllStandardLevelsCompleted());
    // The seven results 100..700 add up to 2800.
    EXPECT_EQ(levels.ModeTotal(GameMode::Standard), 100 + 200 + 300 + 400 + 500 + 600 + 700);
    EXPECT_EQ(levels.ModeTotal(GameMode::Zen), 0);
    levels.RecordResult(Zen(2), 40);
    EXPECT_EQ(levels.ModeTotal(GameMode::Zen), 40);
    EXPECT_TRUE(levels.AllStandardLevelsCompleted());  // Zen scores play no part

    // Scores restored from a tampered save must not wrap the total around.
    Zen(1).bestScore = INT_MAX;
    EXPECT_EQ(levels.ModeTotal(GameMode::Zen), INT_MAX);
    Zen(1).bestScore = INT_MIN;
    Zen(2).bestScore = -1;
    EXPECT_EQ(levels.ModeTotal(GameMode::Zen), INT_MIN);
}

// The four inputs are an unclosed element, a repeated attribute, an empty text and plain words.
// Each must throw GluckBadResource naming LevelManager::Load and the given resource path, even
// though Parse was the call.
TEST(CatalogueFile, MalformedTextIsAnErrorNamingTheFile) {
    for (std::string_view text : {
             std::string_view(R"(<Levels><Level Number="1"></Levels>)"),
             std::string_view(R"(<Levels><Level Number="1" Number="2"/></Levels>)"),
             std::string_view(""),
             std::string_view("not xml at all"),
         }) {
        SCOPED_TRACE(text);
        try {
            LevelManager::Parse(text, "data/levels/levels.list");
            ADD_FAILURE() << "no exception";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.where(), "LevelManager::Load");
            EXPECT_EQ(e.resource(), "data/levels/levels.list");
            EXPECT_NE(e.description().find("malformed XML"), std::string::npos) << e.description();
        }
    }
    // An empty root is a valid, empty catalogue.
    EXPECT_EQ(LevelManager::Parse("<Levels/>").Count(), 0u);
}

TEST(CatalogueFile, MissingOrUnreadableAttributesTakeDefaultsAndAreLogged) {
    tarbell::test::LogCapture log;
    // Unreadable values fall back to defaults: a missing Number or "x7" gives 0, a missing
    // FileName or Type gives "", and "maybe" for Free gives false.
    LevelManager levels = LevelManager::Parse(R"(<Levels>
<Level/>
<Level Number="x7" FileName="b" Free="maybe"/>
<Zen Number="2" FileName="c"/>
<Level Number=" 12" FileName="d" Type="night" Free="True"/>
</Levels>)",
                                              "cat.list");
    // Nothing is dropped: positions are what saved games rely on.
    ASSERT_EQ(levels.Count(), 4u);
    const LevelProfile& bare = levels.Levels()[0];
    EXPECT_EQ(bare.number, 0);
    EXPECT_EQ(bare.mode, GameMode::Standard);
    EXPECT_EQ(bare.fileName, "");
    EXPECT_EQ(bare.type, "");
    EXPECT_FALSE(bare.free);
    EXPECT_FALSE(bare.locked);  // level 0 is below the first three
    EXPECT_EQ(levels.Levels()[1].number, 0);
    EXPECT_FALSE(levels.Levels()[1].free);
    EXPECT_FALSE(levels.Levels()[2].free);
    // " 12" with a leading blank reads as 12 and is not logged.
    EXPECT_EQ(levels.Levels()[3].number, 12);
    EXPECT_TRUE(levels.Levels()[3].free);
    // Free="True" does not unlock 12, because only Standard numbers up to 3 start open.
    EXPECT_TRUE(levels.Levels()[3].locked);

    const std::vector<std::string> lines = log.lines();
    // Reports whether any captured log line contains the given piece.
    auto logged = [&](std::string_view piece) {
        for (const std::string& line : lines)
            if (line.find(piece) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("cat.list: line 2: <Level> has no Number")) << log.text();
    EXPECT_TRUE(logged("cat.list: line 2: <Level> has no FileName")) << log.text();
    EXPECT_TRUE(logged("cat.list: line 3: <Level> Number \"x7\" is not a whole number")) << log.text();
    EXPECT_TRUE(logged("cat.list: line 3: <Level> Free \"maybe\" is not a boolean word")) << log.text();
    EXPECT_FALSE(logged("line 4")) << log.text();  // a missing Free or Type is no fault
    EXPECT_FALSE(logged("line 5")) << log.text();
}

TEST(CatalogueFile, LoadsThroughTheResourceManager) {
    tarbell::test::TempDir home;
    {
        // The scope points the data lookup at the test's app data with a temporary home. The
        // manager factory is installed again after each scope, before Load.
        tarbell::test::PathScope scope(tarbell::test::test_data() / "meta" / "app", home.path());
        kesto::resource::install_manager_factory(kesto::resource::default_manager);
        LevelManager levels = LevelManager::Load();
        ASSERT_EQ(levels.Count(), 3u);
        EXPECT_EQ(levels.GetLevelProfile(2).fileName, "second");
        EXPECT_TRUE(levels.GetLevelProfile(1, GameMode::Zen).IsZen());
    }
    tarbell::test::TempDir empty;
    tarbell::test::PathScope scope(empty.path(), home.path());
    kesto::resource::install_manager_factory(kesto::resource::default_manager);
    try {
        LevelManager::Load();
        ADD_FAILURE() << "no exception";
    } catch (const kesto::GluckBadResource& e) {
        EXPECT_EQ(e.resource(), "data/levels/levels.list");
        EXPECT_EQ(e.description(), "resource not found");
    }
    // Writing a truncated file into the empty data directory turns "not found" into a
    // malformed-XML error for the same path.
    empty.write("data/levels/levels.list", "<Levels><Level Number=\"1\"</Levels>");
    try {
        LevelManager::Load();
        ADD_FAILURE() << "no exception";
    } catch (const kesto::GluckBadResource& e) {
        EXPECT_EQ(e.resource(), "data/levels/levels.list");
        EXPECT_NE(e.description().find("malformed XML"), std::string::npos);
    }
}

TEST(GameModeNames, RoundTripAndCurrentMode) {
    for (GameMode mode : {GameMode::Standard, GameMode::Zen})
        EXPECT_EQ(GameModeFromName(GameModeName(mode)), mode);
    EXPECT_EQ(GameModeName(GameMode::Zen), "Zen");
    // The name match is case-sensitive, so "zen" is not recognised.
    EXPECT_EQ(GameModeFromName("zen"), std::nullopt);
    EXPECT_EQ(CurrentGameMode(), GameMode::Standard);
    SetCurrentGameMode(GameMode::Zen);
    EXPECT_EQ(CurrentGameMode(), GameMode::Zen);
    // Resets the global mode so later tests see the Standard default.
    SetCurrentGameMode(GameMode::Standard);
}

// The catalogue the game ships: both series numbered 1..N without gaps (a
// gap would stop unlocking), every level file present.
TEST(ShippedCatalogue, SeriesAreContiguousAndEveryFileExists) {
    const std::filesystem::path root = TARBELL_SOURCE_DIR;
    std::string text = tarbell::test::read_file(root / "data/levels/levels.list");
    LevelManager levels = LevelManager::Parse(text);
    for (GameMode mode : {GameMode::Standard, GameMode::Zen}) {
        SCOPED_TRACE(GameModeName(mode));
        std::vector<const LevelProfile*> series = std::as_const(levels).LevelsOf(mode);
        ASSERT_FALSE(series.empty());
        std::set<int> numbers;
        for (const LevelProfile* level : series)
            numbers.insert(level->number);
        // Equal sizes mean no number repeats. With distinct numbers, a minimum of 1 and a maximum
        // of N, the series is exactly 1..N.
        EXPECT_EQ(numbers.size(), series.size()) << "a number is used twice";
        EXPECT_EQ(*numbers.begin(), 1);
        EXPECT_EQ(*numbers.rbegin(), int(series.size()));
        for (const LevelProfile* level : series) {
            // Each entry must have <fileName>.xml under data/levels and a non-empty Type.
            EXPECT_TRUE(std::filesystem::exists(root / "data/levels" / (level->fileName + ".xml")))
                << level->fileName;
            EXPECT_FALSE(level->type.empty()) << level->fileName;
        }
    }
}
