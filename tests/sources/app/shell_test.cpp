// The game's application shell on the scripted platform and the null
// rendering device: start-up into the screen flow, the frame's time step,
// the quit question (system box and the game's own dialog), activation, the
// start-up errors, and the splash and loading screens.

#include "game/plain_screen.h"
#include "fake_platform.h"
#include "game/animation/group_animation.h"
#include "game/controls/control.h"
#include "game/flow/flow.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "game_platform_info.h"
#include "kesto/app/opengl/frame_limit.h"
#include "kesto/app/window.h"
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "kesto/platform/command_line.h"
#include "kesto/resource/resource.h"
#include "level/level.h"
#include "level/shape.h"
#include "screens/exit_buttons_screen.h"
#include "screens/game_screen.h"
#include "screens/loading_screen.h"
#include "screens/splash_screen.h"
#include "tarbell_application.h"
#include "test_support.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace kesto;
using tarbell::TarbellApplication;
using tarbell::test::FakePlatform;
using Answer = platform::MessageBoxAnswer;

// The null device seen as frames; counts what it was asked to do.
class NullDisplay : public tarbell::Display {
public:
    // Keeps only a reference to the hardware, so the device must outlive this display; in
    // NullDevices the hardware is owned by the device manager, not by the display.
    explicit NullDisplay(lib3d::hard::null::NullHardware& device) : device_(device) {}
    // Counts every attempt, even one whose start_frame fails, so begun can run ahead of presented;
    // a false return means no scene was started and EndFrame should not follow.
    bool BeginFrame() override {
        ++begun;
        if (!device_.start_frame())
            return false;
        device_.start_scene(nullptr);
        return true;
    }
    lib3d::hard::Hardware& GetHardware() override { return device_; }
    // Rebuilds the render list from scratch on each call: the camera sets it up for this device,
    // the tree adds its nodes, and DrawList sends it. One Draw therefore raises both draws and
    // lists, while a direct DrawList call raises only lists.
    void Draw(lib3d::node::Node& root, const lib3d::node::Camera& camera) override {
        ++draws;
        list_.clear();
        camera.setup_render_list(list_, &device_);
        root.render_to_list(list_, &camera);
        DrawList(list_);
    }
    void DrawList(lib3d::hard::RenderList& list) override {
        ++lists;
        device_.render(list);
    }
    // Counted after stop_frame, so presented is the number of finished frames; one Update plus one
    // Render in the start-up test gives exactly 1.
    void EndFrame() override {
        device_.stop_frame();
        ++presented;
    }
    // Read by the shell when it fits the window; a test sets fullscreen to ask for a full-screen
    // video mode.
    bool WantsFullscreen() const override { return fullscreen; }

    // Public counters for the tests to read; nothing resets them.
    int begun = 0, draws = 0, lists = 0, presented = 0;
    bool fullscreen = false;

private:
    lib3d::hard::null::NullHardware& device_;
    lib3d::hard::RenderList list_;
};

// Steps 8–10 on the fake platform: the null device, the window, input.
class NullDevices : public tarbell::DeviceServices {
public:
    // Members are built before this body runs, so the device manager, the input manager and the
    // keyboard-and-mouse creator already exist here. The body adds one null hardware, keeps a raw
    // pointer to it through the reference that add returns, wraps it in the display, and then
    // opens a 512 x 512 window that is not full screen.
    explicit NullDevices(platform::Platform& platform) {
        device = &static_cast<lib3d::hard::null::NullHardware&>(
            devices_.manager().add(std::make_unique<lib3d::hard::null::NullHardware>()));
        display = std::make_unique<NullDisplay>(*device);
        window_ = std::make_unique<WindowCreator>(platform, Vector2i{512, 512}, false);
    }
    tarbell::Display& GetDisplay() override { return *display; }

    lib3d::hard::null::NullHardware* device = nullptr;
    std::unique_ptr<NullDisplay> display;

private:
    // Owns the hardware that device and display point to.
    lib3d::hard::ManagerCreator devices_;
    std::unique_ptr<WindowCreator> window_;
    input::Manager::Creator input_;
    input::hard::window::Creator keyboard_mouse_{true, true};
};

