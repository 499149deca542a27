// The store's packs and the leaderboards' rivals: the shipped files, bad
// files refused with the file and the element named, the grants on a
// profile and the ranking of the local players among the rivals.

#include "kesto/gluck.h"
#include "meta/player_profile.h"
#include "profile_fixture.h"
#include "store/leaderboard_table.h"
#include "store/store_manager.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tarbell::test {
namespace {

// Reads a file from the source tree, not from built data.
std::string Source(const std::string& relative) {
    return read_file(std::filesystem::path(TARBELL_SOURCE_DIR) / relative);
}

// Pack i has identifier p<i>, price Free and 100*i points, so pack 0 has 0 points; the extra text
// goes just before the closing tag.
std::string Packs(int count, const std::string& extra = "") {
    std::string xml = "<Store>";
    for (int i = 0; i < count; ++i)
        xml += "<Purchase Identifier=\"p" + std::to_string(i) + "\" Price=\"Free\" Points=\"" +
               std::to_string(100 * i) + "\" Text=\"Pack " + std::to_string(i) + "\"/>";
    return xml + extra + "</Store>";
}

// The message of the load failure, or "" when it loads.
template <class F> std::string Failure(F load) {
    // Only the load-failure type is caught; any other exception escapes and fails the test.
    try {
        load();
    } catch (const kesto::GluckBadResource& e) {
        return e.what();
    }
    return "";
}

TEST(StoreManagerTest, ShippedCatalogueHasTheRolesTheScreensNeed) {
    const StoreManager store = StoreManager::Parse(Source("data/store/store.xml"));
    ASSERT_GE(store.Count(), StoreManager::kMinPurchases);
    EXPECT_GE(store.At(StoreManager::kEndlessManaPack).points, PlayerProfile::kEndlessManaPoints);
    EXPECT_TRUE(store.At(StoreManager::kEndlessManaPack).zenUnlock);
    EXPECT_EQ(store.At(0).points, 0);
    for (int i = 0; i < store.Count(); ++i)
        EXPECT_FALSE(store.At(i).price.empty()) << i;
}

// Seven generated packs plus a, b and c make ten; the Other element is skipped, so a sits at index
// 7.
TEST(StoreManagerTest, ReadsEveryFieldAndOnlyTheWordTrueOpensZen) {
    const StoreManager store = StoreManager::Parse(
        Packs(7, "<Purchase Identifier=\"a\" Price=\"Gr\xC3\xA1tis\" Points=\"-5\" Text=\"x\\ny\" "
                 "ZenUnlock=\"true\"/>"
                 "<Purchase Identifier=\"b\" Points=\"1\" ZenUnlock=\"True\"/>"
                 "<Purchase Identifier=\"c\" Points=\"1\" ZenUnlock=\"1\"/><Other Points=\"x\"/>"));
    ASSERT_EQ(store.Count(), 10);
    const StorePurchase& a = store.At(7);
    EXPECT_EQ(a.identifier, "a");
    // The price's UTF-8 bytes in the XML are read into a wide string.
    EXPECT_EQ(a.price, kesto::WideString(u"Gr\u00e1tis"));
    EXPECT_EQ(a.points, -5);
    EXPECT_TRUE(a.zenUnlock);
    // The text keeps the backslash-n as written; only ExpandEscapes turns it into a newline.
    EXPECT_EQ(ExpandEscapes(a.text), kesto::WideString(u"x\ny"));
    // ZenUnlock is true only for the exact lowercase word, so "True" and "1" both leave it false.
    EXPECT_FALSE(store.At(8).zenUnlock);
    EXPECT_FALSE(store.At(9).zenUnlock);
    EXPECT_EQ(&store.FindPurchase("c"), &store.At(9));
    // An unknown identifier yields the first purchase, not an error.
    EXPECT_EQ(&store.FindPurchase("nothing"), &store.At(0));
    // Traced on a, \, t, b, \, \, n, \: the \t becomes a tab, the first of the two backslashes is
    // kept as it is, the second pairs with n into a newline, and the lone trailing backslash is
    // kept, giving a, tab, b, \, newline, \.
    EXPECT_EQ(ExpandEscapes(u"a\\tb\\\\n\\"), kesto::WideString(u"a\tb\\\n\\"));
}

// Each case passes "shop.xml" as the file name, and the message must contain both that name and
// the expected words.
TEST(StoreManagerTest, BadCataloguesAreRefusedNamingFileAndElement) {
    struct Case {
        std::string xml, expected;
    } cases[] = {
        {Packs(6), "at least 7"},
        {Packs(0), "found 0"},
        {Packs(7, "\n<Purchase Identifier=\"x\" Points=\"lots\"/>"), "line 2: Points \"lots\""},
        {Packs(7, "<Purchase Identifier=\"x\"/>"), "has no Points"},
        {Packs(7, "<Purchase Points=\"1\" Price=\"\xFF\"/>"), "malformed XML"},
        {"<Store><Purchase", "malformed XML"},
    };
    for (const Case& c : cases) {
        const std::string message = Failure([&] { StoreManager::Parse(c.xml, "shop.xml"); });
        EXPECT_NE(message.find("shop.xml"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

// Grants are additive: taking pack 3 twice doubles its points, and pack 3 does not open Zen.
TEST(StoreGrantTest, PacksGrantAtOnceAndTwiceMeansTwice) {
    const StoreManager store = StoreManager::Parse(Source("data/store/store.xml"));
    PlayerProfile profile("unused", LevelManager::Parse(kProfileCatalogue), nullptr);
    // Turning off save-on-destroy keeps the profile from writing anything when it goes out of
    // scope.
    profile.SetSaveOnDestroy(false);
    const std::string id = store.At(3).identifier;
    GrantPurchase(profile, store, id);
    EXPECT_EQ(profile.manaPoints, store.At(3).points);
    EXPECT_FALSE(profile.zenUnlocked);
    GrantPurchase(profile, store, id);
    EXPECT_EQ(profile.manaPoints, 2 * store.At(3).points);

    // The Zen pack opens the series and adds its points.
    const int before = profile.manaPoints;
    EXPECT_FALSE(profile.ZenAvailable(1000000));
    // In the shipped catalogue pack 4 is the Zen pack: it opens the series and also adds its
    // points.
    GrantPurchase(profile, store, store.At(4).identifier);
    EXPECT_TRUE(profile.ZenAvailable(1000000));
    EXPECT_EQ(profile.manaPoints, before + store.At(4).points);
}

// GrantZenUnlock opens Zen without adding points, while GrantEndlessMana both opens Zen and gives
// endless mana.
TEST(StoreGrantTest, ZenUnlockAndEndlessMana) {
    const StoreManager store = StoreManager::Parse(Source("data/store/store.xml"));
    PlayerProfile profile("unused", LevelManager::Parse(kProfileCatalogue), nullptr);
    profile.SetSaveOnDestroy(false);
    GrantZenUnlock(profile);
    EXPECT_TRUE(profile.zenUnlocked);
    EXPECT_EQ(profile.manaPoints, 0);

    PlayerProfile other("unused", LevelManager::Parse(kProfileCatalogue), nullptr);
    other.SetSaveOnDestroy(false);
    GrantEndlessMana(other, store);
    EXPECT_TRUE(other.zenUnlocked);
    EXPECT_TRUE(other.HasEndlessMana());
    // A wallet cannot wrap round however often the pack is taken.
    for (int i = 0; i < 30000; ++i)
        GrantEndlessMana(other, store);
    // The earlier test requires the endless pack to carry at least kEndlessManaPoints, so 30000
    // grants exceed the int32 range; the wallet stays pinned at the maximum instead of wrapping
    // negative.
    EXPECT_EQ(other.manaPoints, std::numeric_limits<std::int32_t>::max());
}

// --- leaderboards ------------------------------------------------------------

std::string Mode(const std::string& tag, std::vector<std::pair<std::string, int>> records) {
    // Builds one mode element with a Record per pair, in the given order.
    std::string xml = "<" + tag + ">";
    for (auto& [name, score] : records)
        xml += "<Record Name=\"" + name + "\" Score=\"" + std::to_string(score) + "\"/>";
    return xml + "</" + tag + ">";
}

// Six rivals with strictly falling scores, 60 down to 10.
const std::vector<std::pair<std::string, int>> kSix = {{"a", 60}, {"b", 50}, {"c", 40},
                                                       {"d", 30}, {"e", 20}, {"f", 10}};

TEST(LeaderboardTableTest, ShippedTableAndOrderOfTies) {
    const LeaderboardTable shipped =
        LeaderboardTable::Parse(Source("data/leaderboards/leaderboards.xml"));
    EXPECT_GE(shipped.Records(GameMode::Standard).size(), 6u);
    EXPECT_GE(shipped.Records(GameMode::Zen).size(), 6u);

    // The extra empty StandardMode after the filled one must not empty the table: Standard still
    // reports six records.
    const LeaderboardTable table = LeaderboardTable::Parse(
        "<L>" +
        Mode("ZenMode", {{"z1", 5}, {"z2", 9}, {"z3", 5}, {"z4", 1}, {"z5", 9}, {"z6", 0}}) +
        Mode("StandardMode", kSix) + "<StandardMode/></L>");
    const std::vector<LeaderboardRecord> zen = table.Records(GameMode::Zen);
    // Records come out by falling score, and ties keep their file order, so z2 precedes z5 and z1
    // precedes z3.
    const std::vector<LeaderboardRecord> expected = {{"z2", 9}, {"z5", 9}, {"z1", 5},
                                                     {"z3", 5}, {"z4", 1}, {"z6", 0}};
    EXPECT_EQ(zen, expected);
    EXPECT_EQ(table.Records(GameMode::Standard).size(), 6u);
}

TEST(LeaderboardTableTest, BadTablesAreRefusedNamingFileAndElement) {
    const std::string zen = Mode("ZenMode", kSix);
    struct Case {
        std::string xml, expected;
    } cases[] = {
        {"<L>" + zen + "</L>", "<L> has no <StandardMode>"},
        {"<L>" + Mode("StandardMode", kSix) + "</L>", "has no <ZenMode>"},
        {"<L>" + zen + Mode("StandardMode", {{"a", 1}, {"b", 2}}) + "</L>",
         "<StandardMode> on line 1 needs at least 6"},
        {"<L>" + zen + "<StandardMode>\n\n<Record Name=\"q\" Score=\"many\"/></StandardMode></L>",
         "<Record> on line 3: Score \"many\""},
        {"<L>" + zen + "<StandardMode><Record Name=\"q\"/></StandardMode></L>", "has no Score"},
        {"<L>", "malformed XML"},
    };
    for (const Case& c : cases) {
        const std::string message = Failure([&] { LeaderboardTable::Parse(c.xml, "boards.xml"); });
        EXPECT_NE(message.find("boards.xml"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

// Seven rivals, the last being g with 5, so Rank is shown capping its result at six rows.
TEST(LeaderboardRankTest, PlayersRankAmongRivals) {
    std::vector<LeaderboardRecord> rivals;
    for (auto& [name, score] : kSix)
        rivals.push_back({name, score});
    rivals.push_back({"g", 5});
    using Rows = std::vector<LeaderboardRecord>;
    struct Case {
        const char* what;
        Rows players, expected;
    } cases[] = {
        {"no players: the first six rivals", {}, {rivals.begin(), rivals.begin() + 6}},
        {"a tie goes after the rival; equal players keep their order",
         {{"P", 40}, {"Q", 40}},
         {{"a", 60}, {"b", 50}, {"c", 40}, {"P", 40}, {"Q", 40}, {"d", 30}}},
        {"a total beating nobody is not shown", {{"P", 0}}, {rivals.begin(), rivals.begin() + 6}},
        {"only six rows",
         {{"P", 99}, {"Q", 98}, {"R", 97}, {"S", 96}, {"T", 95}, {"U", 94}, {"V", 93}},
         {{"P", 99}, {"Q", 98}, {"R", 97}, {"S", 96}, {"T", 95}, {"U", 94}}},
        {"last row",
         {{"P", 11}},
         {{"a", 60}, {"b", 50}, {"c", 40}, {"d", 30}, {"e", 20}, {"P", 11}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rank(rivals, c.players), c.expected) << c.what;
}

// The folder starts with "Player" at index 0 and no scores. Totals per mode add up best scores:
// Ann has 20 + 25 = 45 in Standard, Bo has 35 in Standard and 70 in Zen, and Player's zero total
// is not shown.
TEST(LeaderboardRankTest, LocalProfilesByTheirModeTotals) {
    ProfileFolder folder;
    auto profiles = folder.Open(); // "Player" first, with nothing scored
    profiles->Create("Ann");
    profiles->Create("Bo");
    profiles->At(1).Levels().GetLevelProfile(1).bestScore = 20;
    profiles->At(1).Levels().GetLevelProfile(2).bestScore = 25;
    profiles->At(2).Levels().GetLevelProfile(1).bestScore = 35;
    profiles->At(2).Levels().GetLevelProfile(1, GameMode::Zen).bestScore = 70;
    profiles->Select(1);
    const LeaderboardTable table = LeaderboardTable::Parse("<L>" + Mode("StandardMode", kSix) +
                                                           Mode("ZenMode", kSix) + "</L>");

    const std::vector<LeaderboardRecord> standard = {{"a", 60}, {"b", 50},  {"Ann", 45},
                                                     {"c", 40}, {"Bo", 35}, {"d", 30}};
    EXPECT_EQ(Rank(table, *profiles, GameMode::Standard), standard);
    const std::vector<LeaderboardRecord> zen = {{"Bo", 70}, {"a", 60}, {"b", 50},
                                                {"c", 40},  {"d", 30}, {"e", 20}};
    EXPECT_EQ(Rank(table, *profiles, GameMode::Zen), zen);
    // Ranking must not change which profile is selected.
    EXPECT_EQ(profiles->CurrentIndex(), 1);
}

} // namespace
} // namespace tarbell::test
