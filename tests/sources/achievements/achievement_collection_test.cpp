// The achievement collection: the achievements file (entries, filters and
// its errors), the level filters at the start of a level, the popup stack
// and the cheat words.

#include "achievements/achievement_collection.h"
#include "achievements/achievement_rules.h"
#include "achievements/cheat_words.h"
#include "kesto/gluck.h"
#include "kesto/text.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tarbell;

namespace {

// Builds one achievement element with Index 3, title "T", description "D", texture "icon" and an
// empty Frame. The extra text is spliced between the description and the texture, so callers can
// add LevelType, LevelMode or ExcludeLevel children to it.
std::string Entry(std::string_view name, std::string_view extra = "") {
    return "<Achievement Name=\"" + std::string(name) +
           "\" Index=\"3\"><Title Value=\"T\"/><Description>D</Description>" + std::string(extra) +
           "<Texture Src=\"icon\" Frame=\"\"/></Achievement>";
}

// Parse is always given a whole document, so each entry list is wrapped in a Root element.
std::string Doc(const std::string& entries) {
    return "<Root>" + entries + "</Root>";
}

TEST(AchievementFile, ReadsEntriesByNameWithTheirFilters) {
    // The document mixes an unrelated Other element, two entries both named Nerd, and a
    // hand-written Caviar entry with a UTF-8 title and an XML comment inside its description. The
    // expectations below pin what each rule ends up with.
    auto rules = AchievementCollection::Parse(Doc(
        "<Other/>" +
        Entry("Nerd", "<LevelType Value=\"Night\"/><LevelMode Value=\"Zen\"/>"
                      "<ExcludeLevel FileName=\"level07\"/><ExcludeLevel FileName=\"level09\"/>") +
        Entry("Nerd", "<LevelType Value=\"Day\"/>") +
        "<Achievement Name=\"Caviar\" Index=\"12\"><Title Value=\"Fish \xc3\xa9ggs\"/>"
        "<Description>Six <!-- or more --></Description><Texture Src=\"caviar\" Frame=\"f1\"/>"
        "</Achievement>"));
    // The count stays at 32 although the file holds only a few entries. The collection owns its
    // rules and the file only fills in their fields, so the Other element and the duplicate Nerd
    // add nothing.
    ASSERT_EQ(rules->Count(), 32);
    EXPECT_EQ(rules->At(0).name, "MonsterFinger");
    EXPECT_EQ(rules->At(31).name, "ComeThroughUnscathed");
    // Nerd's excluded levels are the two listed in the first Nerd entry, kept in file order.
    const AchievementBase& nerd = *rules->Find("Nerd");
    EXPECT_EQ(nerd.index, 3);
    // Filters are stored as integers rather than names. Zebra further down shows -1 for a rule
    // whose entry set none.
    EXPECT_EQ(nerd.levelTypeFilter, 1);
    EXPECT_EQ(nerd.levelModeFilter, 1);
    EXPECT_EQ(nerd.excludedLevels, (std::vector<std::string>{"level07", "level09"}));
    const AchievementBase& caviar = *rules->Find("Caviar");
    EXPECT_EQ(caviar.index, 12);
    // The title is a UTF-16 string, so the two UTF-8 bytes in the attribute arrive as the single
    // code unit u00e9.
    EXPECT_EQ(caviar.title, u"Fish \u00e9ggs");
    EXPECT_EQ(caviar.texture, "caviar");
    EXPECT_EQ(caviar.frame, "f1");
    // A rule without an entry keeps its initial values.
    const AchievementBase& zebra = *rules->Find("Zebra");
    EXPECT_TRUE(zebra.title.empty());
    EXPECT_EQ(zebra.levelTypeFilter, -1);
}

// Each bad filter value throws a Gluck raised in LoadAchievement whose description quotes the raw
// value and names the rule. Matching is case-sensitive, so "night" fails where "Night" passes. An
// empty Value, or an ExcludeLevel with no FileName at all, is reported as the empty string.
TEST(AchievementFile, BadValuesNameTheValueAndTheRule) {
    struct Case {
        std::string entry;
        std::string message;
    } cases[] = {
        {Entry("Zebra", "<LevelType Value=\"Dusk\"/>"),
         "Unknown level type \"Dusk\" in achievement Zebra"},
        {Entry("Zebra", "<LevelType Value=\"night\"/>"),
         "Unknown level type \"night\" in achievement Zebra"},
        {Entry("Rainbow", "<LevelMode Value=\"\"/>"),
         "Unknown level mode \"\" in achievement Rainbow"},
        {Entry("5050", "<ExcludeLevel/>"), "Unknown level name \"\" in achievement 5050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            AchievementCollection::Parse(Doc(c.entry));
            // Reached only if Parse returned without throwing for a value that should be rejected.
            ADD_FAILURE() << "no error";
        } catch (const kesto::Gluck& e) {
            EXPECT_EQ(e.where(), "AchievementCollection::LoadAchievement");
            EXPECT_EQ(e.description(), c.message);
        }
    }
    // An entry with no Title or Texture is also rejected, though only the base Gluck type is
    // checked here. XML that does not parse raises the more specific GluckBadResource.
    EXPECT_THROW(AchievementCollection::Parse(
                     Doc("<Achievement Name=\"Zebra\"><Description/></Achievement>")),
                 kesto::Gluck);
    EXPECT_THROW(AchievementCollection::Parse("<Root><unclosed></Root>"), kesto::GluckBadResource);
}

// Reads the data file from the source tree and checks that every one of the 32 rules has a title,
// a description longer than ten characters, a lower-case texture name and an empty frame.
TEST(AchievementFile, TheShippedFileGivesEveryRuleATitleTextAndPicture) {
    const std::string xml = tarbell::test::read_file(std::filesystem::path(TARBELL_SOURCE_DIR) /
                                                     "data/achievements/achievements.xml");
    auto rules = AchievementCollection::Parse(xml);
    std::set<int> indices;
    std::set<std::string> pictures;
    for (int i = 0; i < rules->Count(); ++i) {
        const AchievementBase& rule = rules->At(i);
        SCOPED_TRACE(rule.name);
        EXPECT_FALSE(rule.title.empty());
        EXPECT_GT(rule.description.size(), 10u);
        EXPECT_FALSE(rule.texture.empty());
        EXPECT_TRUE(rule.frame.empty());
        EXPECT_EQ(kesto::ascii_lower(rule.texture), rule.texture);
        indices.insert(rule.index);
        pictures.insert(rule.texture);
    }
    // Set sizes equal to the rule count prove that no two rules share an index or a picture.
    EXPECT_EQ(indices.size(), 32u);
    EXPECT_EQ(pictures.size(), 32u);
}

// Three rules, each gated by one filter: Caviar only in Zen mode, MonsterMafia only on Night
// backgrounds, and Titanic on any level but level02.
class Filters : public ::testing::Test {
protected:
    // Clears the static sound hook that another test may have left pointing at a dead lambda.
    Filters() { AchievementCollection::SetSoundHook(nullptr); }
    std::unique_ptr<AchievementCollection> rules =
        AchievementCollection::Parse(Doc(Entry("Caviar", "<LevelMode Value=\"Zen\"/>") +
                                         Entry("MonsterMafia", "<LevelType Value=\"Night\"/>") +
                                         Entry("Titanic", "<ExcludeLevel FileName=\"level02\"/>")));
    AchievementLevel level;

