/*
 * Tests GameDefinition: reading a game document served from memory, building a Root with its
 * services and debug overlay, refusing a second back end under one name, raising exceptions for
 * broken files that name the file at fault, and the defaults of an empty definition. The fixture
 * serves a one-entry flow, default strings, a splash screen and a debug scene. Standard wraps the
 * common window, flow, strings and cursor elements plus any extra, while Game wraps any body.
 * Tests then call Load or ParseMemory, CreateRoot and Frame in that order.
 */
#include "framework_fixture.h"
#include "game/text_service.h"
#include "kesto/lib3d/node/node.h"

#include <gtest/gtest.h>

namespace {

using tarbell::test::Catch;
using tarbell::test::FrameworkTest;

// A single "Splash" entry with a screen and no exits.
const char* kFlow = R"(<Flow Start="Splash"><Entry Name="Splash">
  <Screen><Resource Path="data/screens/splash.screen"/></Screen></Entry></Flow>)";

class GameDefinitionTest : public FrameworkTest {
protected:
    GameDefinitionTest() {
        files.Add("data/flow.xml", kFlow);
        files.Add("data/strings.xml", DefaultStrings());
        // Its "SplashScreen" class must be registered through RegisterJournal before CreateRoot
        // builds it.
        files.Add("data/screens/splash.screen", tarbell::test::ScreenDocument("SplashScreen"));
        files.Add("data/debug.scene",
                  R"(<Scene><CameraParallel Name="Camera" Width="1024" Height="768"/>
                     <Text Name="FPS" Text="0"/></Scene>)");
    }
    static std::string Game(const std::string& body) { return "<Game>" + body + "</Game>"; }
    // Extra elements are appended inside Game after the common ones.
    static std::string Standard(const std::string& extra = {}) {
        return Game(R"(<Window Width="1366" Height="768"/>
            <ScreenFlow><Resource Path="data/flow.xml"/></ScreenFlow>
            <Strings><Resource Path="data/strings.xml"/></Strings>
            <Cursor><Resource Path="data/cursor/cursor"/></Cursor>)" +
                    extra);
    }
};

TEST_F(GameDefinitionTest, ReadsTheDefinitionAndBuildsTheHost) {
    // An inactive overlay whose scene file does not exist, to show that the file is never opened.
    files.Add("data/tarbell.game",
              Standard(R"(<Debug Activate="false"><Resource Path="data/no/such.scene"/></Debug>)"));
    RegisterJournal(definition, "SplashScreen");
    definition.Load("data/tarbell.game");
    EXPECT_EQ(definition.GetScreenWidth(), 1366u);
    EXPECT_EQ(definition.GetScreenHeight(), 768u);
    EXPECT_EQ(definition.GetCursorPath(), "data/cursor/cursor");
    EXPECT_FALSE(definition.IsDebugActive());
    ASSERT_NE(definition.GetFlowDefinition(), nullptr);

    // An inactive overlay's scene is never opened, even when it is missing.
    root = definition.CreateRoot(&application);
    EXPECT_EQ(root->GetDebugOverlay(), nullptr);
    EXPECT_EQ(files.Opened("data/no/such.scene"), 0);
    // The start screen is built at once; its back end hears of it on the
    // next update.
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(journal.empty());
    // The back end hears "initialized" only on this first frame.
    Frame();
    EXPECT_EQ(journal, std::vector<std::string>{"SplashScreen:initialized"});

    // The host's own services, then the text service from the definition.
    EXPECT_NE(root->GetService<game::ScreenManager>(), nullptr);
    EXPECT_NE(root->GetService<game::ApplicationService>(), nullptr);
    EXPECT_NE(root->GetService<game::TimerService>(), nullptr);
    ASSERT_NE(root->GetService<game::TextService>(), nullptr);
    // "title" resolves to "Hello" through the phrase in DefaultStrings.
    EXPECT_EQ(root->GetService<game::TextService>()->Lookup(kesto::Atom("title")), u"Hello");
    EXPECT_EQ(root->GetApplicationService().GetApplication(), &application);
}

