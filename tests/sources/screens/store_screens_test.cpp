// The store, the Zen store and the best scores on the game's own screen
// documents (pictures and fonts taken out), with the saved players in a
// scratch folder and the shipped catalogues.

#include "achievements/achievement_collection.h"
#include "framework_fixture.h"
#include "screen_documents.h"
#include "game/animation/animation_player.h"
#include "game/controls/control.h"
#include "kesto/lib3d/scene/text.h"
#include "meta/profile_manager.h"
#include "profile_fixture.h"
#include "screens/leaderboards_screen.h"
#include "screens/store_screens.h"
#include "store/leaderboard_table.h"
#include "store/store_manager.h"

#include <filesystem>
#include <regex>

namespace tarbell::test {
namespace {

// Fixture for the store, Zen store and best-score screens. Players are saved in a scratch folder,
// and the shipped store catalogue and leaderboard table are installed as the singletons these
// screens read.
class StoreScreensTest : public FrameworkTest {
protected:
    StoreScreensTest() {
        // Configured before any screen exists, so Player() resolves to profiles in this test's
        // folder.
        ProfileManager::Configure(folder.dir.str(), TestContent());
        // Both catalogues are parsed from the shipped documents, so the tests compare screens
        // against the real packs and rivals.
        StoreManager::Install(
            std::make_unique<StoreManager>(StoreManager::Parse(Source("data/store/store.xml"))));
        LeaderboardTable::Install(std::make_unique<LeaderboardTable>(
            LeaderboardTable::Parse(Source("data/leaderboards/leaderboards.xml"))));
        // Scenes pass through Headless; screen documents are taken unchanged. A test may replace a
        // scene with files.Add before Open.
        for (const char* name : {"store", "zenstore", "leaderboards"}) {
            const std::string base = std::string("data/screens/") + name;
            files.Add(base + ".scene", Headless(Source(base + ".scene")));
            files.Add(base + ".screen", Source(base + ".screen"));
        }
    }
    // Screens go first, then the profile manager and both catalogue singletons are emptied, so the
    // next test starts unconfigured.
    ~StoreScreensTest() override {
        root.reset();
        game::AnimationPlayer::Instance().Clear();
        ProfileManager::Instance(false);
        ProfileManager::Configure("", {});
        StoreManager::Install(nullptr);
        LeaderboardTable::Install(nullptr);
    }

    PlayerProfile& Player() { return ProfileManager::Instance()->Current(); }
    const StoreManager& Store() { return StoreManager::Instance(); }

    // A journal menu under the screen of that entry, reached by ExitPush.
    void Open(const std::string& entry) {
        // Menu is a Journal screen whose exits push each screen under test. The Store's Like exit
        // leads to another Journal screen, and Leaderboards returns through #Pop.
        files.Add(
            "data/test.flow",
            "<Flow Start=\"Menu\">"
            "<Entry Name=\"Menu\"><Screen><Resource Path=\"data/other.screen\"/></Screen>"
            "<Exit Name=\"Store\" Entry=\"Store\"/><Exit Name=\"ZenStore\" "
            "Entry=\"ZenStore\"/><Exit Name=\"Leaderboards\" Entry=\"Leaderboards\"/></Entry>"
            "<Entry Name=\"Store\"><Screen><Resource "
            "Path=\"data/screens/store.screen\"/></Screen>"
            "<Exit Name=\"Like\" Entry=\"Like\"/></Entry>"
            "<Entry Name=\"ZenStore\"><Screen><Resource "
            "Path=\"data/screens/zenstore.screen\"/></Screen></Entry>"
            "<Entry Name=\"Leaderboards\"><Screen><Resource "
            "Path=\"data/screens/leaderboards.screen\"/></Screen>"
            "<Exit Name=\"Menu\" Entry=\"#Pop\"/></Entry>"
            "<Entry Name=\"Like\"><Screen><Resource Path=\"data/other.screen\"/></Screen></Entry>"
            "</Flow>");
        files.Add("data/other.screen", ScreenDocument("Journal"));
        files.Add("data/strings.xml", Source("data/strings.xml"));
        files.Add("data/test.game",
                  "<Game><Window Width=\"1024\" Height=\"768\"/>"
                  "<ScreenFlow><Resource Path=\"data/test.flow\"/></ScreenFlow>"
                  "<Strings><Resource Path=\"data/strings.xml\"/></Strings></Game>");
        RegisterJournal(definition, "Journal");
        definition.GetBackendFactory().RegisterBackendCreator(
            "StoreScreen", [] { return std::make_unique<screens::StoreScreen>(); });
        definition.GetBackendFactory().RegisterBackendCreator(
            "ZenStoreScreen", [] { return std::make_unique<screens::ZenStoreScreen>(); });
        definition.GetBackendFactory().RegisterBackendCreator(
            "LeaderboardsScreen", [] { return std::make_unique<screens::LeaderboardsScreen>(); });
        definition.Load("data/test.game");
        root = definition.CreateRoot(&application);
        Frame();
        // ExitPush leaves Menu beneath the pushed screen, and the tests expect Back to land there.
        Manager().ExitPush(entry);
        Frame();
        Frame();
        ASSERT_EQ(Entry(), entry);
    }

