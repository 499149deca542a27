/*
 * Exercises the screen manager on a flow document. It covers plain exits, pushes that keep the
 * covered screen in a history, pops, clearing history, reloading, the timer service, rendering,
 * and building screens straight from documents. The fixture writes one screen document per entry,
 * with a back end class named after it. Lifecycle events such as "Menu:destroyed" land in journal.
 * The first frame builds the menu and journal is then cleared, so each test sees only its own
 * events. Requests change the current entry at once; screens are built, destroyed, covered or
 * uncovered only on the following Frame.
 */
#include "framework_fixture.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/text.h"

#include <gtest/gtest.h>

namespace {

using tarbell::test::Catch;
using tarbell::test::JournalBackend;
using tarbell::test::ScreenDocument;

// Hidden has no Screen element. The Advance exit leads to "#Advance", which the tests expect to
// change nothing. The Menu exit of Credits leads to "#Pop", which returns to the covered screen
// instead of building a new one.
const char* kFlow = R"(<Flow Start="Menu">
  <Entry Name="Menu">
    <Screen><Resource Path="data/screens/menu.screen"/></Screen>
    <Exit Name="Game" Entry="Game"/>
    <Exit Name="Store" Entry="Store"/>
    <Exit Name="Credits" Entry="Credits"/>
    <Exit Name="Nowhere" Entry="Hidden"/>
    <Exit Name="Advance" Entry="#Advance"/>
  </Entry>
  <Entry Name="Game">
    <Screen><Resource Path="data/screens/game.screen"/></Screen>
    <Exit Name="Menu" Entry="Menu"/>
    <Exit Name="Store" Entry="Store"/>
  </Entry>
  <Entry Name="Store">
    <Screen><Resource Path="data/screens/store.screen"/></Screen>
    <Exit Name="Menu" Entry="Menu"/>
  </Entry>
  <Entry Name="Credits">
    <Screen><Resource Path="data/screens/credits.screen"/></Screen>
    <Exit Name="Menu" Entry="#Pop"/>
  </Entry>
  <Entry Name="Hidden"><Exit Name="Menu" Entry="Menu"/></Entry>
</Flow>)";

class ScreenManagerTest : public tarbell::test::FrameworkTest {
protected:
    ScreenManagerTest() {
        for (const char* name : {"menu", "game", "store", "credits"}) {
            // The back end class is the file name with its first letter upper-cased: "menu" gives
            // "Menu".
            std::string cls = std::string(1, char(name[0] - 'a' + 'A')) + (name + 1);
            files.Add(std::string("data/screens/") + name + ".screen", ScreenDocument(cls));
        }
        // Start receives the same four class names the screen documents use.
        Start(kFlow, {"Menu", "Game", "Store", "Credits"});
        Frame();
        journal.clear();
    }
    // Returns "none" when the manager has no current entry, so comparisons never dereference null.
    std::string Entry() const {
        return Manager().GetCurrentEntry() ? Manager().GetCurrentEntry()->GetName() : "none";
    }
    // dynamic_cast gives null when the current screen's back end is not a JournalBackend.
    JournalBackend* Backend() const {
        return dynamic_cast<JournalBackend*>(Current()->GetBackend());
    }
};

// Exit only moves the flow, so Entry() reports Game at once while Current() is still the menu. The
// next Frame destroys the menu before initializing the game screen. A plain exit adds nothing to
// history.
TEST_F(ScreenManagerTest, ExitChangesTheScreenOnTheNextFrame) {
    game::Screen* menu = Current();
    Manager().Exit("Game");
    EXPECT_EQ(Current(), menu); // nothing changes inside the request
    EXPECT_EQ(Entry(), "Game");
    Frame();
    EXPECT_NE(Current(), menu);
    EXPECT_EQ(journal, (std::vector<std::string>{"Menu:destroyed", "Game:initialized"}));
    EXPECT_EQ(Manager().HistorySize(), 0u);
}

// The journal stays empty after the requesting frame, so the menu is not destroyed while its own
// update is still running.
TEST_F(ScreenManagerTest, ExitFromInsideTheBackEndsOwnUpdate) {
    Backend()->on_update = [this](JournalBackend& self) { Manager().Exit("Game"); };
    Frame(); // the menu asks during its update and is still alive afterwards
    EXPECT_EQ(journal, std::vector<std::string>{});
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"Menu:destroyed", "Game:initialized"}));
}