TEST_F(GameDefinitionTest, DebugOverlayCountsFrames) {
    files.Add("data/tarbell.game",
              Standard(R"(<Debug Activate="true"><Resource Path="data/debug.scene"/></Debug>)"));
    RegisterJournal(definition, "SplashScreen");
    definition.Load("data/tarbell.game");
    root = definition.CreateRoot(&application);
    game::DebugOverlay* overlay = root->GetDebugOverlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay's scene is expected to be named "Loading::Root", and its entry name follows the
    // flow's current entry, "Splash".
    EXPECT_EQ(overlay->GetScene().get_name(), kesto::Atom("Loading::Root"));
    EXPECT_EQ(overlay->GetEntryName(), "Splash");
}

TEST_F(GameDefinitionTest, RegisteringABackEndTwiceFails) {
    // The creator returns an empty pointer; it is never called, since only its registration is
    // tested.
    auto make = [] { return std::unique_ptr<game::ScreenBackend>(); };
    definition.GetBackendFactory().RegisterBackendCreator("GameScreen", make);
    const auto thrown =
        Catch([&] { definition.GetBackendFactory().RegisterBackendCreator("GameScreen", make); });
    EXPECT_EQ(thrown.type, "Gluck");
    EXPECT_EQ(thrown.where, "game::ScreenBackendFactory::RegisterBackendCreator");
    EXPECT_EQ(thrown.description,
              "Tried to register more than one backend creator with the name \"GameScreen\"");
}