// A screen document: a scene with one button, the given back end and
// properties.
std::string screen_doc(const std::string& backend, const std::string& scene,
                       const std::string& extra = "") {
    // Splices the arguments in without escaping, so they must not contain quotes or markup
    // characters. extra lands after the scene, inside Screen; for example,
    // screen_doc("LoadingScreen", "data/buttons.scene") yields a Screen with that back end, one
    // scene resource and a 1024 x 768 parallel camera.
    return "<Screen BackendClass=\"" + backend + "\"><Scene><Resource Path=\"" + scene +
           "\"/><Camera><CameraParallel Width=\"1024\" Height=\"768\"/></Camera></Scene>" + extra +
           "</Screen>";
}

// Node names match the Node attributes in kControls, so that each button finds its node.
const char* const kButtonScene = R"(<Scene>
  <Node Name="logo_prototype"/>
  <Node Name="ScreenButton"/>
  <Node Name="Play" Position="0,0,10"/>
  <Node Name="ButtonBack" Position="0,-150,10"/>
</Scene>)";

// ScreenButton's rectangle spans -700..700 by -400..400, which is larger than the 1024 x 768
// camera, so it covers the whole screen. playButton carries Exit=Game, the exit the flow follows
// from Menu to Level.
const char* const kControls = R"(<Controls>
  <Button Name="ScreenButton" Node="ScreenButton"><HitTest><Rectangle Value="-700 -400 1400 800"/></HitTest></Button>
  <Button Name="playButton" Node="Play"><HitTest><Rectangle Value="-100 -30 200 60"/></HitTest>
    <Properties><Property Name="Exit" Value="Game"/></Properties></Button>
  <Button Name="ButtonBack" Node="ButtonBack"><HitTest><Rectangle Value="-100 -180 200 60"/></HitTest></Button>
</Controls>)";

class ShellTest : public testing::Test {
public:
    // Runs before each test, after app_dir, data_home and the path scope exist, so files land in
    // that test's own folders.
    ShellTest() {
        write_good_files();
        copy_level_data();
    }

    // What a level needs of the built game data: the level files, the
    // field's sizes, the pictures of shapes, monsters and backgrounds, the
    // particles and sounds; the achievements every player profile holds.
    void copy_level_data() {
        namespace fs = std::filesystem;
        // Built data that is absent is skipped, and skip_existing leaves any file already in the
        // app folder as it is.
        const fs::path from = TARBELL_BUILT_DATA;
        for (const char* item : {"levels", "shapes", "monsters", "decorations", "particles", "stones",
                                 "sounds", "achievements", "default.camera", "sizes.xml", "main.world",
                                 "balance.xml"})
            if (fs::exists(from / item))
                fs::copy(from / item, app_dir.path() / "data" / item,
                         fs::copy_options::recursive | fs::copy_options::skip_existing);
    }

    // Also called again by the start-up error test to undo the previous case's damage before the
    // next case breaks one file.
    void write_good_files() {
        write("data/tarbell.game", R"(<Game>
  <Window Width="1024" Height="768"/>
  <ScreenFlow><Resource Path="data/flow.xml"/></ScreenFlow>
  <Strings><Resource Path="data/strings.xml"/></Strings>
</Game>)");
        // Differs from tarbell.game only in its 1366-wide window.
        write("data/tarbell_wide.game", R"(<Game>
  <Window Width="1366" Height="768"/>
  <ScreenFlow><Resource Path="data/flow.xml"/></ScreenFlow>
  <Strings><Resource Path="data/strings.xml"/></Strings>
</Game>)");
        // Splash goes to Loading on Exit, Loading to Menu on Continue, Menu to Level on Game, and
        // Level back to Menu on Menu.
        write("data/flow.xml", R"(<Flow Start="Splash">
  <Entry Name="Splash"><Screen><Resource Path="data/splash.screen"/></Screen><Exit Name="Exit" Entry="Loading"/></Entry>
  <Entry Name="Loading"><Screen><Resource Path="data/loading.screen"/></Screen><Exit Name="Continue" Entry="Menu"/></Entry>
  <Entry Name="Menu"><Screen><Resource Path="data/menu.screen"/></Screen><Exit Name="Game" Entry="Level"/></Entry>
  <Entry Name="Level"><Screen><Resource Path="data/level.screen"/></Screen><Exit Name="Menu" Entry="Menu"/></Entry>
</Flow>)");
        // game_quit is the text of the quit question, both in the system box and in the game's own
        // dialog.
        write("data/strings.xml", R"(<Chapter Name="default" Locale="en">
  <Section Name="default">
    <Phrase Name="game_quit" Value="Quit now?"/>
    <Phrase Name="button_yes" Value="Yes"/>
    <Phrase Name="button_no" Value="No"/>
  </Section>
</Chapter>)");
        write("data/buttons.scene", kButtonScene);
        write("data/splash.screen", screen_doc("SplashScreen", "data/buttons.scene", kControls));
        write("data/loading.screen", screen_doc("LoadingScreen", "data/buttons.scene"));
        // The shell's menu here only needs buttons that take their exits.
        write("data/menu.screen", screen_doc("ExitButtonsMenu", "data/buttons.scene", kControls));
        // BackExit names the exit that the level screen's back action takes.
        write("data/level.screen", screen_doc("PlainTestScreen", "data/buttons.scene",
                                              std::string(kControls) +
                                                  "<Properties><Property Name=\"BackExit\" "
                                                  "Value=\"Menu\"/></Properties>"));
        // Holds the Progress node that the start-up test looks up in the loading root; the error
        // cases delete this file or truncate it.
        write("data/loading/loading.scene", "<Scene><Node Name=\"Progress\"/></Scene>");
        // Yes and No each have Normal, Hover and Label children, one set for each answer button of
        // the game's own quit dialog.
        write("data/dialogs/quit.scene", R"(<Scene>
  <CameraParallel Name="Camera" Width="1024" Height="768"/>
  <Text Name="Question"/>
  <Node Name="Yes" Position="-135,-65,30"><Node Name="Normal"/><Node Name="Hover"/><Text Name="Label"/></Node>
  <Node Name="No" Position="135,-65,30"><Node Name="Normal"/><Node Name="Hover"/><Text Name="Label"/></Node>
</Scene>)");
    }