// Each name is tried as both Exit and ExitPush. Advance leads to "#Advance", and Unknown is not an
// exit of Menu. "game" fails because names must match case exactly. "#Pop" with an empty history
// has nothing to return to.
TEST_F(ScreenManagerTest, RequestsThatCannotBeMetChangeNothing) {
    game::Screen* menu = Current();
    for (const char* exit : {"Advance", "Unknown", "game", "#Pop"}) {
        SCOPED_TRACE(exit);
        Manager().Exit(exit);
        Manager().ExitPush(exit);
        Frame();
        EXPECT_EQ(Current(), menu);
        EXPECT_EQ(Entry(), "Menu");
        EXPECT_EQ(Manager().HistorySize(), 0u);
    }
    EXPECT_TRUE(journal.empty());
}

// Hidden has no Screen, so the entry changes while the menu stays current. The menu is not put
// into history even though ExitPush was used. Leaving Hidden through its Menu exit builds a new
// menu screen.
TEST_F(ScreenManagerTest, ExitToAnEntryWithoutAScreenKeepsTheScreen) {
    game::Screen* menu = Current();
    Manager().ExitPush("Nowhere");
    Frame();
    EXPECT_EQ(Entry(), "Hidden");
    EXPECT_EQ(Current(), menu);
    EXPECT_EQ(Manager().HistorySize(), 0u); // nothing was covered
    Manager().Exit("Menu");
    Frame();
    EXPECT_EQ(Entry(), "Menu");
    EXPECT_NE(Current(), menu);
}

TEST_F(ScreenManagerTest, TwoExitsInOneFrame) {
    // The second is taken from where the first led; the screen shown at the
    // end belongs to the entry the flow ended on.
    Manager().Exit("Game");
    // Game's screen is never built: the journal goes straight from the menu's destruction to
    // Store's initialization.
    Manager().Exit("Store");
    EXPECT_EQ(Entry(), "Store");
    Frame();
    EXPECT_EQ(Entry(), "Store");
    EXPECT_NE(dynamic_cast<JournalBackend*>(Current()->GetBackend()), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"Menu:destroyed", "Store:initialized"}));
    Frame();
    // One update in the frame that built the screen, plus one in this frame, gives 2.
    EXPECT_EQ(Backend()->updates, 2); // the new screen runs in the frame that built it
}

// A push keeps the same menu object in history, with pointer input disabled and no updates.
// Popping destroys Store and restores that object with its entry and pointer input. The journal
// shows Menu covered before Store is initialized, and Store destroyed before Menu is uncovered.
TEST_F(ScreenManagerTest, PushThenPopReturnsTheSameScreen) {
    game::Screen* menu = Current();
    JournalBackend* menu_backend = Backend();
    // Reset so that only updates while covered are counted.
    menu_backend->updates = 0;
    Manager().ExitPush("Store");
    Frame();
    EXPECT_EQ(Entry(), "Store");
    EXPECT_EQ(Manager().HistorySize(), 1u);
    EXPECT_EQ(Manager().GetHistoryScreen(0), menu);
    EXPECT_FALSE(menu->IsPointerInputEnabled());
    Frame();
    EXPECT_EQ(menu_backend->updates, 0); // covered screens are not updated

    Manager().Exit("#Pop");
    Frame();
    EXPECT_EQ(Current(), menu);
    EXPECT_EQ(Entry(), "Menu");
    EXPECT_TRUE(menu->IsPointerInputEnabled());
    EXPECT_EQ(Manager().HistorySize(), 0u);
    EXPECT_EQ(journal, (std::vector<std::string>{"Menu:covered", "Store:initialized",
                                                 "Store:destroyed", "Menu:uncovered"}));
}

// Two pushes in one frame leave one history item, because only the screen shown when the frame
// starts is covered. The pop restores the Menu entry, not Game, the entry Store was reached from.
TEST_F(ScreenManagerTest, TwoPushesInOneFrameKeepScreensWithTheirEntries) {
    game::Screen* menu = Current();
    Manager().ExitPush("Game");
    Manager().ExitPush("Store"); // taken from "Game", whose screen is never built
    Frame();
    EXPECT_EQ(Entry(), "Store");
    ASSERT_EQ(Manager().HistorySize(), 1u);
    EXPECT_EQ(Manager().GetHistoryScreen(0), menu);
    Manager().Exit("#Pop");
    Frame();
    EXPECT_EQ(Current(), menu);
    EXPECT_EQ(Entry(), "Menu"); // the menu comes back with its own entry
}

