// The main menu and the level map, driven through their controls and the
// keyboard on the game's own screen documents.

#include "achievements/cheat_words.h"
#include "framework_fixture.h"
#include "screen_documents.h"
#include "game/animation/animation_player.h"
#include "gameplay/balance.h"
#include "kesto/lib3d/scene/text.h"
#include "profile_fixture.h"
#include "screens/level_select_screen.h"
#include "screens/main_menu_screen.h"
#include "screens/menu_host.h"
#include "screens/menu_profiles.h"

#include <filesystem>
#include <regex>

namespace tarbell::test {
namespace {

using screens::LevelSelectScreen;
using screens::MainMenuScreen;
using screens::MemoryProfiles;
using Window = MainMenuScreen::Window;

// Builds a level catalogue with `standard` Level entries and then `zen` Zen entries, each numbered
// from 1. Each file name is its series prefix plus the number. Standard levels alternate by
// parity, so Catalogue(3, 1) gives level1 day, level2 night, level3 day and zen1 water. A count of
// zero leaves that series out.
std::string Catalogue(int standard, int zen) {
    std::string xml = "<Levels>";
    for (int i = 1; i <= standard; ++i)
        xml += "<Level Number=\"" + std::to_string(i) + "\" FileName=\"level" + std::to_string(i) +
               "\" Type=\"" + (i % 2 ? "day" : "night") + "\"/>";
    // Zen numbering starts again at 1, independent of the standard series, and every Zen entry
    // gets the same water type.
    for (int i = 1; i <= zen; ++i)
        xml += "<Zen Number=\"" + std::to_string(i) + "\" FileName=\"zen" + std::to_string(i) +
               "\" Type=\"water\"/>";
    return xml + "</Levels>";
}

// Fixture for the menu and map tests: an in-memory player set over a 30-level, 5-Zen catalogue,
// installed as the menus' profile source before any screen is built.
class MenuTest : public FrameworkTest {
protected:
    // The profile source is installed before anything else here, so every screen created later
    // reads this fixture's players.
    MenuTest() : profiles(LevelManager::Parse(Catalogue(30, 5))) {
        screens::MenuProfiles::Install(&profiles);
        SetCurrentGameMode(GameMode::Standard);
        // Remembered pages and the selected level are static and outlive a test, so they are
        // cleared here; each test then starts on page 0 with no level chosen.
        LevelSelectScreen::ForgetPages();
        LevelSelectScreen::SetSelectedLevel(nullptr);
        // Only the scene documents pass through Headless; screen documents are registered exactly
        // as read, and a test can replace either entry with files.Add before StartMenus.
        for (const char* name : {"mainmenu", "levelselect"}) {
            files.Add(std::string("data/screens/") + name + ".scene",
                      Headless(Source(std::string("data/screens/") + name + ".scene")));
            files.Add(std::string("data/screens/") + name + ".screen",
                      Source(std::string("data/screens/") + name + ".screen"));
        }
    }
    // Teardown mirrors setup: the screen tree first, then queued animations, then the profile
    // source, so no global keeps a pointer into this fixture's members.
    ~MenuTest() override {
        root.reset();
        game::AnimationPlayer::Instance().Clear();
        screens::MenuProfiles::Install(nullptr);
    }