    // One pass that would satisfy all three rules if their filters let them. A group of 8 is
    // selected, and Caviar needs six. A group of 4 is removed, and MonsterMafia needs three. The
    // removal holds one ice shape of colour 1, which is enough for Titanic.
    void Play() {
        rules->StartLevel(level);
        rules->GroupSelected(8);
        rules->GroupRemoved(4);
        AchievementReport report;
        report.current.removed = {{0, 1, true}};
        rules->Removal(level, report);
    }
    // Names come back in collection order (At indices), so expected lists follow that order, not
    // the order of unlocking.
    std::vector<std::string> Unlocked() {
        std::vector<std::string> names;
        for (int i = 0; i < rules->Count(); ++i)
            if (rules->At(i).unlocked)
                names.push_back(rules->At(i).name);
        return names;
    }
};

// The first pass runs with the default mode and background on level02, so each rule is filtered
// out. The second pass meets all three filters and unlocks all three rules.
TEST_F(Filters, RulesSleepOutsideTheirSeriesBackgroundAndLevels) {
    level.fileName = "level02";
    Play();
    EXPECT_TRUE(Unlocked().empty());
    level.mode = GameMode::Zen;
    level.background = LevelBackground::Night;
    level.fileName = "level03";
    Play();
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{"MonsterMafia", "Caviar", "Titanic"}));
}

// Even with every filter met, disableAchievements keeps all rules locked. That includes events fed
// straight in: a swallowed monster, thirty one-second Updates (well past the 20 s the Charmed rule
// needs), and EndLevel.
TEST_F(Filters, ALevelThatDisablesAchievementsUnlocksNothingEvenDirectly) {
    level.mode = GameMode::Zen;
    level.background = LevelBackground::Night;
    level.disableAchievements = true;
    Play();
    rules->FishSwallowed(true);
    for (int i = 0; i < 30; ++i)
        rules->Update(level, 1.0f);
    rules->EndLevel(level);
    EXPECT_TRUE(Unlocked().empty());
}

