// The trophy room, the credits, the tell-your-friends page and the
// congratulations, driven through their controls on the game's own screen
// documents (pictures and fonts taken out).

#include "achievements/achievement_base.h"
#include "achievements/achievement_collection.h"
#include "framework_fixture.h"
#include "screen_documents.h"
#include "game/animation/animation_player.h"
#include "kesto/lib3d/scene/text.h"
#include "screens/achievements_screen.h"
#include "screens/credits_screen.h"
#include "screens/game_complete_screen.h"
#include "screens/like_screen.h"
#include "screens/menu_host.h"

#include <filesystem>
#include <regex>

namespace tarbell::test {
namespace {

using kesto::lib3d::node::Node;
using screens::AchievementsScreen;
using screens::CreditsScreen;
using screens::GameCompleteScreen;
using screens::LikeScreen;

// Runs the real screen backends on the game's own screen documents. The scenes go through Headless
// before they are stored in the in-memory file set.
class ExtraScreensTest : public FrameworkTest {
protected:
    ExtraScreensTest()
        : achievements(AchievementCollection::Parse(Source("data/achievements/achievements.xml"))) {
        // The trophy room reads its achievements through this static hook, which the destructor
        // resets to null.
        AchievementsScreen::UseCollection(achievements.get());
        files.Add("data/gamecomplete/trophy.anim", Source("data/gamecomplete/trophy.anim"));
        for (const char* name : {"achievements", "credits", "like", "gamecomplete"}) {
            files.Add(std::string("data/screens/") + name + ".scene",
                      Headless(Source(std::string("data/screens/") + name + ".scene")));
            files.Add(std::string("data/screens/") + name + ".screen",
                      Source(std::string("data/screens/") + name + ".screen"));
        }
    }
    ~ExtraScreensTest() override {
        // The root is released first, so the screens are torn down while the animation player and
        // the collection are still in place.
        root.reset();
        game::AnimationPlayer::Instance().Clear();
        AchievementsScreen::UseCollection(nullptr);
    }

    // Builds a flow whose Menu entry has an exit to each of the four screens. Every screen has
    // both Menu and Exit exits back to Menu, so ButtonBack and the fullscreen button both end at
    // Menu.
    void StartAt(const std::string& first) {
        std::string flow = "<Flow Start=\"Menu\"><Entry Name=\"Menu\"><Screen><Resource "
                           "Path=\"data/menu.screen\"/></Screen>";
        for (const char* entry : {"Achievements", "Credits", "Like", "GameComplete"})
            flow += std::string("<Exit Name=\"") + entry + "\" Entry=\"" + entry + "\"/>";
        flow += "</Entry>";
        for (auto [entry, file] :
             {std::pair{"Achievements", "achievements"}, std::pair{"Credits", "credits"},
              std::pair{"Like", "like"}, std::pair{"GameComplete", "gamecomplete"}})
            flow += std::string("<Entry Name=\"") + entry +
                    "\"><Screen><Resource Path=\"data/screens/" + file +
                    ".screen\"/></Screen><Exit Name=\"Menu\" Entry=\"Menu\"/><Exit "
                    "Name=\"Exit\" Entry=\"Menu\"/></Entry>";
        flow += "</Flow>";
        files.Add("data/test.flow", flow);
        // The menu is a plain Journal document, registered below under that name.
        files.Add("data/menu.screen", ScreenDocument("Journal"));
        files.Add("data/strings.xml", Source("data/strings.xml"));
        files.Add("data/test.game",
                  "<Game><Window Width=\"1024\" Height=\"768\"/>"
                  "<ScreenFlow><Resource Path=\"data/test.flow\"/></ScreenFlow>"
                  "<Strings><Resource Path=\"data/strings.xml\"/></Strings></Game>");
        RegisterJournal(definition, "Journal");
        auto& factory = definition.GetBackendFactory();
        // Backend names map to the real screen classes, so each .screen document gets its class.
        factory.RegisterBackendCreator("AchievementsScreen",
                                       [] { return std::make_unique<AchievementsScreen>(); });
        factory.RegisterBackendCreator("CreditsScreen",
                                       [] { return std::make_unique<CreditsScreen>(); });
        factory.RegisterBackendCreator("LikeScreen", [] { return std::make_unique<LikeScreen>(); });
        factory.RegisterBackendCreator("GameCompleteScreen",
                                       [] { return std::make_unique<GameCompleteScreen>(); });
        // The game document sets a 1024 × 768 window and points at the flow and the strings.
        definition.Load("data/test.game");
        root = definition.CreateRoot(&host);
        // One frame shows the Menu. The push then goes to the screen under test, and two more
        // frames let it appear.
        Frame();
        Manager().ExitPush(first);
        Frame();
        Frame();
    }