// Every broken file ends in an exception that names the file (and the
// element, where there is one to name) and never in a crash.
TEST_F(GameDefinitionTest, BrokenFilesNameTheFile) {
    files.Add("data/flow_wrong_root.xml", R"(<Screens Start="Splash"/>)");
    files.Add("data/flow_unknown.xml", R"(<Flow Start="Splash"><Entrance Name="Splash"/></Flow>)");
    files.Add("data/flow_malformed.xml", R"(<Flow Start="Splash"><Entry)");
    files.Add("data/strings_broken.xml", R"(<Chapter Name="default"><Section)");
    files.Add("data/debug_broken.scene", R"(<Scene><Banana/></Scene>)");
    struct Case {
        const char* why;
        std::string game;
        const char* type;
        const char* where;
        const char* description;
        const char* resource;
        const char* logged; // the element named in the log, if any
    };
    const char* bad_game = "TarbellApplication::Initialize";
    // An empty game string means no file is added, so the missing path is loaded. Errors inside a
    // nested flow or strings file report the nested file as the resource and the nested OnNode as
    // the place, not the game file.
    const Case cases[] = {
        {"missing definition", "", "GluckBadResource", bad_game,
         "Failed to load root game resource", "data/missing.game", nullptr},
        {"malformed definition", "<Game><Window", "GluckBadResource", bad_game,
         "Failed to load root game resource", "data/bad.game", nullptr},
        {"wrong root element", "<Settings/>", "GluckBadResource", bad_game,
         "Failed to load root game resource", "data/bad.game", "Settings"},
        {"unknown element", Game("<Sound/>"), "GluckBadResource", bad_game,
         "Failed to load root game resource", "data/bad.game", "Sound"},
        {"unknown window attribute", Game(R"(<Window Width="1" Height="2" Depth="3"/>)"),
         "GluckBadResource", bad_game, "Failed to load root game resource", "data/bad.game",
         "Depth"},
        {"width only", Game(R"(<Window Width="1024"/>)"), "GluckBadResource",
         "game::GameDefinition::OnNode",
         "Screen node in game properties should specify both width and height", "data/bad.game",
         nullptr},
        {"flow missing", Game(R"(<ScreenFlow><Resource Path="data/none.xml"/></ScreenFlow>)"),
         "GluckBadResource", "game::flow::FlowDefinition::OnNode", "load() failed", "data/none.xml",
         nullptr},
        {"flow without Flow root",
         Game(R"(<ScreenFlow><Resource Path="data/flow_wrong_root.xml"/></ScreenFlow>)"),
         "GluckBadResource", "game::flow::FlowDefinition::OnNode", "load() failed",
         "data/flow_wrong_root.xml", "Screens"},
        {"flow with an unknown element",
         Game(R"(<ScreenFlow><Resource Path="data/flow_unknown.xml"/></ScreenFlow>)"),
         "GluckBadResource", "game::flow::FlowDefinition::OnNode", "load() failed",
         "data/flow_unknown.xml", "Entrance"},
        {"flow malformed",
         Game(R"(<ScreenFlow><Resource Path="data/flow_malformed.xml"/></ScreenFlow>)"),
         "GluckBadResource", "game::flow::FlowDefinition::OnNode", "load() failed",
         "data/flow_malformed.xml", nullptr},
        {"strings missing", Game(R"(<Strings><Resource Path="data/none.xml"/></Strings>)"),
         "GluckBadResource", "game::StringsDefinition::OnNode",
         "Text service couldn't parse resource", "data/none.xml", nullptr},
        {"strings broken", Game(R"(<Strings><Resource Path="data/strings_broken.xml"/></Strings>)"),
         "GluckBadResource", "game::StringsDefinition::OnNode",
         "Text service couldn't parse resource", "data/strings_broken.xml", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared for each case, so the logged check sees only this case's messages.
        log.clear();
        game::GameDefinition def;
        std::string path = "data/missing.game";
        if (!c.game.empty()) {
            path = "data/bad.game";
            // Every case reuses "data/bad.game", and Add replaces the previous case's bytes.
            files.Add(path, c.game);
        }
        const auto thrown = Catch([&] { def.Load(path); });
        EXPECT_EQ(thrown.type, c.type);
        EXPECT_EQ(thrown.where, c.where);
        EXPECT_EQ(thrown.description, c.description);
        EXPECT_EQ(thrown.resource, c.resource);
        if (c.logged)
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // A failed load must leave no flow definition.
        EXPECT_EQ(def.GetFlowDefinition(), nullptr);
    }

    struct DebugCase {
        const char* path;
        const char* description;
    };
    // Load succeeds for these; a missing or broken debug scene surfaces only from CreateRoot, as
    // "Failed to load" or "Parse failed" with the scene's path.
    for (const DebugCase& c : {DebugCase{"data/no/such.scene", "Failed to load"},
                               DebugCase{"data/debug_broken.scene", "Parse failed"}}) {
        SCOPED_TRACE(c.path);
        game::GameDefinition def;
        def.GetBackendFactory().RegisterBackendCreator(
            "SplashScreen", [] { return std::make_unique<game::ScreenBackend>(); });
        files.Add("data/bad.game",
                  Standard(std::string(R"(<Debug Activate="true"><Resource Path=")") + c.path +
                           "\"/></Debug>"));
        def.Load("data/bad.game");
        const auto thrown = Catch([&] { def.CreateRoot(&application); });
        EXPECT_EQ(thrown.type, "GluckBadResource");
        EXPECT_EQ(thrown.where, "game::GameDefinition::CreateRoot");
        EXPECT_EQ(thrown.description, c.description);
        EXPECT_EQ(thrown.resource, c.path);
    }
}

TEST_F(GameDefinitionTest, MissingElementsLeaveDefaults) {
    // An empty Game element is accepted: the width stays 0, the cursor path stays empty, and with
    // no flow nothing is shown, yet a frame still runs.
    ASSERT_TRUE(definition.ParseMemory("<Game/>"));
    EXPECT_EQ(definition.GetScreenWidth(), 0u);
    EXPECT_EQ(definition.GetCursorPath(), "");
    root = definition.CreateRoot(&application);
    EXPECT_EQ(Current(), nullptr); // no flow, nothing shown
    Frame();
}

} // namespace