    void write(const std::string& path, const std::string& text) { app_dir.write(path, text); }

    // Pictures are not preloaded. The devices factory stores a raw pointer to the NullDevices it
    // hands over, so tests can read the display counters; that pointer is valid only while the
    // application owning the object exists. The two extra back ends supply the class names used by
    // menu.screen and level.screen.
    tarbell::ShellSetup setup() {
        tarbell::ShellSetup s;
        s.preload_pictures = false;
        s.devices = [this](platform::Platform& platform) {
            auto made = std::make_unique<NullDevices>(platform);
            devices = made.get();
            return made;
        };
        s.file_system = [] { resource::install_manager_factory(resource::default_manager); };
        s.extra_backends = [](game::ScreenBackendFactory& factory) {
            factory.RegisterBackendCreator("ExitButtonsMenu", [] {
                return std::make_unique<tarbell::screens::ExitButtonsScreen>();
            });
            factory.RegisterBackendCreator("PlainTestScreen", game::PlainScreenBackend::Creator());
        };
        return s;
    }

    // Builds the application without initializing it; only one can exist at a time, as the last
    // shell test shows.
    std::unique_ptr<TarbellApplication> make(std::string command_line = "") {
        return std::make_unique<TarbellApplication>(fake, "Tarbell", std::move(command_line),
                                                    setup());
    }

    std::unique_ptr<TarbellApplication> start() {
        auto app = make();
        app->Initialize("data/tarbell.game");
        return app;
    }

    // Returns "" when the screen manager has no current entry.
    static std::string entry(const TarbellApplication& app) {
        auto* e = app.GetRoot()->GetScreenManager().GetCurrentEntry();
        return e ? e->GetName() : "";
    }

    // Runs frames of dt seconds until the current entry is name (at most n).
    static bool run_until(TarbellApplication& app, const std::string& name, int n,
                          double dt = 0.1) {
        // The name is checked before each frame, so no frame runs if the entry is already current;
        // after n Update and Render pairs it is checked one last time.
        for (int i = 0; i < n; ++i) {
            if (entry(app) == name)
                return true;
            app.Update(dt);
            app.Render();
        }
        return entry(app) == name;
    }

    // Calls the click listeners directly at (0,0), bypassing hit tests. The ASSERT returns from
    // this helper only, so the calling test goes on.
    static void click(game::Screen& screen, const char* name) {
        auto* button = screen.FindControl(Atom(name))->As<game::controls::Button>();
        ASSERT_NE(button, nullptr) << name;
        button->OnClickListeners()(game::controls::Point{0, 0});
    }

    tarbell::test::TempDir app_dir, data_home;
    // Points the program's application and data-home paths at the two temporary folders for the
    // fixture's lifetime.
    tarbell::test::PathScope paths{app_dir.path(), data_home.path()};
    tarbell::test::LogCapture log;
    // The scripted platform: desktop size, window state, message boxes recorded and answered from
    // answers, and script called on each pump.
    FakePlatform fake;
    // Filled by the devices factory in setup; it stays null until an application creates its
    // devices.
    NullDevices* devices = nullptr;
};