    // Returns an empty name when the manager has no current entry.
    std::string Entry() const {
        auto* entry = Manager().GetCurrentEntry();
        return entry ? entry->GetName() : "";
    }
    // Records a test failure when the current backend is not of the asked type.
    template <class Screen> Screen& Backend() const {
        auto* screen = dynamic_cast<Screen*>(Current()->GetBackend());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // Taps a control at the centre of its rectangle, sending press, release and click in that
    // order. A rectangle with left 100, width 50, bottom 20 and height 10 is tapped at (125, 25).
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
    }
    Node& NodeNamed(const char* name) const {
        auto* node = Current()->GetRootNode().find_node(kesto::Atom(name), true);
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }
    // Returns a marker for nodes that are not text, so the comparison fails with readable output.
    std::u16string TextOf(Node& node) const {
        auto* text = dynamic_cast<kesto::lib3d::node::Text*>(&node);
        return text ? text->get_text() : u"(not a text)";
    }
    // Forty frames of 0.05 s give the page scroll two seconds to finish.
    void Settle() {
        for (int i = 0; i < 40; ++i)
            Frame(0.05);
    }

    TestHost host;
    std::unique_ptr<AchievementCollection> achievements;
};

// --- the trophy room ------------------------------------------------------------

TEST_F(ExtraScreensTest, TrophiesMakeFourPagesOfEightInDisplayOrder) {
    // Unlocks one achievement before the screen is built, so the built tiles can show it.
    achievements->At(3).unlocked = true;
    StartAt("Achievements");
    auto& screen = Backend<AchievementsScreen>();
    // 32 tiles over 4 pages is 8 per page. The "Achievement" template node is removed once the
    // tiles are made from it.
    ASSERT_EQ(screen.GetTiles().size(), 32u);
    EXPECT_EQ(screen.GetPageCount(), 4);
    ASSERT_EQ(screen.GetDots().size(), 4u);
    EXPECT_EQ(Current()->FindControl(kesto::Atom("Achievement")), nullptr);
    EXPECT_EQ(Current()->GetRootNode().find_node(kesto::Atom("Achievement"), true), nullptr)
        << "the template is gone";

    // Tiles follow the display index: columns of four, two columns a page,
    // the next page one scroll page (860) further on.
    std::vector<const AchievementBase*> shown;
    // The stable sort puts the achievements in display-index order and keeps the collection order
    // for equal indices.
    for (int i = 0; i < achievements->Count(); ++i)
        shown.push_back(&achievements->At(i));
    std::stable_sort(shown.begin(), shown.end(),
                     [](auto* a, auto* b) { return a->index < b->index; });
    const auto tile = [&](int k) -> Node& { return *screen.GetTiles()[std::size_t(k)]; };
    EXPECT_EQ(tile(0).get_name().str(), "Achievement_" + shown[0]->name);
    EXPECT_EQ(TextOf(*tile(9).find_node(kesto::Atom("Title"), false)), shown[9]->title);
    EXPECT_EQ(TextOf(*tile(9).find_node(kesto::Atom("Description"), false)), shown[9]->description);
    // Tile 4 starts the second column, 420 to the right. Rows step 122 down, and tile 8 starts
    // page 2 at the same height, 860 along.
    EXPECT_NEAR(tile(4).get_position().x - tile(0).get_position().x, 420, 0.01);
    EXPECT_NEAR(tile(1).get_position().y - tile(0).get_position().y, -122, 0.01);
    EXPECT_NEAR(tile(8).get_position().x - tile(0).get_position().x, 860, 0.01);
    EXPECT_NEAR(tile(8).get_position().y, tile(0).get_position().y, 0.01);
    EXPECT_TRUE(tile(7).is_visible());
    EXPECT_FALSE(tile(8).is_visible()) << "page 2 is out of view";

    // Dots 36 apart around the middle, the arrows 100 beyond the outer ones.
    EXPECT_NEAR(screen.GetDots()[0]->get_position().x, -54, 0.01);
    // The four dots sit at -54, -18, 18 and 54. The arrows sit at ±154, which is 100 beyond the
    // outer dots.
    EXPECT_NEAR(screen.GetDots()[3]->get_position().x, 54, 0.01);
    EXPECT_NEAR(NodeNamed("ButtonLeft").get_position().x, -154, 0.01);
    EXPECT_NEAR(NodeNamed("ButtonRight").get_position().x, 154, 0.01);
}

TEST_F(ExtraScreensTest, BadgesAreLitOnlyForWonAchievements) {
    AchievementBase* won = nullptr;
    for (int i = 0; i < achievements->Count(); ++i)
        if (achievements->At(i).index == 5)
            won = &achievements->At(i);
    ASSERT_NE(won, nullptr);
    won->unlocked = true;
    StartAt("Achievements");
    // Tiles follow display order, so the tile for index 5 is the only lit one and uses the
    // achievement's own texture.
    const auto& pictures = Backend<AchievementsScreen>().GetTilePictures();
    ASSERT_EQ(pictures.size(), 32u);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        const bool off = pictures[k].ends_with("_off");
        EXPECT_EQ(off, k != 5) << pictures[k];
    }
    EXPECT_EQ(pictures[5], "data/achievements/screen/" + won->texture);
}

TEST_F(ExtraScreensTest, ArrowsAndDotsTurnThePagesButNotPastTheEnds) {
    StartAt("Achievements");
    auto& screen = Backend<AchievementsScreen>();
    // The page stops at 0 and at the last page, 3. Dot_3 jumps straight to page 3.
    Press("ButtonLeft");
    EXPECT_EQ(screen.GetPage(), 0) << "no page before the first";
    Press("ButtonRight");
    EXPECT_EQ(screen.GetPage(), 1);
    // Waits for the scroll to finish before reading where the active dot has moved.
    Settle();
    const kesto::Vector3f dot = screen.GetDots()[1]->get_position();
    EXPECT_NEAR(NodeNamed("DotActive").get_position().x, dot.x, 0.01)
        << "the active dot moved to page 2";
    Press("Dot_3");
    EXPECT_EQ(screen.GetPage(), 3);
    Press("ButtonRight");
    EXPECT_EQ(screen.GetPage(), 3) << "no page after the last";
    Settle();
    // Tile 24 (3 × 8) is the first tile of the last page.
    EXPECT_TRUE(screen.GetTiles()[24]->is_visible());
    EXPECT_FALSE(screen.GetTiles()[0]->is_visible());

    // Back is expected to play exactly one click through the host.
    const int clicks = host.clicks;
    Press("ButtonBack");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
    EXPECT_EQ(host.clicks, clicks + 1);
}

TEST_F(ExtraScreensTest, ABrokenTrophyRoomNamesTheDocumentAndTheNode) {
    std::string scene = Headless(Source("data/screens/achievements.scene"));
    // Removes the self-closing DotActive node from the scene. The error still names the .screen
    // document that loads it.
    scene = std::regex_replace(scene, std::regex(R"(<Node Name="DotActive"[^>]*/>)"), "");
    files.Add("data/screens/achievements.scene", scene);
    const Thrown thrown = Catch([&] { StartAt("Achievements"); });
    EXPECT_EQ(thrown.type, "GluckBadResource");
    EXPECT_EQ(thrown.description, "Unable to find node DotActive");
    EXPECT_EQ(thrown.resource, "data/screens/achievements.screen");
}

TEST_F(ExtraScreensTest, ATrophyRoomWithoutItsArrowNamesTheDocumentAndTheControl) {
    std::string screen = Source("data/screens/achievements.screen");
    // The non-greedy [\s\S]*? removes only the ButtonRight element, up to its nearest </Button>.
    screen = std::regex_replace(screen,
                                std::regex(R"(<Button Name="ButtonRight"[\s\S]*?</Button>)"), "");
    files.Add("data/screens/achievements.screen", screen);
    const Thrown thrown = Catch([&] { StartAt("Achievements"); });
    EXPECT_EQ(thrown.where, "MenuScreen::GetButton");
    EXPECT_EQ(thrown.description, "Unable to find key ButtonRight");
    EXPECT_EQ(thrown.resource, "data/screens/achievements.screen");
}

// --- the credits --------------------------------------------------------------

TEST_F(ExtraScreensTest, CreditsRollFromTheEndOfTheTextBackToTheTop) {
    // The roll starts at the end of the text, pauses about one second, never increases, and stops
    // at 0.
    StartAt("Credits");
    auto& screen = Backend<CreditsScreen>();
    const float start = screen.GetRollStart();
    EXPECT_GT(start, 500) << "the text is taller than its window";
    EXPECT_FLOAT_EQ(screen.GetRoll(), start);
    EXPECT_TRUE(screen.IsRolling());
    Node& first = NodeNamed("Line1");
    EXPECT_TRUE(first.is_visible()) << "the first line is in the window at the start";

    for (int i = 0; i < 10; ++i)
        Frame(0.1); // the pause
    EXPECT_NEAR(screen.GetRoll(), start, 1.0);
    float last = screen.GetRoll();
    for (int i = 0; i < 30; ++i) {
        Frame(0.1);
        EXPECT_LE(screen.GetRoll(), last) << "the text only ever rolls one way";
        last = screen.GetRoll();
    }
    EXPECT_LT(last, start - 20);
    // Ends the loop once the roll stops, with a limit of 60 simulated seconds.
    for (int i = 0; i < 600 && screen.IsRolling(); ++i)
        Frame(0.1);
    EXPECT_FALSE(screen.IsRolling());
    EXPECT_NEAR(screen.GetRoll(), 0, 0.01);
    EXPECT_FALSE(first.is_visible()) << "the first line has left the window";
}

TEST_F(ExtraScreensTest, AMousePressStopsTheRollAndBackLeaves) {
    StartAt("Credits");
    auto& screen = Backend<CreditsScreen>();
    for (int i = 0; i < 30; ++i)
        Frame(0.1);
    const float held = screen.GetRoll();
    MoveMouse(512, 380);
    // Qualified because the fixture's Press(const char*) hides the base Press(). The mouse press
    // near the window's centre is expected to stop the roll.
    FrameworkTest::Press();
    Frame();
    Release();
    Frame();
    EXPECT_FALSE(screen.IsRolling());
    for (int i = 0; i < 20; ++i)
        Frame(0.1);
    EXPECT_NEAR(screen.GetRoll(), held, 1.0) << "the roll stays where it stopped";
    Press("ButtonBack");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
}

// --- tell your friends and the congratulations ---------------------------------

TEST_F(ExtraScreensTest, LikeButtonsOnlyThankAndBackPops) {
    // The Twitter and Rate buttons only play a click and show Thanks; neither leaves the page.
    StartAt("Like");
    EXPECT_FALSE(NodeNamed("Thanks").is_visible());
    const int clicks = host.clicks;
    Press("ButtonTwitter");
    Press("ButtonRate");
    Frame();
    EXPECT_EQ(Entry(), "Like") << "nothing leaves the page";
    EXPECT_EQ(host.clicks, clicks + 2);
    EXPECT_TRUE(NodeNamed("Thanks").is_visible());
    Press("ButtonBack");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
}

TEST_F(ExtraScreensTest, CongratulationsShowOnTheSecondFrameAndLeaveSilently) {
    files.Add("data/screens/gamecomplete.scene",
              Headless(Source("data/screens/gamecomplete.scene")));
    StartAt("GameComplete");
    auto& screen = Backend<GameCompleteScreen>();
    Node& anim_root = NodeNamed("AnimRoot");
    EXPECT_TRUE(anim_root.is_visible());
    EXPECT_GT(screen.GetTime(), 0);
    // Reads the trophy's height so that its bobbing can be measured after one second of frames.
    const float trophy = NodeNamed("Trophy").get_position().y;
    for (int i = 0; i < 10; ++i)
        Frame(0.1);
    EXPECT_GT(NodeNamed("Trophy").get_position().y, trophy) << "the trophy bobs";
    const int clicks = host.clicks;
    // The fullscreen button leaves for the Menu without playing a click.
    Press("FullscreenButton");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
    EXPECT_EQ(host.clicks, clicks) << "no click sound";
}

} // namespace
} // namespace tarbell::test