    std::string Entry() const {
        auto* entry = Manager().GetCurrentEntry();
        return entry ? entry->GetName() : "";
    }
    // The same centre-of-rectangle click as in the menu tests, followed by one frame so a
    // purchase's effects are in place before the next check.
    void Press(const char* name) {
        game::controls::Control* control = Current()->FindControl(kesto::Atom(name));
        ASSERT_NE(control, nullptr) << name;
        auto* shape =
            dynamic_cast<game::controls::RectangleHitShape*>(control->GetImpl().GetHitShape());
        ASSERT_NE(shape, nullptr) << name;
        const kesto::Rectf r = shape->GetRect();
        const game::controls::Point centre{r.left + r.width / 2, r.bottom + r.height / 2};
        control->GetImpl().OnPress(centre);
        control->GetImpl().OnRelease(centre);
        control->GetImpl().OnClick(centre);
        Frame();
    }
    kesto::lib3d::node::Node* Find(const std::string& name,
                                   kesto::lib3d::node::Node* in = nullptr) {
        // Searches recursively from `in`, or from the current screen's root when `in` is null. A
        // card that cannot be found therefore widens TextIn's search to the whole screen.
        return (in ? in : &Current()->GetRootNode())->find_node(kesto::Atom(name), true);
    }
    // Returns the text of `name` inside `card`, or a marker when the node is absent or not a text
    // node.
    std::u16string TextIn(const std::string& card, const std::string& name) {
        kesto::lib3d::node::Node* node = Find(name, Find(card));
        auto* text = dynamic_cast<kesto::lib3d::node::Text*>(node);
        return text ? text->get_text() : u"(none)";
    }