    // The menu and the map with journal screens behind every other exit.
    void StartMenus(const std::string& first = "MainMenu") {
        // The flow begins at `first`. Every menu exit not under test leads to the Journal entry
        // Other, and the map's Game exit leads to a Journal entry Game, so a test can tell where a
        // press went from the entry name alone. The map's Menu exit returns to MainMenu, which the
        // page-memory test uses.
        files.Add(
            "data/test.flow",
            "<Flow Start=\"" + first +
                "\">"
                "<Entry Name=\"MainMenu\"><Screen><Resource "
                "Path=\"data/screens/mainmenu.screen\"/></Screen>"
                "<Exit Name=\"Game\" Entry=\"LevelSelect\"/><Exit Name=\"Store\" Entry=\"Other\"/>"
                "<Exit Name=\"Like\" Entry=\"Other\"/><Exit Name=\"Credits\" Entry=\"Other\"/>"
                "<Exit Name=\"Achievements\" Entry=\"Other\"/><Exit Name=\"Leaderboards\" "
                "Entry=\"Other\"/></Entry>"
                "<Entry Name=\"LevelSelect\"><Screen><Resource "
                "Path=\"data/screens/levelselect.screen\"/></Screen>"
                "<Exit Name=\"Game\" Entry=\"Game\"/><Exit Name=\"Menu\" Entry=\"MainMenu\"/><Exit "
                "Name=\"Store\" Entry=\"Other\"/></Entry>"
                "<Entry Name=\"Game\"><Screen><Resource Path=\"data/game.screen\"/></Screen>"
                "<Exit Name=\"Menu\" Entry=\"LevelSelect\"/></Entry>"
                "<Entry Name=\"Other\"><Screen><Resource "
                "Path=\"data/other.screen\"/></Screen></Entry>"
                "</Flow>");
        // Game and Other share one Journal document; only their entry names tell them apart.
        files.Add("data/game.screen", ScreenDocument("Journal"));
        files.Add("data/other.screen", ScreenDocument("Journal"));
        files.Add("data/strings.xml", Source("data/strings.xml"));
        // The game document joins a 1024x768 window, the flow and the shipped strings; this is the
        // file that definition.Load reads.
        files.Add("data/test.game",
                  "<Game><Window Width=\"1024\" Height=\"768\"/>"
                  "<ScreenFlow><Resource Path=\"data/test.flow\"/></ScreenFlow>"
                  "<Strings><Resource Path=\"data/strings.xml\"/></Strings></Game>");
        // Registered before the game is loaded and the root created, so each screen document can
        // name its backend type.
        RegisterJournal(definition, "Journal");
        definition.GetBackendFactory().RegisterBackendCreator(
            "MainMenuScreen", [] { return std::make_unique<MainMenuScreen>(); });
        definition.GetBackendFactory().RegisterBackendCreator(
            "LevelSelectScreen", [] { return std::make_unique<LevelSelectScreen>(); });
        definition.Load("data/test.game");
        root = definition.CreateRoot(&host);
        // Two frames run before control returns, so the start screen is in place when a test's
        // first check runs.
        Frame();
        Frame();
    }