// The hook bumps the shared counter itself, so the recorded numbers show how the counter is
// shared. An unlock with no parent calls no hook. Two unlocks under one parent see 1 and 2.
// Setting a parent again, even the same node, hands out a fresh counter from 0.
TEST(AchievementPopups, StackWhileALevelShowsThemAndNotInMenus) {
    AchievementCollection::SetSoundHook(nullptr);
    std::vector<std::pair<std::string, int>> shown;
    AchievementCollection::SetPopupHook(
        [&](kesto::lib3d::node::Node&, const AchievementBase& rule, std::shared_ptr<int> stack) {
            ++*stack;
            shown.emplace_back(rule.name, *stack);
        });
    auto rules = AchievementCollection::Bare();
    rules->Find("Zebra")->Unlock(); // no parent: silent
    EXPECT_TRUE(shown.empty());
    // The hook here only forwards the node reference and never reads it, so any non-null address
    // serves as a parent.
    auto* parent = reinterpret_cast<kesto::lib3d::node::Node*>(&shown); // never touched
    rules->SetPopupParent(parent);
    rules->Find("Nerd")->Unlock();
    rules->Find("Caviar")->Unlock();
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"Nerd", 1}, {"Caviar", 2}}));
    rules->SetPopupParent(parent); // a new level starts a fresh count
    rules->Find("Titanic")->Unlock();
    EXPECT_EQ(shown.back(), (std::pair<std::string, int>{"Titanic", 1}));
    // The parent and the static hook are cleared so later tests never call this lambda, whose
    // captured vector dies with the test.
    rules->SetPopupParent(nullptr);
    AchievementCollection::SetPopupHook(nullptr);
}

// Matching ignores case. A wrong letter resets progress, and that letter is not retried as a new
// start. In "wwexlorta" the second w fails against e, so nothing matches. "xwexlorta" still
// matches because x fails at the start and w then begins afresh. Two whole words in a row count
// twice.
TEST(CheatWords, MatchLetterByLetterAndStartOverOnAMistake) {
    struct Case {
        const char* typed;
        int matches;
    } cases[] = {
        {"wexlorta", 1},  {"WexLORTA", 1},         {"wwexlorta", 0}, {"wexlortwexlorta", 0},
        {"wexxlorta", 0}, {"wexlortawexlorta", 2}, {"wexlort", 0},   {"xwexlorta", 1},
    };
    CheatWordService& cheats = CheatWordService::Instance();
    int matches = 0;
    // The id lets the callback be removed at the end, so the singleton keeps no lambda holding
    // this test's local.
    const int id = cheats.Word(CheatWordService::kManaWord).AddCallback([&] { ++matches; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        matches = 0;
        // Typing "." before each case breaks any partial match left over from the previous one.
        cheats.Type("."); // start clean
        cheats.Type(c.typed);
        EXPECT_EQ(matches, c.matches);
    }
    cheats.Word(CheatWordService::kManaWord).RemoveCallback(id);
    EXPECT_EQ(cheats.Words()[0]->Text(), "wexlorta");
    EXPECT_EQ(cheats.Words()[1]->Text(), "plodgevak");
}

// Words()[2] is the cheat for the first rule; the same prefix followed by MonsterMafia, in mixed
// case, unlocks that rule. Only current is affected, because other has cheat words turned off, and
// the sound plays once.
TEST(CheatWords, KeyboardCharactersUnlockTheCurrentProfilesRule) {
    CheatWordService& cheats = CheatWordService::Instance();
    int sounds = 0;
    AchievementCollection::SetSoundHook([&] { ++sounds; });
    auto current = AchievementCollection::Bare();
    auto other = AchievementCollection::Bare();
    other->SetCheatWordsEnabled(false);
    EXPECT_EQ(cheats.Words()[2]->Text(), "zorpumonsterfinger");
    for (char c : std::string("zorpuMonsterMafia")) {
        // Each keyboard character arrives as one UTF-16 unit. The mouse "x" sent after every
        // letter would break the match at once if it were heard.
        kesto::input::InputEvent event{.device = "Keyboard", .kind = kesto::input::kCharacter};
        event.text = std::u16string(1, static_cast<char16_t>(c));
        cheats.OnEvent(event);
        kesto::input::InputEvent mouse{.device = "Mouse", .kind = kesto::input::kCharacter};
        mouse.text = u"x"; // other devices are not heard
        cheats.OnEvent(mouse);
    }
    EXPECT_TRUE(current->Find("MonsterMafia")->unlocked);
    EXPECT_FALSE(other->Find("MonsterMafia")->unlocked);
    EXPECT_EQ(sounds, 1);
    // After current is destroyed its words no longer reach it, and other stays disabled, so typing
    // the word again makes no sound.
    current.reset(); // its words no longer call it
    cheats.Type("zorpumonstermafia");
    EXPECT_EQ(sounds, 1);
    AchievementCollection::SetSoundHook(nullptr);
}

} // namespace