TEST_F(ShellTest, WideScreenChoiceFollowsTheDesktopAspect) {
    struct Case {
        Vector2i desktop;
        const char* definition;
    } cases[] = {
        {{1024, 768}, "data/tarbell.game"},
        {{1280, 1024}, "data/tarbell.game"},
        {{1920, 1080}, "data/tarbell_wide.game"},
        {{1440, 900}, "data/tarbell_wide.game"},
        // 4:3 and 16:9 are equally near at 1.5556: the tie counts as wide.
        {{14000, 9000}, "data/tarbell_wide.game"},
        {{1500, 1000}, "data/tarbell.game"},
    };
    // Each case builds a fresh GamePlatformInfo from the changed desktop. 1440 x 900 is 1.6,
    // nearer 1.778 than 1.333, so it counts as wide; 1500 x 1000 is 1.5, nearer 1.333, so it does
    // not.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop.x) + "x" + std::to_string(c.desktop.y));
        fake.desktop = c.desktop;
        tarbell::GamePlatformInfo info(fake);
        EXPECT_STREQ(tarbell::ChooseGameDefinition(info.IsWideScreen()), c.definition);
    }
    // The locale comes from the same platform info, read from the fake.
    EXPECT_EQ(tarbell::GamePlatformInfo(fake).GetLocale(), "en");
}

TEST_F(ShellTest, StartsIntoTheFlowAndFitsTheWindow) {
    auto app = start();
    EXPECT_EQ(TarbellApplication::Instance(), app.get());
    EXPECT_EQ(entry(*app), "Splash");
    EXPECT_NE(app->GetRoot()->GetScreenManager().GetCurrentScreen(), nullptr);
    EXPECT_EQ(app->LookupText("game_quit"), "Quit now?");
    // A missing key yields this fixed placeholder, not an empty string.
    EXPECT_EQ(app->LookupText("nothing"), "--- Not Found ---");
    EXPECT_NE(app->GetLoadingRoot().find_node(Atom("Progress"), true), nullptr);
    EXPECT_TRUE(app->UsesSystemCursor()) << "no cursor scene: the system cursor";
    // Start-up logs the first screen under frame number 0.
    EXPECT_NE(log.text().find("Frame 0: screen \"Splash\""), std::string::npos);
    // A frame: the screen goes to the device through the display.
    app->Update(0.05);
    app->Render();
    EXPECT_EQ(devices->display->presented, 1);
    EXPECT_GE(devices->display->lists, 1);

    // 1024 x 768 fits a 1280 x 1024 desktop as it is, centred.
    app->FitWindow();
    EXPECT_EQ(fake.client, (Vector2i{1024, 768}));
    EXPECT_EQ(fake.position, (Vector2i{128, 128}));
    EXPECT_FALSE(fake.fullscreen);
    // A video mode that asks for full screen gets it, once the window is up.
    devices->display->fullscreen = true;
    // FitWindow alone does not switch to full screen; the switch comes with the next Update.
    app->FitWindow();
    EXPECT_FALSE(fake.fullscreen);
    app->Update(0.05);
    EXPECT_TRUE(fake.fullscreen);
}

TEST_F(ShellTest, WideDefinitionIsFittedToASmallerDesktop) {
    auto app = make();
    app->Initialize("data/tarbell_wide.game");
    // The screen size comes from the definition's window, not from the desktop.
    EXPECT_EQ(app->GetScreenSize(), (Vector2i{1366, 768}));
    app->FitWindow();
    // The aspect is kept: 1180 * 768 / 1366 is about 663.4, which ends up as 663.
    EXPECT_EQ(fake.client, (Vector2i{1180, 663}));
}

TEST_F(ShellTest, FrameStepIsClampedForTheScreensButNotForTheRunTime) {
    auto app = start();
    bool ran = false;
    // The timer runs on the screens' clock, which advances by the clamped step.
    app->GetRoot()->GetTimerService().Schedule(0.15, [&] { ran = true; });
    // Clamped to 0.1, the first step leaves the screens at 0.1 s, short of 0.15; the second brings
    // them to 0.2 s, so the timer fires. The total time adds the raw steps: 0.5 + 0.5 = 1.0.
    EXPECT_TRUE(app->Update(0.5));
    EXPECT_FALSE(ran) << "the screens saw 0.1 s, not 0.5 s";
    EXPECT_TRUE(app->Update(0.5));
    EXPECT_TRUE(ran);
    EXPECT_DOUBLE_EQ(app->GetTotalTime(), 1.0);
    EXPECT_EQ(app->GetFrameNumber(), 2);
}