// Plain Exit here follows the "#Pop" target and pops back to the pushed menu, so history falls
// back to zero.
TEST_F(ScreenManagerTest, AnExitLeadingToPopGoesBackWithoutPilingUp) {
    game::Screen* menu = Current();
    Manager().ExitPush("Credits");
    Frame();
    Manager().Exit("Menu"); // the flow says "#Pop" for it
    Frame();
    EXPECT_EQ(Current(), menu);
    EXPECT_EQ(Manager().HistorySize(), 0u);
}

// After two pushes the history holds the menu and the game screen. ExitClearingHistory destroys
// them and the current Store, then builds a fresh menu. The journal order Game, Menu, Store shows
// history destroyed newest first and the current screen last.
TEST_F(ScreenManagerTest, ClearingHistoryAndReload) {
    game::Screen* menu = Current();
    Manager().ExitPush("Game");
    Frame();
    Manager().ExitPush("Store");
    Frame();
    EXPECT_EQ(Manager().HistorySize(), 2u);
    journal.clear();
    Manager().ExitClearingHistory("Menu");
    Frame();
    EXPECT_EQ(Manager().HistorySize(), 0u);
    EXPECT_NE(Current(), menu);
    EXPECT_EQ(journal, (std::vector<std::string>{"Game:destroyed", "Menu:destroyed",
                                                 "Store:destroyed", "Menu:initialized"}));
    game::Screen* fresh = Current();
    journal.clear();
    // Destroys and rebuilds the screen of the current entry, giving a new object.
    Manager().ReloadCurrent();
    Frame();
    EXPECT_NE(Current(), fresh);
    EXPECT_EQ(journal, (std::vector<std::string>{"Menu:destroyed", "Menu:initialized"}));
}

// With true as the second argument, Exit puts the application into one loading state and blocks
// input. Pointer input on the new screen stays off until NotifyLoadingFinished.
TEST_F(ScreenManagerTest, PurgeAsksTheProgramToLoad) {
    Manager().Exit("Game", true);
    Frame();
    EXPECT_EQ(application.loading_states, 1);
    EXPECT_TRUE(root->GetApplicationService().IsInputBlocked());
    EXPECT_FALSE(Current()->IsPointerInputEnabled());
    root->GetApplicationService().NotifyLoadingFinished();
    EXPECT_TRUE(Current()->IsPointerInputEnabled());
}

// Posted tasks run on the next Update, newest first, and a task posted during the pass runs in the
// same pass: 2 runs and posts 3, which runs before 1. The scheduled task waits for accumulated
// time. After 0.1 + 0.3 = 0.4 it has not run; after another 0.1, making 0.5, it has, and nothing
// is left pending.
TEST_F(ScreenManagerTest, TimerRunsNewestFirstAndPostsInTheSamePass) {
    game::TimerService& timer = root->GetTimerService();
    std::vector<int> order;
    timer.Post([&] { order.push_back(1); });
    timer.Post([&] {
        order.push_back(2);
        timer.Post([&] { order.push_back(3); });
    });
    timer.Schedule(0.45, [&] { order.push_back(4); });
    root->Update(0.1);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
    root->Update(0.3);
    EXPECT_EQ(order.size(), 3u);
    root->Update(0.1);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(timer.Pending(), 0u);
}

// Render calls the flush callback once with the given hardware. The render list is in 2D mode and
// uses the projection of the screen's camera, which is named Camera.
TEST_F(ScreenManagerTest, RenderFillsTheListThroughTheScreenCamera) {
    kesto::lib3d::hard::null::NullHardware hardware;
    int flushes = 0;
    root->SetFlush([&](kesto::lib3d::hard::Hardware& device, kesto::lib3d::hard::RenderList& list) {
        ++flushes;
        EXPECT_EQ(&device, &hardware);
        EXPECT_TRUE(list.mode_2d); // a parallel camera
        EXPECT_EQ(list.projection(), Current()->GetCamera()->projection());
    });
    root->Render(hardware);
    EXPECT_EQ(flushes, 1);
    ASSERT_NE(Current()->GetCamera(), nullptr);
    EXPECT_EQ(Current()->GetCamera()->get_name(), kesto::Atom("Camera"));
}