    ProfileFolder folder;
};

TEST_F(StoreScreensTest, CardsShowTheirPacksAndGrantThemAtOnce) {
    Open("Store");
    // Cards Button1 to Button6 show the catalogue packs at indices 0 to 5, with each pack text
    // passed through ExpandEscapes.
    for (int b = 1; b <= 6; ++b) {
        const std::string card = "Button" + std::to_string(b);
        EXPECT_EQ(TextIn(card, "PriceText"), std::u16string(Store().At(b - 1).price)) << card;
        EXPECT_EQ(TextIn(card, "PurchaseText"),
                  std::u16string(ExpandEscapes(Store().At(b - 1).text)))
            << card;
    }
    // After expansion, Button2's text must contain a real newline.
    EXPECT_NE(TextIn("Button2", "PurchaseText").find(u'\n'), std::u16string::npos);

    // Button4 grants pack 3's points on every press; purchases add to the wallet rather than set
    // it.
    Press("Button4");
    EXPECT_EQ(Player().manaPoints, Store().At(3).points);
    Press("Button4");
    EXPECT_EQ(Player().manaPoints, 2 * Store().At(3).points) << "twice is twice";
    EXPECT_FALSE(Player().zenUnlocked);
    EXPECT_NE(TextIn("Store", "StatusText").find(u"mana"), std::u16string::npos);

    // Button5 is the Zen pack.
    Press("Button5");
    EXPECT_TRUE(Player().ZenAvailable()) << "the Zen pack opens the series";

    // Restoring with nothing to restore leaves the wallet unchanged and says so in the status
    // text.
    const int wallet = Player().manaPoints;
    Press("ButtonRestore");
    EXPECT_EQ(Player().manaPoints, wallet);
    EXPECT_NE(TextIn("Store", "StatusText").find(u"Nothing to restore"), std::u16string::npos);

    Press("Button6");
    EXPECT_TRUE(Player().HasEndlessMana());

    // Button1 leaves through the Like exit instead of buying; popping returns to the store.
    Press("Button1");
    Frame();
    EXPECT_EQ(Entry(), "Like") << "the first card says hello";
    Manager().Exit("#Pop");
    Frame();
    Frame();
    ASSERT_EQ(Entry(), "Store");
    Press("ButtonBack");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
}

TEST_F(StoreScreensTest, ZenStoreOpensZenAndGivesEndlessMana) {
    Open("ZenStore");
    EXPECT_EQ(TextIn("ButtonZenUnlock", "PriceText"),
              std::u16string(Store().At(StoreManager::kZenUnlockPack).price));
    EXPECT_EQ(TextIn("ButtonEndlessMana", "PurchaseText"),
              std::u16string(ExpandEscapes(Store().At(StoreManager::kEndlessManaPack).text)));
    // Opening Zen leaves the wallet at 0. Endless mana then sets it to kEndlessManaPoints.
    Press("ButtonZenUnlock");
    EXPECT_TRUE(Player().ZenAvailable());
    EXPECT_EQ(Player().manaPoints, 0) << "opening Zen gives no points";
    Press("ButtonEndlessMana");
    EXPECT_EQ(Player().manaPoints, PlayerProfile::kEndlessManaPoints);
    EXPECT_TRUE(Player().HasEndlessMana());
    Press("ButtonBack");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
}

TEST_F(StoreScreensTest, BestScoresRankThePlayersAmongTheRivals) {
    ProfileManager& profiles = *ProfileManager::Instance();
    // Ann takes index 1 beside the default player at index 0.
    profiles.Create("Ann");
    // Ann's total ties with the third rival: she comes after him.
    const int third = LeaderboardTable::Instance().Records(GameMode::Standard)[2].score;
    profiles.At(1).Levels().GetLevelProfile(1).bestScore = third;
    // Player 0 is made current again; the check near the end shows the screen leaves that
    // selection alone.
    profiles.Select(0);
    Open("Leaderboards");
    EXPECT_EQ(Find("Score"), nullptr) << "the template is gone";
    // Row names join column m and rank k: Score03 is the fourth row of column 0, the Standard
    // column, and column 1 holds the Zen rows.
    auto row = [&](int m, int k) { return Find("Score" + std::to_string(m) + std::to_string(k)); };
    auto text = [&](int m, int k, const char* name) {
        auto* t = dynamic_cast<kesto::lib3d::node::Text*>(Find(name, row(m, k)));
        return t ? std::u16string(t->get_text()) : u"(none)";
    };
    // The Zen column must reach at least rank index 5.
    ASSERT_NE(row(1, 5), nullptr);
    EXPECT_EQ(text(0, 0, "Name"), u"1. Marisol");
    EXPECT_EQ(text(0, 3, "Name"), u"4. Ann");
    EXPECT_EQ(text(0, 3, "Value"), kesto::to_wide(std::to_string(third)));
    EXPECT_TRUE(Find("Highlight", row(0, 3))->is_visible());
    EXPECT_FALSE(Find("Highlight", row(0, 2))->is_visible());
    EXPECT_EQ(text(1, 0, "Name"), u"1. Hollis") << "nobody has a Zen total";
    // Rows step down by the offset's y, the Zen column over by its x.
    const kesto::Vector3f offset = Find("ScoreOffset")->get_position();
    EXPECT_FLOAT_EQ(row(0, 0)->get_position().y - row(0, 1)->get_position().y, offset.y);
    EXPECT_FLOAT_EQ(row(1, 2)->get_position().x - row(0, 2)->get_position().x, offset.x);
    EXPECT_EQ(profiles.CurrentIndex(), 0);
    Press("ButtonBack");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
}

TEST_F(StoreScreensTest, ACardWithoutItsWidthIsRefusedNamingTheDocument) {
    std::string scene = Source("data/screens/store.scene");
    // Finds the first MaxWidth node after Button3's name, so only that card loses it, and erases
    // the node through the end of its self-closing tag.
    const std::size_t at = scene.find("<Node Name=\"MaxWidth\"", scene.find("Name=\"Button3\""));
    scene.erase(at, scene.find("/>", at) + 2 - at);
    files.Add("data/screens/store.scene", Headless(scene));
    // The missing node is reported against the screen document, even though it was cut from the
    // scene.
    const Thrown thrown = Catch([&] { Open("Store"); });
    EXPECT_EQ(thrown.type, "GluckBadResource");
    EXPECT_EQ(thrown.description, "Unable to find node MaxWidth in Button3");
    EXPECT_EQ(thrown.resource, "data/screens/store.screen");
}

} // namespace
} // namespace tarbell::test