TEST_F(ShellTest, SplashShowsItsLogosThenLoadingOneFrameThenTheMenu) {
    auto app = start();
    // The splash builds itself on its first Update, so its backend and logos are checked only
    // after this call.
    app->Update(0.05); // the splash's OnInitialized
    auto* splash = dynamic_cast<tarbell::screens::SplashScreen*>(
        app->GetRoot()->GetScreenManager().GetCurrentScreen()->GetBackend());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetLogos(),
              (std::vector<std::string>{"data/splash/logo1", "data/splash/logo2"}));
    // Fade in 2 s, hold 1 s, cross-fade 2 s, hold 1 s, fade out 2 s.
    for (int i = 0; i < 78; ++i)
        app->Update(0.1);
    EXPECT_EQ(entry(*app), "Splash");
    ASSERT_TRUE(run_until(*app, "Loading", 5));
    // The loading backend exists only after this Update, so the cast below must come after it.
    app->Update(0.1); // the loading screen is built

    // The loading screen is drawn once, then leaves on its second frame.
    game::Screen* loading = app->GetRoot()->GetScreenManager().GetCurrentScreen();
    auto* backend = dynamic_cast<tarbell::screens::LoadingScreen*>(loading->GetBackend());
    ASSERT_NE(backend, nullptr);
    app->Render();
    EXPECT_TRUE(backend->HasRendered());
    EXPECT_FALSE(backend->HasLeft());
    EXPECT_EQ(entry(*app), "Loading");
    app->Update(0.1);
    app->Render();
    EXPECT_TRUE(backend->HasLeft());
    // The flow moves to Menu as soon as loading leaves, but the loading screen object stays
    // current until the next Update.
    EXPECT_EQ(entry(*app), "Menu");
    app->Update(0.1);
    EXPECT_NE(app->GetRoot()->GetScreenManager().GetCurrentScreen(), loading);
}

TEST_F(ShellTest, ThirdLogoIsShownOnlyWhenItsPngExists) {
    // The content is never decoded; the file only has to exist.
    write("data/splash/logo3.png", "any bytes: only opening it counts");
    auto app = start();
    app->Update(0.05);
    auto* splash = dynamic_cast<tarbell::screens::SplashScreen*>(
        app->GetRoot()->GetScreenManager().GetCurrentScreen()->GetBackend());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetLogos().size(), 3u);
}

TEST_F(ShellTest, SplashClickSkipsAheadAfterHalfASecond) {
    auto app = start();
    // The splash is built here, 0.1 s into its sequence.
    app->Update(0.1);
    game::Screen* screen = app->GetRoot()->GetScreenManager().GetCurrentScreen();
    auto* splash = dynamic_cast<tarbell::screens::SplashScreen*>(screen->GetBackend());
    ASSERT_NE(splash, nullptr);
    game::SequenceAnimation* sequence = splash->GetSequence();
    ASSERT_NE(sequence, nullptr);
    // Size counts the steps still to run; clicks remove finished ones from the front.
    const std::size_t steps = sequence->Size(); // 3 fades and 3 waits
    EXPECT_EQ(steps, 6u);

    // Three more steps make 0.4 s, under the half-second before a click can skip, so the sequence
    // is untouched.
    for (int i = 0; i < 3; ++i) // 0.4 s in: too early
        app->Update(0.1);
    click(*screen, "ScreenButton");
    EXPECT_EQ(sequence->Size(), steps);

    // Five more steps make 0.9 s, inside the 2 s first fade; the click ends that fade only,
    // leaving the hold in front (not a node animation).
    for (int i = 0; i < 5; ++i) // 0.9 s in, during the first fade: it completes, the hold stays
        app->Update(0.1);
    click(*screen, "ScreenButton");
    EXPECT_EQ(sequence->Size(), steps - 1);
    EXPECT_FALSE(sequence->Front()->IsNodeAnimation());

    // During the hold: the hold and the cross-fade after it end at once.
    click(*screen, "ScreenButton");
    EXPECT_EQ(sequence->Size(), steps - 3);
    EXPECT_FALSE(sequence->Front()->IsNodeAnimation());
}