// Screen documents: what they hold and how they fail.
class ScreenDocumentTest : public tarbell::test::FrameworkTest {
protected:
    // The flow's only entry has no screen, so the manager builds none. Each test builds screens
    // directly and owns the result.
    ScreenDocumentTest() {
        files.Add("data/scenes/panel.scene",
                  R"(<Scene Name="FromFile"><Node Name="Panel" Position="100 100 5">
                       <Text Name="Title" TextId="title"/></Node></Scene>)");
        files.Add("data/cameras/main.camera",
                  R"(<Camera><CameraParallel Width="800" Height="600"/></Camera>)");
        Start(R"(<Flow Start="Empty"><Entry Name="Empty"/></Flow>)", {"Menu"});
    }
    std::unique_ptr<game::Screen> Build(const std::string& doc) {
        // Every call writes the same path, so each Build reads only the document just passed.
        files.Add("data/screens/x.screen", doc);
        return game::StaticResourceScreenReference("data/screens/x.screen").ConstructScreen(*root);
    }
};

// RootName renames the scene root, and the camera comes from its own file and is named Camera.
// Controls keep document order. The Slider rectangle uses commas where the Button uses spaces, and
// both must be accepted.
TEST_F(ScreenDocumentTest, BuildsSceneCameraControlsAndProperties) {
    auto screen = Build(R"(<Screen BackendClass="Menu">
      <Scene RootName="MenuRoot">
        <Resource Path="data/scenes/panel.scene"/>
        <Camera><Resource Path="data/cameras/main.camera"/></Camera>
      </Scene>
      <Controls>
        <Button Name="ok" Node="Panel"><HitTest><Rectangle Value="0 0 10 10"/></HitTest></Button>
        <Slider Name="volume"><HitTest><Rectangle Value="0,0,100,10"/></HitTest></Slider>
      </Controls>
      <Properties><Property Name="Title" Value="Menu"/></Properties>
    </Screen>)");
    EXPECT_EQ(screen->GetRootNode().get_name(), kesto::Atom("MenuRoot"));
    auto* camera = dynamic_cast<kesto::lib3d::node::CameraParallel*>(screen->GetCamera());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->get_width(), 800);
    EXPECT_EQ(camera->get_name(), kesto::Atom("Camera"));
    ASSERT_EQ(screen->GetControls().size(), 2u);
    EXPECT_EQ(screen->GetControls()[0]->GetName(), kesto::Atom("ok"));
    EXPECT_NE(screen->FindControl(kesto::Atom("volume"))->As<game::controls::Slider>(), nullptr);
    EXPECT_EQ(screen->FindControl(kesto::Atom("missing")), nullptr);
    EXPECT_EQ(screen->GetProperties().Get("Title"), "Menu");
    // Text nodes got their texts from the strings.
    auto* title = dynamic_cast<kesto::lib3d::node::Text*>(
        screen->GetRootNode().find_node(kesto::Atom("Title"), true));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->get_text(), u"Hello");
    // The back end has its site at once.
    ASSERT_NE(screen->GetBackend(), nullptr);
    EXPECT_EQ(&screen->GetBackend()->GetScreen(), screen.get());
    EXPECT_EQ(&screen->GetBackend()->GetControl("ok"), screen->FindControl(kesto::Atom("ok")));
    // GetControl with an unknown name throws, and the description names the key. Catch turns the
    // exception into fields to compare.
    const auto missing = Catch([&] { screen->GetBackend()->GetControl("nothing"); });
    EXPECT_EQ(missing.description, "Unable to find key nothing");
}