    // Returns an empty name when no entry is current, so a comparison fails rather than
    // dereferencing null.
    std::string Entry() const {
        auto* entry = Manager().GetCurrentEntry();
        return entry ? entry->GetName() : "";
    }
    MainMenuScreen& Menu() const {
        // The cast fails with a recorded expectation whenever another screen's backend is current.
        auto* menu = dynamic_cast<MainMenuScreen*>(Current()->GetBackend());
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    LevelSelectScreen& Map() const {
        auto* map = dynamic_cast<LevelSelectScreen*>(Current()->GetBackend());
        EXPECT_NE(map, nullptr);
        return *map;
    }
    // A click on a control as the pointer routing gives it (nothing while
    // the control is disabled).
    void Press(const char* name) {
        game::controls::Control* control = Current()->FindControl(kesto::Atom(name));
        ASSERT_NE(control, nullptr) << name;
        auto* shape =
            dynamic_cast<game::controls::RectangleHitShape*>(control->GetImpl().GetHitShape());
        ASSERT_NE(shape, nullptr) << name;
        // Centre of the rectangle hit shape: left plus half the width, bottom plus half the
        // height. A rectangle at left 100, bottom 40, size 200 by 60 is pressed at (200, 70).
        const kesto::Rectf r = shape->GetRect();
        const game::controls::Point centre{r.left + r.width / 2, r.bottom + r.height / 2};
        // Press, release and click go to the control's implementation in that order. Unlike the
        // store tests' Press, no frame runs afterwards, so checks that need an exit to finish call
        // Frame themselves.
        control->GetImpl().OnPress(centre);
        control->GetImpl().OnRelease(centre);
        control->GetImpl().OnClick(centre);
    }
    bool Enabled(const char* name) const {
        // Reads only the control's enabled flag, which the menu's window rule switches; visibility
        // is checked separately through Visible.
        return Current()->FindControl(kesto::Atom(name))->IsEnabled();
    }
    kesto::lib3d::node::Node& Node(const char* name) const {
        // The search is recursive over the whole scene of the current screen, so nested nodes are
        // found by name alone.
        auto* node = Current()->GetRootNode().find_node(kesto::Atom(name), true);
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }
    bool Visible(const char* name) const { return Node(name).is_visible(); }
    std::u16string TextOf(kesto::lib3d::node::Node& node) const {
        auto* text = dynamic_cast<kesto::lib3d::node::Text*>(&node);
        // Non-text nodes yield a marker string, so a wrong node type shows up in the failure
        // message.
        return text ? text->get_text() : u"(not a text)";
    }
    // One key-press event, named by the key's control name, followed by a frame so the screen
    // handles it before the next check.
    void Key(const char* name) {
        kesto::input::InputEvent event{
            .device = "Keyboard", .kind = kesto::input::kPressed, .control = name};
        input.manager().Post(event);
        Frame();
    }
    void Type(const std::u16string& text) {
        // All characters are queued as separate character events before the single frame that
        // handles them.
        for (char16_t c : text) {
            kesto::input::InputEvent event{.device = "Keyboard",
                                           .kind = kesto::input::kCharacter,
                                           .text = std::u16string(1, c)};
            input.manager().Post(event);
        }
        Frame();
    }

    // Records what the screens ask of the application: clicks, volumes, window mode, cursor choice
    // and close requests.
    TestHost host;
    // As the tests use it, a fresh set holds a single player named Player; the constructor
    // installs this member's address.
    MemoryProfiles profiles;
};

TEST_F(MenuTest, NameRulesWhileTyping) {
    // Ann joins the default Player, so the cases have two names already taken.
    profiles.Create("Ann");
    // Each case types `typed`, presses BackSpace `backspaces` times, and expects the kept name,
    // the OK control's visibility and the warning's visibility. The cases show the rules:
    // punctuation and spaces are dropped, the length stops at 8, and a taken name hides OK and
    // shows the warning. Deleting back to a taken name brings the warning back, and an empty name
    // shows neither.
    struct Case {
        std::u16string typed;
        int backspaces;
        std::string name;
        bool ok, warning;
    } cases[] = {
        {u"Bob", 0, "Bob", true, false},
        {u"Anna-9 x!", 0, "Anna9x", true, false},
        {u"ABCDEFGHIJ", 0, "ABCDEFGH", true, false},
        {u"Ann", 0, "Ann", false, true},
        {u"ann", 0, "ann", true, false}, // names differ by case
        {u"Annb", 1, "Ann", false, true},
        {u"x", 2, "", false, false},
        {u"\u00e9t\u00e9", 0, "t", true, false}, // letters beyond ASCII are not taken
        {u"Player", 0, "Player", false, true},
    };
    StartMenus();
    // The select window must be open before the create button can be pressed.
    Press("profileButton");
    for (const Case& c : cases) {
        // Failures are labelled with the typed text, narrowed to char one unit at a time.
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        // Each case reopens the create window and cancels it at the end, so every case starts from
        // an empty name.
        Press("createProfileButton");
        ASSERT_EQ(Menu().GetActiveWindow(), Window::ProfileCreate);
        Type(c.typed);
        for (int i = 0; i < c.backspaces; ++i)
            Key("BackSpace");
        EXPECT_EQ(Menu().GetTypedName(), c.name);
        EXPECT_EQ(Visible("CreateProfileOk"), c.ok);
        EXPECT_EQ(Visible("NameWarning"), c.warning);
        // The on-screen name is compared widened byte by byte, which matches because every kept
        // name here is ASCII.
        EXPECT_EQ(TextOf(Node("NameInput")), std::u16string(c.name.begin(), c.name.end()));
        Press("createProfileCancel");
        EXPECT_EQ(Menu().GetActiveWindow(), Window::ProfileSelect);
    }
    EXPECT_EQ(profiles.Count(), 2) << "cancel creates nothing";
}

TEST_F(MenuTest, EnterCreatesOnlyAnUnusedNameAndAHiddenOkDoesNothing) {
    StartMenus();
    Press("profileButton");
    Press("createProfileButton");
    Type(u"Player");
    // Player is the default's name, so Enter is refused. OK is hidden for a taken name, and the
    // press on it checks that a click reaching a hidden control creates nothing either.
    Key("Enter");
    Press("createProfileOk"); // hidden, where a click may still land
    EXPECT_EQ(profiles.Count(), 1);
    EXPECT_EQ(Menu().GetActiveWindow(), Window::ProfileCreate);
    // One BackSpace leaves Playe, which is unused. Enter then adds it, makes it current, clears
    // the typed name and closes the create window.
    Key("BackSpace");
    Key("Enter");
    EXPECT_EQ(profiles.Count(), 2);
    EXPECT_EQ(profiles.Name(profiles.CurrentIndex()), "Playe");
    EXPECT_EQ(Menu().GetActiveWindow(), Window::ProfileSelect);
    EXPECT_EQ(Menu().GetTypedName(), "");
    EXPECT_FALSE(Visible("CreateWindow"));
    // Typing outside the create window changes nothing.
    Type(u"abc");
    EXPECT_EQ(Menu().GetTypedName(), "");
}

TEST_F(MenuTest, WindowRuleEnablesOnlyTheActiveWindowsButtons) {
    StartMenus();
    // On the main window only its own buttons are enabled; the profile rows and the sound window's
    // OK exist in the document but stay disabled.
    EXPECT_TRUE(Enabled("playButton"));
    EXPECT_FALSE(Enabled("profile0"));
    EXPECT_FALSE(Enabled("soundOptionsOk"));
    Press("profileButton");
    EXPECT_TRUE(Visible("SelectWindow"));
    // With the select window open, the main buttons are disabled, so the playButton press below
    // leaves the flow at MainMenu.
    EXPECT_FALSE(Enabled("playButton"));
    EXPECT_TRUE(Enabled("profile0"));
    EXPECT_FALSE(Enabled("deleteProfileButton")) << "one player cannot be deleted";
    Press("playButton");
    EXPECT_EQ(Entry(), "MainMenu");
    Press("profileSelectClose");
    EXPECT_FALSE(Visible("SelectWindow"));
    EXPECT_TRUE(Enabled("playButton"));

    // Esc closes the window on top, one at a time.
    Press("profileButton");
    Press("createProfileButton");
    // The first Esc closes only the create window and returns to the select window beneath it.
    Key("Esc");
    EXPECT_EQ(Menu().GetActiveWindow(), Window::ProfileSelect);
    EXPECT_FALSE(Visible("CreateWindow"));
    Key("Esc");
    EXPECT_EQ(Menu().GetActiveWindow(), Window::Main);
    EXPECT_FALSE(Visible("SelectWindow"));
    // With no window open, Esc on the main window leaves the flow where it is.
    Key("Esc");
    EXPECT_EQ(Entry(), "MainMenu");
}

TEST_F(MenuTest, FivePlayersDisableNewAndOnePlayerCannotBeDeleted) {
    // Four more players plus the default make five, the count at which New is disabled and Delete
    // is enabled.
    for (const char* name : {"B", "C", "D", "E"})
        profiles.Create(name);
    StartMenus();
    Press("profileButton");
    EXPECT_FALSE(Enabled("createProfileButton"));
    EXPECT_TRUE(Enabled("deleteProfileButton"));
    // Rows Profile0 to Profile4 follow creation order: row 0 is built as P plus layer for the
    // default Player, and rows 1 to 4 take B, C, D and E from index i-1 of "BCDE".
    for (int i = 0; i < 5; ++i) {
        auto& row =
            *Node(("Profile" + std::to_string(i)).c_str()).find_node(kesto::Atom("Name"), true);
        EXPECT_EQ(TextOf(row), std::u16string(1, i ? u"BCDE"[i - 1] : u'P') + (i ? u"" : u"layer"));
    }
    // Each deletion goes through the yes/no dialog; four confirmations leave one player.
    for (int i = 0; i < 4; ++i) {
        Press("deleteProfileButton");
        ASSERT_TRUE(Visible("YesNoDialog"));
        Press("dialogYes");
    }
    EXPECT_EQ(profiles.Count(), 1);
    EXPECT_FALSE(Enabled("deleteProfileButton"));
    // With one player left, the disabled delete button opens no dialog, and the select window
    // stays active.
    Press("deleteProfileButton");
    EXPECT_FALSE(Visible("YesNoDialog"));
    EXPECT_EQ(Menu().GetActiveWindow(), Window::ProfileSelect);
}

TEST_F(MenuTest, ZenStaysShutUntilThePriceIsReached) {
    StartMenus();
    // The unlock message is showing while Zen is shut. The click count taken next lets the test
    // show that the press never reaches the host.
    EXPECT_TRUE(Visible("UnlockMessage"));
    const int clicks = host.clicks;
    Press("zenButton");
    // A frame lets any exit the press might have started take effect before the entry is checked.
    Frame();
    EXPECT_EQ(Entry(), "MainMenu");
    EXPECT_EQ(host.clicks, clicks) << "a shut Zen button makes no sound";
    EXPECT_EQ(CurrentGameMode(), GameMode::Standard);

    // A Standard total at the price opens it the next time the menu shows.
    profiles.Now().levels.Levels()[0].bestScore = Balance::Instance().zenPrice;
    Menu().OnUncovered();
    EXPECT_FALSE(Visible("UnlockMessage"));
    Press("zenButton");
    // One press sets the global mode to Zen and takes the Game exit, which this flow maps to
    // LevelSelect.
    EXPECT_EQ(CurrentGameMode(), GameMode::Zen);
    EXPECT_EQ(Entry(), "LevelSelect");
}

TEST_F(MenuTest, VolumesApplyAtOnceAndCancelRestoresThem) {
    // Set before the menu is built, so the value applied to the host can only come from the
    // player's profile.
    profiles.Now().music_volume = 0.8f;
    StartMenus();
    EXPECT_FLOAT_EQ(host.music_volume, 0.8f)
        << "the player's volume is applied when the menu shows";
    Press("soundButton");
    EXPECT_EQ(Menu().GetActiveWindow(), Window::Sound);
    // The sliders are driven through their value listeners without pointer events, so only the
    // menu's handling of a new value is under test.
    auto& music = *Current()->FindControl(kesto::Atom("musicSlider"))->As<game::controls::Slider>();
    auto& sound = *Current()->FindControl(kesto::Atom("soundSlider"))->As<game::controls::Slider>();
    // New values reach the host and the profile at once, without OK.
    music.OnValueListeners()(0.25);
    sound.OnValueListeners()(0.5);
    EXPECT_FLOAT_EQ(host.music_volume, 0.25f);
    EXPECT_FLOAT_EQ(profiles.MusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(host.sound_volume, 0.5f);
    // Twenty frames of 0.02 give the music head 0.4 seconds to slide to its new place.
    for (int i = 0; i < 20; ++i)
        Frame(0.02);
    // The head slid a quarter of the way from its start to its end marker.
    const float start = -70, end = 210;
    // With start -70 and end 210, a value of 0.25 places the head at -70 + 280 * 0.25 = 0, within
    // half a unit.
    EXPECT_NEAR(Node("MusicHead").get_position().x, start + (end - start) * 0.25f, 0.5f);
    // Cancel puts back the values held when the window opened: music 0.8 from the profile and
    // sound 1.0, a fresh profile's value, in both host and profile.
    Press("soundOptionsCancel");
    EXPECT_FLOAT_EQ(host.music_volume, 0.8f);
    EXPECT_FLOAT_EQ(host.sound_volume, 1.0f);
    EXPECT_FLOAT_EQ(profiles.MusicVolume(), 0.8f);
    EXPECT_EQ(Menu().GetActiveWindow(), Window::Main);
}

TEST_F(MenuTest, WindowModeAndPointerFollowTheToggles) {
    StartMenus();
    // A fresh profile holds fullscreen as its window mode.
    EXPECT_TRUE(host.fullscreen) << "the player's saved window mode is applied";
    // Each toggle changes the host at once and writes the new value into the current profile.
    Press("fullscreenButton");
    EXPECT_FALSE(host.fullscreen);
    EXPECT_FALSE(profiles.Fullscreen());
    Press("cursorTypeButton");
    EXPECT_TRUE(host.system_cursor);
    EXPECT_TRUE(profiles.CursorOption());
    // The close button's only effect checked here is a single close request counted on the host.
    Press("closeButton");
    EXPECT_EQ(host.close_requests, 1);
}

TEST_F(MenuTest, AMissingControlNamesTheDocumentAndTheControl) {
    // Strips the whole zenButton element from the shipped main menu screen, matching lazily up to
    // its first closing tag. The edited copy is registered under the same path so StartMenus loads
    // it.
    std::string screen = Source("data/screens/mainmenu.screen");
    screen =
        std::regex_replace(screen, std::regex(R"(<Button Name="zenButton"[\s\S]*?</Button>)"), "");
    files.Add("data/screens/mainmenu.screen", screen);
    // The error is thrown while the flow builds the menu. Catch records its type, the throwing
    // function, the message and the resource being loaded.
    const Thrown thrown = Catch([&] { StartMenus(); });
    EXPECT_EQ(thrown.type, "GluckBadResource");
    EXPECT_EQ(thrown.where, "MenuScreen::GetButton");
    EXPECT_EQ(thrown.description, "Unable to find key zenButton");
    // The resource named is the screen document, since that is where the button lookup failed.
    EXPECT_EQ(thrown.resource, "data/screens/mainmenu.screen");
}

// --- the level map -----------------------------------------------------------------

TEST_F(MenuTest, MapPagesLocksAndScores) {
    // Only level 2 has a score. The map below shows levels up to 3 open and level 4 chained.
    profiles.Now().levels.GetLevelProfile(2).bestScore = 1234;
    StartMenus("LevelSelect");
    LevelSelectScreen& map = Map();
    // Thirty levels make two pages, and the paging dots appear; the 24-level test shows one page
    // without dots.
    ASSERT_EQ(map.GetLevelButtons().size(), 30u);
    EXPECT_EQ(map.GetPageCount(), 2);
    EXPECT_TRUE(Visible("Dot"));
    // The total label sums best scores over the series, and only level 2 contributes here.
    EXPECT_EQ(TextOf(Node("ScoreLabel")), u"Total: 1234");
    EXPECT_EQ(TextOf(*Node("Level_2").find_node(kesto::Atom("ButtonScore"), true)), u"1234");
    // An unplayed level shows an empty score rather than 0.
    EXPECT_EQ(TextOf(*Node("Level_3").find_node(kesto::Atom("ButtonScore"), true)), u"");
    EXPECT_FALSE(Node("Level_3").find_node(kesto::Atom("ButtonChain"), true)->is_visible());
    EXPECT_TRUE(Node("Level_4").find_node(kesto::Atom("ButtonChain"), true)->is_visible());
    EXPECT_EQ(TextOf(*Node("Level_25").find_node(kesto::Atom("ButtonNumber"), true)), u"25");
    // Level 25 opens the second page: one page to the right of level 1.
    EXPECT_NEAR(Node("Level_25").get_position().x - Node("Level_1").get_position().x, 840, 0.01);

    // Page turns stop at both ends rather than wrapping.
    Press("ButtonLeft");
    EXPECT_EQ(map.GetPage(), 0) << "no page before the first";
    Press("ButtonRight");
    EXPECT_EQ(map.GetPage(), 1);
    Press("ButtonRight");
    EXPECT_EQ(map.GetPage(), 1) << "no page after the last";
    // The page reached is remembered per game mode in static state, which the next test depends
    // on.
    EXPECT_EQ(LevelSelectScreen::RememberedPage(GameMode::Standard), 1);
    Key("Left"); // the arrow keys turn the pages too
    EXPECT_EQ(map.GetPage(), 0);
    // Forty frames of 0.05, two seconds in all, let the page slide settle before any level is
    // pressed.
    for (int i = 0; i < 40; ++i)
        Frame(0.05);

    const int clicks = host.clicks;
    Press("Level_4");
    Frame();
    // Level 4 is still chained.
    EXPECT_EQ(Entry(), "LevelSelect") << "a locked level stays on the map";
    EXPECT_EQ(host.clicks, clicks) << "and makes no sound";
    // A press on a level that drags the pages along chooses nothing.
    {
        // Press, drag and release reach both the level button and the scroll area, interleaved as
        // one pointer gesture would be. The scroll moves 120 units left between press and release.
        auto& level = Current()->FindControl(kesto::Atom("Level_3"))->GetImpl();
        auto& scroll = Current()->FindControl(kesto::Atom("scroll"))->GetImpl();
        const auto* rect = dynamic_cast<game::controls::RectangleHitShape*>(level.GetHitShape());
        // A point 50 units in from the button's left and bottom edges.
        const game::controls::Point at{rect->GetRect().left + 50, rect->GetRect().bottom + 50};
        level.OnPress(at);
        scroll.OnPress(at);
        scroll.OnMove({at.x - 120, at.y});
        level.OnRelease(at);
        scroll.OnRelease({at.x - 120, at.y});
        level.OnClick(at);
        Frame();
        EXPECT_EQ(Entry(), "LevelSelect");
        // Frames let the pages settle after the drag before the real press on level 3.
        for (int i = 0; i < 40; ++i)
            Frame(0.05);
    }
    // An open level takes the Game exit at once. The chosen level and its file path, data/levels/
    // plus the catalogue FileName plus .xml, are kept in static state.
    Press("Level_3");
    EXPECT_EQ(Entry(), "Game");
    ASSERT_NE(LevelSelectScreen::SelectedLevel(), nullptr);
    EXPECT_EQ(LevelSelectScreen::SelectedLevel()->number, 3);
    EXPECT_EQ(LevelSelectScreen::SelectedLevelFile(), "data/levels/level3.xml");
}

TEST_F(MenuTest, MapReturnsToTheLastPageOfEachSeries) {
    StartMenus("LevelSelect");
    // Moving to page 1 records it for Standard; after a round trip through the menu, playButton
    // must reopen the map on that page.
    Press("ButtonRight");
    for (int i = 0; i < 30; ++i)
        Frame(0.05);
    Press("ButtonBack");
    Frame();
    EXPECT_EQ(Entry(), "MainMenu");
    Press("playButton");
    Frame();
    Frame();
    EXPECT_EQ(Map().GetPage(), 1);
    // On the last page only the left arrow is shown.
    EXPECT_FALSE(Visible("ButtonRight"));
    EXPECT_TRUE(Visible("ButtonLeft"));
    EXPECT_FALSE(Node("Level_1").is_visible()) << "the first page is out of view";
    EXPECT_TRUE(Node("Level_25").is_visible());
}

TEST_F(MenuTest, TwentyFourLevelsMakeOnePageWithoutDots) {
    // Assigns a 24-level, Zen-free catalogue to the member the constructor installed. The address
    // is unchanged, so the menus read these players.
    profiles = MemoryProfiles(LevelManager::Parse(Catalogue(24, 0)));
    StartMenus("LevelSelect");
    EXPECT_EQ(Map().GetPageCount(), 1);
    EXPECT_FALSE(Visible("Dot"));
    EXPECT_FALSE(Visible("ButtonRight"));
    EXPECT_FALSE(Visible("MoreLevels")) << "no room left on the page";
}

TEST_F(MenuTest, ZenMapShowsTheZenSeriesAndTheSecretWordOpensEverything) {
    // The mode is set before the flow starts, so the map opens on the five Zen levels.
    SetCurrentGameMode(GameMode::Zen);
    StartMenus("LevelSelect");
    EXPECT_EQ(Map().GetLevelButtons().size(), 5u);
    EXPECT_EQ(TextOf(Node("Title")), u"Zen levels");
    EXPECT_TRUE(Visible("MoreLevels"));
    // Switching back before leaving makes the map reopened through playButton show the standard
    // series.
    SetCurrentGameMode(GameMode::Standard);
    Press("ButtonBack");
    Frame();
    Frame();
    Press("playButton");
    Frame();
    Frame();
    LevelSelectScreen& map = Map();
    // Showing returns the map now on screen; the cheat word acts on that map.
    ASSERT_EQ(LevelSelectScreen::Showing(), &map);
    // Typing the cheat word into the service unlocks every level of the showing map. As checked
    // below, it also sets the first level's best score to zenPrice and the second's to 100.
    CheatWordService::Instance().Type("plodgevak");
    for (LevelProfile* level : map.GetLevels())
        EXPECT_FALSE(level->locked) << level->number;
    EXPECT_EQ(map.GetLevels()[0]->bestScore, Balance::Instance().zenPrice);
    EXPECT_EQ(map.GetLevels()[1]->bestScore, 100);
    EXPECT_FALSE(Node("Level_30").find_node(kesto::Atom("ButtonChain"), true)->is_visible());
    // Level 30, the last one, opens the game like any other open level.
    Press("Level_30");
    EXPECT_EQ(Entry(), "Game");
    Frame();
    CheatWordService::Instance().Type("plodgevak"); // no map any more: nothing happens
}

// --- the saved players -------------------------------------------------------------

class SavedPlayersTest : public MenuTest {
protected:
    // Points the profile manager at a scratch folder with test content. The file-backed source
    // then replaces the in-memory one that MenuTest's constructor installed.
    SavedPlayersTest() {
        ProfileManager::Configure(folder.dir.str(), TestContent());
        saved = screens::MakeGameProfiles();
        screens::MenuProfiles::Install(saved.get());
    }
    // Runs before MenuTest's destructor. The screen tree goes first and the saved source is
    // uninstalled, then the profile manager is reset to an empty configuration for the next test.
    ~SavedPlayersTest() override {
        root.reset();
        screens::MenuProfiles::Install(nullptr);
        ProfileManager::Instance(false);
        ProfileManager::Configure("", {});
    }

    // Scratch folder with one file per player slot; Slot(n) is slot n's path and ReadSlot(n) its
    // parsed contents.
    ProfileFolder folder;
    // Owns the installed source. The destructor resets root before uninstalling it, so the screens
    // never hold a pointer to a source that is gone.
    std::unique_ptr<screens::MenuProfiles> saved;
};

TEST_F(SavedPlayersTest, CreateSelectAndDeleteThroughTheWindows) {
    StartMenus();
    // The saved source starts with the default player, who is current and welcomed by name.
    EXPECT_EQ(TextOf(Node("Welcome")), u"Welcome back, Player!");
    Press("profileButton");
    Press("createProfileButton");
    Type(u"Zoe7");
    Key("Enter");
    // The new player takes index 1 and is made current, so her file is slot 1.
    EXPECT_EQ(saved->Count(), 2);
    EXPECT_EQ(saved->Name(saved->CurrentIndex()), "Zoe7");
    EXPECT_TRUE(std::filesystem::exists(folder.Slot(1))) << "the new player is saved at once";
    EXPECT_EQ(folder.ReadSlot(1)->name, "Zoe7");

    Press("profile0");
    EXPECT_EQ(saved->CurrentIndex(), 0);
    // Pressing an empty row leaves the selection unchanged.
    Press("profile4"); // no player there
    EXPECT_EQ(saved->CurrentIndex(), 0);
    // Selecting Zoe7 makes the delete dialog name her. No keeps her, and Yes removes her and her
    // slot file.
    Press("profile1");
    Press("deleteProfileButton");
    EXPECT_EQ(TextOf(*Node("YesNoDialog").find_node(kesto::Atom("Text"), true)),
              u"Delete the player Zoe7 and all of their progress?");
    Press("dialogNo");
    EXPECT_EQ(saved->Count(), 2);
    Press("deleteProfileButton");
    Press("dialogYes");
    EXPECT_EQ(saved->Count(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.Slot(1)));
    // With Zoe7 deleted, the default player is current again and welcomed.
    Press("profileSelectClose");
    EXPECT_EQ(TextOf(Node("Welcome")), u"Welcome back, Player!");
}

} // namespace
} // namespace tarbell::test