TEST_F(ShellTest, MenuButtonTakesItsExitOnTheNextUpdate) {
    auto app = start();
    // Up to 200 frames cover the 8 s splash and the two frames of loading.
    ASSERT_TRUE(run_until(*app, "Menu", 200));
    // Like the loading screen, the menu needs one Update to be built and one more before its
    // buttons are bound; clicking earlier finds no listener.
    app->Update(0.1); // the menu is built
    app->Update(0.1); // and binds its buttons
    game::Screen* menu = app->GetRoot()->GetScreenManager().GetCurrentScreen();
    click(*menu, "playButton");
    EXPECT_EQ(entry(*app), "Level") << "the flow moves at once";
    EXPECT_EQ(app->GetRoot()->GetScreenManager().GetCurrentScreen(), menu)
        << "the screen on the next update";
    app->Update(0.1);
    EXPECT_NE(app->GetRoot()->GetScreenManager().GetCurrentScreen(), menu);
}

TEST_F(ShellTest, ExitEndsTheLoopWithoutAQuestion) {
    auto app = start();
    // The script runs on every platform pump; Exit on pump 3 stops the loop, with no question
    // asked.
    fake.script = [&](int pump, FakePlatform&) {
        if (pump == 3)
            app->Exit();
    };
    app->run();
    EXPECT_LT(fake.pumps(), 20);
    EXPECT_TRUE(fake.boxes.empty());
    // Once exited, Update returns false.
    EXPECT_FALSE(app->Update(0.1));
}

TEST_F(ShellTest, CloseAsksTheQuestionNoKeepsRunningYesEnds) {
    auto app = start();
    app->window().set_fullscreen(true);
    // Answers are used in order, one per box: the first close gets No, the second Yes.
    fake.answers = {Answer::no, Answer::yes};
    bool minimized_after_no = true;
    // Closes come on pumps 2 and 6; pump 4, between them, records the state left after the No.
    fake.script = [&](int pump, FakePlatform& f) {
        if (pump == 2 || pump == 6)
            f.inject([](FakePlatform::Sink& sink) { sink.on_close(); });
        if (pump == 4) {
            minimized_after_no = f.minimized;
            EXPECT_TRUE(app->IsRunning());
        }
    };
    app->run();
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].text, "Quit now?");
    EXPECT_EQ(fake.boxes[0].caption, "");
    EXPECT_EQ(fake.boxes[0].buttons, platform::MessageBoxButtons::yes_no);
    EXPECT_LT(fake.pumps(), 20) << "Yes ended the loop";
    // The box deactivated the game while it was open, but a full-screen
    // window is not minimised for the game's own question.
    EXPECT_FALSE(minimized_after_no);
    // The pause taken while the box was open is released again, and the game is active after the
    // loop.
    EXPECT_EQ(app->GetPauseCount(), 0);
    EXPECT_TRUE(app->IsActive());
}

TEST_F(ShellTest, WithoutAMessageBoxTheGameAsksInItsOwnDialog) {
    auto app = start();
    // Posts a key press straight to the input manager, as the keyboard device would.
    auto key = [](const char* name) {
        input::InputEvent e;
        e.device = "Keyboard";
        e.kind = input::kPressed;
        e.control = name;
        input::Manager::instance().Post(e);
    };
    // not_shown makes the platform decline each box, so the game falls back to its own dialog;
    // boxes still records each attempt.
    fake.answers = {Answer::not_shown, Answer::not_shown, Answer::not_shown};
    fake.script = [&](int pump, FakePlatform& f) {
        switch (pump) {
        case 2:
            f.inject([](FakePlatform::Sink& sink) { sink.on_close(); });
            break; // dialog opens
        case 4:
            key("Esc");
            break; // No
        case 6:
            f.inject([](FakePlatform::Sink& sink) { sink.on_close(); });
            break; // opens again
        case 8:
            f.inject([](FakePlatform::Sink& sink) { sink.on_close(); });
            break; // closed again: ends
        default:
            break;
        }
    };
    app->run();
    EXPECT_LT(fake.pumps(), 20);
    EXPECT_NE(log.text().find("asking in the game's own dialog: Quit now?"), std::string::npos);
    EXPECT_NE(log.text().find("Quit dialog: No"), std::string::npos);
    // Two attempts are recorded, for the closes at pumps 2 and 6; the close at pump 8 finds the
    // dialog open and ends the game without a box.
    EXPECT_EQ(fake.boxes.size(), 2u) << "the second close while the dialog is up asks nothing";
}