// Each case gives the exception type, the function reporting it, its description and the resource.
// Failures inside a referenced scene, camera or controls file name that file; all others name the
// screen file.
TEST_F(ScreenDocumentTest, BrokenDocumentsNameTheFileOrTheProblem) {
    files.Add("data/scenes/broken.scene", "<Scene><Banana/></Scene>");
    files.Add("data/controls/broken.controls", "<Controls><Buton Name=\"x\"/></Controls>");
    struct Case {
        const char* why;
        std::string doc;
        const char* type;
        const char* where;
        const char* description;
        const char* resource;
    };
    // Unknown elements, malformed XML and a rectangle with only three numbers are all reported
    // from ConstructScreen as "load() failed".
    const char* construct = "game::StaticResourceScreenReference::ConstructScreen";
    const char* screen = "data/screens/x.screen";
    const Case cases[] = {
        {"controls before the scene",
         R"(<Screen><Controls/><Scene><Camera><CameraParallel/></Camera></Scene></Screen>)",
         "GluckBadResource", "game::ScreenDefinition::OnNode",
         "Cannot load animations if a root screen node isn't defined", screen},
        {"no scene", R"(<Screen/>)", "GluckBadResource", "game::ScreenDefinition::CreateScreen",
         "Unable to construct screen without a root node. Maybe you've double-called CreateScreen?",
         screen},
        {"unregistered back end", R"(<Screen BackendClass="Nope"><Scene/></Screen>)",
         "GluckBadResource", "game::ScreenDefinition::OnEndNode",
         "Unable to create screen backend class named \"Nope\"", screen},
        {"scene file broken",
         R"(<Screen><Scene><Resource Path="data/scenes/broken.scene"/></Scene></Screen>)",
         "GluckBadResource", "game::SceneLoader::tryLoadRoot", "load() failed",
         "data/scenes/broken.scene"},
        {"camera file missing",
         R"(<Screen><Scene><Camera><Resource Path="data/none.camera"/></Camera></Scene></Screen>)",
         "GluckBadResource", "game::CameraDefinition::OnNode", "load() failed", "data/none.camera"},
        {"controls file broken",
         R"(<Screen><Scene/><Controls><Resource Path="data/controls/broken.controls"/></Controls></Screen>)",
         "GluckBadResource", "game::controls::ControlCollectionLoaderImpl::OnNode", "load() failed",
         "data/controls/broken.controls"},
        {"unknown element", R"(<Screen><Scene/><Sounds/></Screen>)", "GluckBadResource", construct,
         "load() failed", screen},
        {"button node missing",
         R"(<Screen><Scene/><Controls><Button Name="b" Node="Ghost"/></Controls></Screen>)",
         "GluckBadResource", "game::controls::ButtonImpl::OnNodeNameChanged",
         "Failed to find node \"Ghost\"", screen},
        {"state animation without a node",
         R"(<Screen><Scene/><Controls><Button Name="b"><States><State Name="normal"/></States></Button></Controls></Screen>)",
         "GluckBadResource", "game::controls::ControlStateLoader::ControlStateLoader",
         "AnimationRoot must not be null in ControlStateLoader constructor", screen},
        {"state animation aimed at a missing node",
         R"(<Screen><Scene><Camera><CameraParallel/></Camera></Scene><Controls><Button Name="b" Node="Camera"><States><State Name="up">
              <Animation><double><PrimitiveAnimation Target="Nobody" Param="Transparency"><Envelope><Keys>
              <Key Time="0" Value="1"/></Keys></Envelope></PrimitiveAnimation></double></Animation>
            </State></States></Button></Controls></Screen>)",
         "GluckBadResource", "game::controls::ControlStateLoader::OnNode",
         "Failed to bind animation to a node", screen},
        {"two animations in one state",
         R"(<Screen><Scene><Camera><CameraParallel/></Camera></Scene><Controls><Button Name="b" Node="Camera">
            <States><State Name="up"><Animation/><Animation/></State></States></Button></Controls></Screen>)",
         "GluckBadResource", "game::controls::ControlStateLoader::OnNode",
         "Failed to load state animation because there already exists one", screen},
        {"malformed", R"(<Screen><Scene>)", "GluckBadResource", construct, "load() failed", screen},
        {"bad rectangle",
         R"(<Screen><Scene/><Controls><Slider Name="s"><HitTest><Rectangle Value="1 2 3"/></HitTest></Slider></Controls></Screen>)",
         "GluckBadResource", construct, "load() failed", screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto thrown = Catch([&] { Build(c.doc); });
        EXPECT_EQ(thrown.type, c.type);
        EXPECT_EQ(thrown.where, c.where);
        EXPECT_EQ(thrown.description, c.description);
        EXPECT_EQ(thrown.resource, c.resource);
    }
    // The unknown element names reach the log: Sounds from the screen document and Buton from the
    // controls file.
    EXPECT_NE(log.text().find("Sounds"), std::string::npos);
    EXPECT_NE(log.text().find("Buton"), std::string::npos);
    // A missing screen file is reported from ConstructScreen, with its path as the resource.
    const auto missing = Catch([&] {
        game::StaticResourceScreenReference("data/screens/none.screen").ConstructScreen(*root);
    });
    EXPECT_EQ(missing.where, construct);
    EXPECT_EQ(missing.resource, "data/screens/none.screen");
}

} // namespace