TEST_F(ShellTest, EnterInTheGameDialogEndsTheGame) {
    auto app = start();
    // A declined box again hands the question to the game's dialog, where Enter answers Yes.
    fake.answers = {Answer::not_shown};
    fake.script = [&](int pump, FakePlatform& f) {
        if (pump == 2)
            f.inject([](FakePlatform::Sink& sink) { sink.on_close(); });
        if (pump == 4) {
            input::InputEvent e;
            e.device = "Keyboard";
            e.kind = input::kPressed;
            e.control = "Enter";
            input::Manager::instance().Post(e);
        }
    };
    app->run();
    EXPECT_LT(fake.pumps(), 20);
    EXPECT_FALSE(app->IsRunning());
    EXPECT_NE(log.text().find("Quit dialog: Yes"), std::string::npos);
}

TEST_F(ShellTest, DeactivationPausesAndMinimisesAFullScreenWindow) {
    auto app = start();
    // Each deactivation adds one pause and shows the system cursor.
    app->OnDeactivate();
    EXPECT_FALSE(app->IsActive());
    EXPECT_EQ(app->GetPauseCount(), 1);
    EXPECT_TRUE(app->show_system_cursor());
    EXPECT_FALSE(fake.minimized) << "a window is not minimised";
    app->OnActivate();
    EXPECT_TRUE(app->IsActive());
    EXPECT_EQ(app->GetPauseCount(), 0);
    // An activation with no pause outstanding leaves the count at zero.
    app->OnActivate();
    EXPECT_EQ(app->GetPauseCount(), 0) << "never below 0";

    app->window().set_fullscreen(true);
    // Here a full-screen window is minimised, unlike the quit question in the close test.
    app->OnDeactivate();
    EXPECT_TRUE(fake.minimized);
}

TEST_F(ShellTest, StartUpErrorsNameThePlaceTheReasonAndTheFile) {
    struct Case {
        const char* name;
        std::function<void(ShellTest&)> prepare;
        const char* where;
        const char* description;
        const char* resource; // null: not a bad-resource error
    } cases[] = {
        {"truncated definition",
         [](ShellTest& t) { t.write("data/tarbell.game", "<Game><Window Width=\"1"); },
         "TarbellApplication::Initialize", "Failed to load root game resource",
         "data/tarbell.game"},
        {"missing definition",
         [](ShellTest& t) { std::filesystem::remove(t.app_dir.path() / "data/tarbell.game"); },
         "TarbellApplication::Initialize", "Failed to load root game resource",
         "data/tarbell.game"},
        {"window without height",
         [](ShellTest& t) {
             t.write("data/tarbell.game", "<Game><Window Width=\"1024\"/></Game>");
         },
         "game::GameDefinition::OnNode",
         "Screen node in game properties should specify both width and height",
         "data/tarbell.game"},
        {"missing loading scene",
         [](ShellTest& t) {
             std::filesystem::remove(t.app_dir.path() / "data/loading/loading.scene");
         },
         "TarbellApplication::Initialize", "Failed to load", "data/loading/loading.scene"},
        {"broken loading scene",
         [](ShellTest& t) { t.write("data/loading/loading.scene", "<Scene><Node"); },
         "TarbellApplication::Initialize", "Parse failed", "data/loading/loading.scene"},
    };
    // app is scoped to one iteration, so each application is destroyed before the next is made;
    // two alive at once are refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good files are restored first, so each case breaks only its own file.
        write_good_files();
        c.prepare(*this);
        auto app = make();
        try {
            app->Initialize("data/tarbell.game");
            ADD_FAILURE() << "no error";
        } catch (const GluckBadResource& e) {
            ASSERT_NE(c.resource, nullptr) << e.what();
            EXPECT_EQ(e.where(), c.where);
            EXPECT_EQ(e.description(), c.description);
            EXPECT_EQ(e.resource(), c.resource);
            const platform::ErrorReport report = platform::describe_error(e);
            // Resource errors map to this exit code and to a report with three lines, In,
            // Description and Resource.
            EXPECT_EQ(report.exit_code, 2000000001);
            EXPECT_EQ(report.text, std::string("In: ") + c.where + "\nDescription: " +
                                       c.description + "\nResource: " + c.resource + "\n");
        } catch (const Gluck& e) {
            EXPECT_EQ(c.resource, nullptr) << e.what();
            EXPECT_EQ(e.where(), c.where);
            EXPECT_EQ(e.description(), c.description);
            // Errors without a resource map to a different exit code.
            EXPECT_EQ(platform::describe_error(e).exit_code, 2000000002);
        }
    }
}

TEST_F(ShellTest, ABackEndNameRegisteredTwiceIsRefused) {
    tarbell::ShellSetup s = setup();
    // GameScreen is registered by the shell itself, so this second registration under the same
    // name throws during Initialize; the creator is never called.
    s.extra_backends = [](game::ScreenBackendFactory& factory) {
        factory.RegisterBackendCreator("GameScreen",
                                       [] { return std::unique_ptr<game::ScreenBackend>(); });
    };
    TarbellApplication app(fake, "Tarbell", "", std::move(s));
    try {
        app.Initialize("data/tarbell.game");
        ADD_FAILURE() << "no error";
    } catch (const GluckBadResource& e) {
        ADD_FAILURE() << "not a resource error: " << e.what();
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "game::ScreenBackendFactory::RegisterBackendCreator");
        EXPECT_EQ(e.description(),
                  "Tried to register more than one backend creator with the name \"GameScreen\"");
        EXPECT_EQ(platform::describe_error(e).exit_code, 2000000002);
    }
}

TEST_F(ShellTest, ASecondApplicationIsRefusedByTheFirstServiceThatExists) {
    auto app = make();
    try {
        // The first service to refuse the second application is the resource loader's creator, and
        // its error escapes from the constructor.
        auto second = make();
        ADD_FAILURE() << "a second application was made";
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::resource::ActiveMultithreaded::Creator::Creator");
        EXPECT_EQ(e.description(), "ActiveMultithreadedLoader::loader already exist");
    }
    // The refused construction leaves the first application as the instance.
    EXPECT_EQ(TarbellApplication::Instance(), app.get());
}

} // namespace

namespace {

TEST(FrameLimitOptions, AreTakenOutOfTheArgumentsAndCheckedBeforeTheStart) {
    struct Case {
        std::vector<std::string> args;
        long frames;
        std::string screenshot;
        std::vector<std::string> rest;
        std::string error; // empty: accepted
    } cases[] = {
        {{"-nofullscreen", "--frames", "120", "--screenshot", "out.png"},
         120,
         "out.png",
         {"-nofullscreen"},
         ""},
        {{"Starter"}, -1, "", {"Starter"}, ""},
        {{"--screenshot", "a b.png", "settings"}, -1, "a b.png", {"settings"}, ""},
        {{"--frames", "0"}, 0, "", {}, "--frames wants a positive number, not \"0\""},
        {{"--frames", "12x"}, 0, "", {}, "--frames wants a positive number, not \"12x\""},
        {{"--frames"}, 0, "", {}, "--frames wants a value"},
        {{"--screenshot", ""}, 0, "", {}, "--screenshot wants a file name"},
    };
    // A mutable copy of each case's arguments is handed over, because recognised options and their
    // values are taken out of it, leaving the rest in order. For example, "-nofullscreen --frames
    // 120 --screenshot out.png" leaves only -nofullscreen, with frames 120 and the screenshot
    // out.png. Without --frames, frames is -1; a failure returns nothing and fills error.
    for (Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        std::string error;
        std::vector<std::string> args = c.args;
        const auto options = kesto::lib3d::take_frame_limit_options(args, &error);
        if (!c.error.empty()) {
            EXPECT_FALSE(options);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->frames, c.frames);
        EXPECT_EQ(options->screenshot, c.screenshot);
        EXPECT_EQ(args, c.rest);
    }
}

TEST(FrameLimit, CountsPresentedFramesAndSaysWhatWasNotWritten) {
    // A limit of two presented frames, with a screenshot to take on the last one.
    kesto::lib3d::FrameLimit limit({.frames = 2, .screenshot = "shot.png"});
    EXPECT_FALSE(limit.is_last_frame());
    limit.after_present();
    // After one present, the next frame is the last.
    EXPECT_TRUE(limit.is_last_frame());
    limit.before_present(nullptr); // no GL device: nothing to capture
    limit.after_present();
    // The screenshot error names the file it could not write.
    EXPECT_TRUE(limit.finished());
    EXPECT_EQ(limit.screenshot_error(), "shot.png: no frame was drawn");
    // Default options ask for no screenshot, so the error is empty.
    EXPECT_EQ(kesto::lib3d::FrameLimit({}).screenshot_error(), "");
}

} // namespace

namespace {

} // namespace
