// The game screen in the application shell on the scripted platform and the
// null devices, with the game's built data and its real screen document:
// pausing and resuming, the question before leaving, the mana button, the
// store over the game, the windows at the end of a level and their exits,
// and a screen document that lacks a node.

#include "achievements/achievement_collection.h"
#include "fake_platform.h"
#include "game/animation/animation_player.h"
#include "game/controls/control.h"
#include "game/plain_screen.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "hud/game_hud.h"
#include "hud/player_progress.h"
#include "kesto/app/window.h"
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "kesto/resource/resource.h"
#include "level/level.h"
#include "level/shape.h"
#include "meta/profile_manager.h"
#include "screens/game_screen.h"
#include "sound/sound_cues.h"
#include "store/store_manager.h"
#include "tarbell_application.h"
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace tarbell;

namespace {

using namespace kesto;
using tarbell::MemoryProgress;
using tarbell::PlayerProgress;
using tarbell::TarbellApplication;
using tarbell::screens::GameScreen;

// A Display that draws onto the null hardware, so the shell's frame loop runs without a real
// device. BeginFrame reports false and skips start_scene when the device refuses the frame; Draw
// refills one member render list from the camera and the root node before handing it to the
// device.
class NullDisplay : public tarbell::Display {
public:
    explicit NullDisplay(lib3d::hard::null::NullHardware& device) : device_(device) {}
    bool BeginFrame() override {
        if (!device_.start_frame())
            return false;
        device_.start_scene(nullptr);
        return true;
    }
    lib3d::hard::Hardware& GetHardware() override { return device_; }
    void Draw(lib3d::node::Node& root, const lib3d::node::Camera& camera) override {
        // The list is a member reused on every call, so it is emptied first and holds only this
        // frame's nodes.
        list_.clear();
        camera.setup_render_list(list_, &device_);
        root.render_to_list(list_, &camera);
        device_.render(list_);
    }
    void DrawList(lib3d::hard::RenderList& list) override { device_.render(list); }
    void EndFrame() override { device_.stop_frame(); }
    bool WantsFullscreen() const override { return false; }

private:
    // Held by reference; the hardware itself is owned by the device manager in NullDevices.
    lib3d::hard::null::NullHardware& device_;
    lib3d::hard::RenderList list_;
};

// Device services for the shell: the null hardware, a display over it, a 512 by 512 windowed
// window, and the input creators for keyboard and mouse.
class NullDevices : public tarbell::DeviceServices {
public:
    explicit NullDevices(platform::Platform& platform) {
        // The manager takes ownership of the new hardware; the reference it returns is cast back
        // to the null type so the display and the public pointer can reach the concrete device.
        device = &static_cast<lib3d::hard::null::NullHardware&>(
            devices_.manager().add(std::make_unique<lib3d::hard::null::NullHardware>()));
        display = std::make_unique<NullDisplay>(*device);
        window_ = std::make_unique<WindowCreator>(platform, Vector2i{512, 512}, false);
    }
    tarbell::Display& GetDisplay() override { return *display; }

    // Set in the constructor; it points at hardware owned by devices_.
    lib3d::hard::null::NullHardware* device = nullptr;
    std::unique_ptr<NullDisplay> display;

private:
    lib3d::hard::ManagerCreator devices_;
    std::unique_ptr<WindowCreator> window_;
    input::Manager::Creator input_;
    input::hard::window::Creator keyboard_mouse_{true, true};
};

// Two Standard levels (the second locked) and one Zen level.
LevelManager TwoLevels() {
    // Entry 0 is Standard level 1 on level01, unlocked; entry 1 is Standard level 2 on level02,
    // locked; entry 2 is a Zen level that reuses number 1 and level01 in its own mode.
    std::vector<LevelProfile> levels(3);
    levels[0] = {1, GameMode::Standard, "level01", false, false, 0, ""};
    levels[1] = {2, GameMode::Standard, "level02", true, false, 0, ""};
    levels[2] = {1, GameMode::Zen, "level01", false, false, 0, ""};
    return LevelManager(std::move(levels));
}

// The test's screen flow, starting at Game. Each Exit maps a name the game screen leaves by to an
// entry, so a test can tell which exit a button took from the entry name it lands on: Menu, Home,
// Complete or Store. Restart leads back to Game itself, and the tests show that this builds a
// fresh game screen. Menu, Home and Complete all share the plain screen.
const char* const kFlow = R"(<Flow Start="Game">
  <Entry Name="Game"><Screen><Resource Path="data/test/game.screen"/></Screen>
    <Exit Name="Menu" Entry="Menu"/>
    <Exit Name="MainMenu" Entry="Home"/>
    <Exit Name="Restart" Entry="Game"/>
    <Exit Name="Store" Entry="Store"/>
    <Exit Name="GameComplete" Entry="Complete"/>
  </Entry>
  <Entry Name="Menu"><Screen><Resource Path="data/test/plain.screen"/></Screen></Entry>
  <Entry Name="Home"><Screen><Resource Path="data/test/plain.screen"/></Screen></Entry>
  <Entry Name="Complete"><Screen><Resource Path="data/test/plain.screen"/></Screen></Entry>
  <Entry Name="Store"><Screen><Resource Path="data/test/store.screen"/></Screen></Entry>
</Flow>)";

// Fixture that builds an application directory for each test. Most of the built data is linked in,
// while the game definitions, the flow and the plain screen are written by the test. The real game
// and store screens are copied to data/test so that tests can overwrite them. Start runs the
// shell, and the helpers find controls and nodes on whichever screen is current.
class GameScreenTest : public testing::Test {
public:
    GameScreenTest() {
        namespace fs = std::filesystem;
        // The built data, but the game definitions and the flow are the test's.
        const fs::path from = TARBELL_BUILT_DATA;
        // Every top-level item of the built data is linked into the app's data directory, except
        // names starting with tarbell or flow, which the test writes itself; create_directories
        // does nothing once the directory exists.
        for (const auto& item : fs::directory_iterator(from)) {
            const std::string name = item.path().filename().string();
            if (name.starts_with("tarbell") || name.starts_with("flow"))
                continue;
            fs::create_directories(app_dir.path() / "data");
            fs::create_symlink(item.path(), app_dir.path() / "data" / name);
        }
        // Both definitions get identical content: a 1024 by 768 window, the test flow and the
        // built strings.
        for (const char* definition : {"data/tarbell.game", "data/tarbell_wide.game"})
            app_dir.write(definition, R"(<Game>
  <Window Width="1024" Height="768"/>
  <ScreenFlow><Resource Path="data/test/flow.xml"/></ScreenFlow>
  <Strings><Resource Path="data/strings.xml"/></Strings>
</Game>)");
        app_dir.write("data/test/flow.xml", kFlow);
        // The plain screen has a single Title text node and a parallel camera sized to the 1024 by
        // 768 design; its PlainTestScreen backend is registered in Start.
        app_dir.write("data/test/plain.scene", "<Scene><Text Name=\"Title\"/></Scene>");
        app_dir.write("data/test/plain.screen", R"(<Screen BackendClass="PlainTestScreen"><Scene>
  <Resource Path="data/test/plain.scene"/><Camera><CameraParallel Width="1024" Height="768"/></Camera></Scene>
</Screen>)");
        // The game screen is copied rather than linked, so rewriting data/test/game.screen in the
        // last two tests leaves the built data untouched.
        std::ifstream screen(from / "screens" / "game.screen");
        std::string text((std::istreambuf_iterator<char>(screen)),
                         std::istreambuf_iterator<char>());
        app_dir.write("data/test/game.screen", text);
        // The game's own store over the game.
        std::ifstream store(from / "screens" / "store.screen");
        app_dir.write("data/test/store.screen", std::string((std::istreambuf_iterator<char>(store)),
                                                            std::istreambuf_iterator<char>()));
        // The fixture's in-memory progress becomes the installed player progress, and the level to
        // play is cleared, so each test starts on the default level unless it sets one before
        // Start.
        PlayerProgress::Install(&player);
        GameScreen::ClearLevelToPlay();
    }
    ~GameScreenTest() override {
        // The application goes first, while the progress it started with is still installed; only
        // then are both globals emptied for the next test.
        app_.reset();
        PlayerProgress::Install(nullptr);
        GameScreen::ClearLevelToPlay();
    }

    // Builds the shell with the null devices, the default resource manager, null sound and the
    // plain test backend, then initialises it from tarbell.game. Three counting frames follow so
    // the first entry, Game, is on screen. A test must set its level or rewrite data before
    // calling this. A broken screen document makes this call throw, as the last two tests expect.
    TarbellApplication& Start() {
        tarbell::ShellSetup s;
        s.devices = [](platform::Platform& platform) {
            return std::make_unique<NullDevices>(platform);
        };
        s.file_system = [] { resource::install_manager_factory(resource::default_manager); };
        s.sound_manager = [] { return std::make_shared<noise::Manager::Creator>(); };
        s.sound_back_ends = [] { return std::make_shared<noise::hard::null::Creator>(); };
        s.extra_backends = [](game::ScreenBackendFactory& factory) {
            factory.RegisterBackendCreator("PlainTestScreen", game::PlainScreenBackend::Creator());
        };
        app_ = std::make_unique<TarbellApplication>(fake, "Tarbell", "", std::move(s));
        app_->Initialize("data/tarbell.game");
        Frames(3);
        return *app_;
    }

    // n frames in which the screens update: while resources are still being
    // read in the background the program skips its screens, so such frames
    // do not count.
    void Frames(int n, double dt = 0.05) {
        // A frame counts only when no resource reads are pending. Such frames get the full dt; the
        // others get zero time and a 1 ms sleep. turns caps the loop at 20000 iterations, so a
        // load that never finishes ends the loop early with fewer than n counted frames instead of
        // hanging.
        for (int i = 0, turns = 0; i < n && turns < 20000; ++turns) {
            const bool counts = app_->largest_pending() == 0;
            app_->Update(counts ? dt : 0.0);
            app_->Render();
            if (counts)
                ++i;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Name of the current flow entry, or empty when there is none.
    std::string Entry() const {
        auto* e = app_->GetRoot()->GetScreenManager().GetCurrentEntry();
        return e ? e->GetName() : "";
    }
    game::Screen& Screen() const { return *app_->GetRoot()->GetScreenManager().GetCurrentScreen(); }
    // The game backend of the current screen, or null when no screen is current or the backend is
    // of another type, such as the store or the plain screen.
    GameScreen* Game() const {
        auto* screen = app_->GetRoot()->GetScreenManager().GetCurrentScreen();
        return screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    }
    game::controls::Control& Control(const char* name) const {
        // A missing control throws with its name instead of yielding null, so the failing test
        // says which control was absent.
        game::controls::Control* control = Screen().FindControl(Atom(name));
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }
    bool Enabled(const char* name) const { return Control(name).IsEnabled(); }
    // A click in the middle of the button, as the pointer routing makes it.
    void Press(const char* name) const {
        // As gives null for a control that is not a button; the ASSERT then returns from Press
        // without clicking.
        auto* button = Control(name).As<game::controls::Button>();
        ASSERT_NE(button, nullptr) << name;
        // The click stays at the origin unless the hit shape is a rectangle. For a rectangle with
        // left 100, width 40, bottom 20 and height 10, the centre is (120, 25).
        Vector2f centre{0, 0};
        if (auto* rect = dynamic_cast<game::controls::RectangleHitShape*>(button->GetHitShape()))
            centre = {rect->GetRect().left + rect->GetRect().width / 2,
                      rect->GetRect().bottom + rect->GetRect().height / 2};
        // OnClick is called directly, with no pointer routing; the tests rely on a press on a
        // disabled button having no effect.
        button->OnClick(centre);
    }
    lib3d::node::Node* Node(const char* name) const {
        // Searches the whole tree under the screen's root and returns null when no node has the
        // name.
        return Screen().GetRootNode().find_node(Atom(name), true);
    }
    bool Shown(const char* name) const {
        // False for a missing node as well as for a hidden one.
        lib3d::node::Node* node = Node(name);
        return node && node->is_visible();
    }
    std::u16string TextOf(const char* name) const {
        // Empty when the node is missing or is not a text node.
        auto* text = dynamic_cast<lib3d::node::Text*>(Node(name));
        return text ? text->get_text() : u"";
    }
    // Plays until the level's end has been reported.
    void PlayToTheEnd(Level& level) {
        // Up to 2000 frames of 0.05 s, which is 100 s of game time, for the level to report its
        // end; the ASSERT then stops the calling test if the end never came.
        for (int i = 0; i < 2000 && !level.EndResult().reported; ++i)
            Frames(1, 0.05);
        ASSERT_TRUE(level.EndResult().reported);
        Frames(12); // the window slides in
    }

    // The store's way back.
    void PopStore() {
        // Valid only while the store is current; ButtonBack is a control of the store screen.
        ASSERT_EQ(Entry(), "Store");
        Press("ButtonBack");
    }

    // Order matters: the directories come before the path scope that points at them, and app_ is
    // declared last so it is destroyed first.
    tarbell::test::TempDir app_dir, data_home;
    tarbell::test::PathScope paths{app_dir.path(), data_home.path()};
    tarbell::test::LogCapture log;
    tarbell::test::FakePlatform fake;
    // Installed in the constructor; tests change its wallet and catalogue directly and read back
    // saves and flags.
    MemoryProgress player{TwoLevels(), 0};
    std::unique_ptr<TarbellApplication> app_;
};

TEST_F(GameScreenTest, StartsPlayingTheLevelWithItsHud) {
    // With no level set, the first Standard level, level01, is played. While playing, only pause
    // and mana are enabled; every panel, dialog and end-window button is disabled and the panels
    // are hidden. The HUD has one slot per star of the level's goal, and 40 frames of 0.05 s make
    // 2 s of play.
    Start();
    GameScreen* game = Game();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetLevel(), nullptr);
    ASSERT_NE(game->GetHud(), nullptr);
    EXPECT_EQ(GameScreen::Current(), game);
    EXPECT_EQ(game->GetLevelFile(), "data/levels/level01.xml");
    EXPECT_TRUE(Enabled("PauseButton"));
    EXPECT_TRUE(Enabled("ManaButton"));
    for (const char* name : {"ReturnBTN", "ManaBTN", "ExitButton", "RestartButton", "MainMenuBTN",
                             "dialogYes", "dialogNo", "FinishButtonBack", "GameoverButtonRestart"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_FALSE(Shown("Pause"));
    EXPECT_FALSE(Shown("YesNoDialog"));
    EXPECT_EQ(game->GetHud()->SlotCount(), game->GetLevel()->Parameters().starCountGoal);
    Frames(40);
    EXPECT_GT(game->GetLevel()->PlayTime(), 1.5f);
    EXPECT_FALSE(game->GetLevel()->Shapes().empty());
}

TEST_F(GameScreenTest, TrophyNoticesRunOnWhileTheEndWindowIsUp) {
    // The notices play on the shared player; after the level's end nothing
    // but the screen moves it.
    Start();
    Level& level = *Game()->GetLevel();
    level.Lose();
    PlayToTheEnd(level);
    // The wait lasts 0.5 s and twelve frames of 0.05 s give 0.6 s, so the callback has run only if
    // the screen keeps advancing the player after the end.
    bool done = false;
    auto wait = std::make_unique<game::WaitAnimation>(0.5f);
    wait->SetFinishedCallback([&done](game::BaseAnimation&) { done = true; });
    game::AnimationPlayer::Instance().Play("test", std::move(wait));
    Frames(12);
    EXPECT_TRUE(done);
    // Cleared so this animation does not carry over on the shared player into the next test.
    game::AnimationPlayer::Instance().Clear();
}

TEST_F(GameScreenTest, AFieldClickReachesTheShapeUnderThePointer) {
    Start();
    GameScreen& game = *Game();
    Level& level = *game.GetLevel();
    EXPECT_EQ(game.GetDesignSize(), (Vector2f{1024, 768}));
    // 120 frames, 6 s of play, give the level time to put out shapes.
    Frames(120);
    ASSERT_FALSE(level.Shapes().empty());
    const Vector2f target = level.Shapes().front()->Position();
    // Field coordinates become axes from -1 to 1: x is shifted by the level's offset and divided
    // by half of the 1024 width, and y is flipped over half of the 768 height. A shape at (512,
    // 384) with a zero offset gives (0, 0).
    const Vector2f axes{(target.x + level.EffectiveOffsetX()) / 512.0f - 1.0f,
                        1.0f - target.y / 384.0f};
    game.ClickAt(axes);
    const ClickOutcome& click = level.LastClick();
    EXPECT_NE(click.result, ClickResult::None);
    EXPECT_NE(click.result, ClickResult::Field) << "the click missed the shape";
    EXPECT_NEAR(click.position.x, target.x, 0.5f);
    EXPECT_NEAR(click.position.y, target.y, 0.5f);

    // No clicks reach the field while paused.
    Press("PauseButton");
    // The paused screen drops this click, so LastClick still holds the earlier position.
    game.ClickAt({0, 0.5f});
    EXPECT_NEAR(level.LastClick().position.x, target.x, 0.5f);
}

TEST_F(GameScreenTest, ManaShowsItsRedZone) {
    Start();
    GameScreen& game = *Game();
    Level& level = *game.GetLevel();
    // The text drops the fraction, so 15.9 shows as 15 and 14.9 as 14. The red zone begins between
    // those two values, and adding 20 to 14.9 gives 34.9, shown as 34 and out of danger. The
    // twelve frames let the HUD count to each new value.
    level.AddMana(-84.1f); // 15.9
    Frames(12);
    EXPECT_EQ(game.GetHud()->ManaText(), u"15/100");
    EXPECT_FALSE(game.GetHud()->InDanger());
    level.AddMana(-1.0f); // 14.9
    Frames(12);
    EXPECT_TRUE(game.GetHud()->InDanger());
    EXPECT_EQ(game.GetHud()->ManaText(), u"14/100");
    level.AddMana(20);
    Frames(12);
    EXPECT_FALSE(game.GetHud()->InDanger());
    EXPECT_EQ(game.GetHud()->ManaText(), u"34/100");
}

TEST_F(GameScreenTest, PauseTwiceIsOnePauseAndResumeRunsTheLevelAgain) {
    TarbellApplication& app = Start();
    GameScreen& game = *Game();
    Level& level = *game.GetLevel();
    Frames(10);

    Press("PauseButton");
    // The pause holds one count on the sound cue service, and the disabled second press must not
    // add another.
    Press("PauseButton"); // disabled by the first press
    EXPECT_TRUE(game.IsPaused());
    EXPECT_FALSE(Enabled("PauseButton"));
    EXPECT_FALSE(Enabled("ManaButton"));
    EXPECT_TRUE(Enabled("ReturnBTN"));
    EXPECT_TRUE(Enabled("MainMenuBTN"));
    EXPECT_EQ(tarbell::SoundCueService::Instance().PauseCount(), 1);
    // The panel flag and the application's flag turn true only once the panel has slid in, ten
    // frames later.
    EXPECT_FALSE(GameScreen::IsPausePanelShown()) << "still sliding in";
    EXPECT_FALSE(app.QueryGameScreenFlag());
    const float time = level.PlayTime();
    Frames(10);
    EXPECT_TRUE(GameScreen::IsPausePanelShown());
    EXPECT_TRUE(app.QueryGameScreenFlag());
    EXPECT_TRUE(Shown("Pause"));
    EXPECT_TRUE(Shown("Options"));
    // Options slides in to x = 0 and, after resuming, back out to -600 scaled by the level's
    // scale.
    EXPECT_FLOAT_EQ(Node("Options")->get_position().x, 0.0f);
    EXPECT_EQ(level.PlayTime(), time) << "the level stands still while paused";

    // Resuming switches the flags and buttons at once, while the panel slides out over the
    // following frames; the test expects play time to advance only after that.
    Press("ReturnBTN");
    EXPECT_FALSE(game.IsPaused());
    EXPECT_FALSE(GameScreen::IsPausePanelShown());
    EXPECT_TRUE(Enabled("PauseButton"));
    EXPECT_FALSE(Enabled("ReturnBTN"));
    EXPECT_EQ(tarbell::SoundCueService::Instance().PauseCount(), 0);
    Frames(10);
    EXPECT_FALSE(Shown("Options"));
    EXPECT_FALSE(Shown("Pause"));
    EXPECT_FLOAT_EQ(Node("Options")->get_position().x, -600.0f * level.Scale());
    Frames(10);
    EXPECT_GT(level.PlayTime(), time) << "running again once the panel has gone";

    // Esc pauses and resumes too.
    input::InputEvent esc;
    // Two Esc presses toggle the pause on and then off again, and the screen stays on the Game
    // entry.
    esc.device = "Keyboard";
    esc.kind = input::kPressed;
    esc.control = "Esc";
    game.OnEvent(esc);
    EXPECT_TRUE(game.IsPaused());
    input::InputEvent again;
    again.device = "Keyboard";
    again.kind = input::kPressed;
    again.control = "Esc";
    game.OnEvent(again);
    EXPECT_FALSE(game.IsPaused());
    EXPECT_EQ(Entry(), "Game");
}

TEST_F(GameScreenTest, DeactivationPausesAndActivationDoesNotResume) {
    TarbellApplication& app = Start();
    GameScreen& game = *Game();
    // Deactivating pauses the game, but activating does not resume it and the pause panel still
    // comes up; a second deactivation leaves it paused instead of toggling.
    app.OnDeactivate();
    EXPECT_TRUE(game.IsPaused());
    app.OnActivate();
    Frames(10);
    EXPECT_TRUE(game.IsPaused());
    EXPECT_TRUE(GameScreen::IsPausePanelShown());
    app.OnDeactivate();
    EXPECT_TRUE(game.IsPaused()) << "a second deactivation keeps it paused";
}

TEST_F(GameScreenTest, ManaButtonBuysFromTheWallet) {
    struct Case {
        int wallet;
        float mana;
        float manaAfter;
        int walletAfter;
    };
    // Traced against a reserve of 100. With 10 points and mana 50, all 10 points go into the
    // reserve, giving 60. With 200 points and mana 90, only 10 fit, leaving 190. Mana 40 takes 15,
    // reaching 55 and leaving 185. Mana 96 is within 5 of full, so nothing is bought.
    const Case cases[] = {
        {10, 50, 60, 0},          // less than 15 points: all of them
        {200, 90, 100, 190},      // above 85: what fills the reserve
        {200, 40, 55, 185},       // else 15
        {200, 96, 96, 200},       // within 5 of full: nothing
        {100000, 40, 55, 100000}, // endless mana: the wallet stays
    };
    Start();
    GameScreen& game = *Game();
    Level& level = *game.GetLevel();
    // Each case sets the wallet and the mana afresh on the same level, so no case depends on an
    // earlier one, and none of the wallets sends the screen to the store.
    for (const Case& c : cases) {
        player.SetManaPoints(c.wallet);
        level.Mana().Set(c.mana);
        Press("ManaButton");
        EXPECT_FLOAT_EQ(level.Mana().Get(), c.manaAfter) << c.wallet << " points, mana " << c.mana;
        EXPECT_EQ(player.ManaPoints(), c.walletAfter) << c.wallet << " points, mana " << c.mana;
        EXPECT_EQ(Entry(), "Game");
    }
    // The HUD counts to the new mana.
    player.SetManaPoints(50);
    // 50 points and mana 20 buy 15, leaving 35 mana and 35 points, which the HUD shows after
    // counting.
    level.Mana().Set(20);
    Press("ManaButton");
    Frames(12);
    EXPECT_EQ(game.GetHud()->ManaText(), u"35/100");
    EXPECT_EQ(game.GetHud()->WalletText(), u"35");
}

TEST_F(GameScreenTest, EmptyWalletOpensTheStoreAndTheLevelWaitsForIt) {
    Start();
    GameScreen* game = Game();
    Level* level = game->GetLevel();
    Frames(5);
    // With the wallet the fixture starts with, the mana button pushes the Store entry instead of
    // buying, and the game screen stays current underneath.
    Press("ManaButton");
    Frames(2);
    EXPECT_EQ(Entry(), "Store");
    EXPECT_EQ(GameScreen::Current(), game) << "the game stays below the store";
    const float time = level->PlayTime();
    // The player buys endless mana in the store, then comes back.
    player.SetManaPoints(PlayerProgress::kEndlessManaPoints);
    // Mana is lowered to 30 while the store is up, so the return with an endless wallet must
    // refill the reserve to 100.
    level->Mana().Set(30);
    PopStore();
    Frames(3);
    EXPECT_EQ(Entry(), "Game");
    ASSERT_EQ(Game(), game) << "the same level, not a new one";
    EXPECT_EQ(game->GetLevel(), level);
    EXPECT_FLOAT_EQ(level->Mana().Get(), 100.0f) << "endless mana fills the reserve";
    EXPECT_EQ(game->GetHud()->WalletText(), u"8") << "the infinity sign";
    Frames(5);
    EXPECT_GT(level->PlayTime(), time);
}

TEST_F(GameScreenTest, StoreOverTheGameGrantsAPackAtOnceAndGoesBack) {
    Start();
    GameScreen* game = Game();
    Frames(5);
    Press("ManaButton");
    Frames(2);
    ASSERT_EQ(Entry(), "Store");
    PlayerProfile& profile = ProfileManager::Instance()->Current();
    const int before = profile.manaPoints;
    const tarbell::StoreManager& store = tarbell::StoreManager::Instance();
    // On opening, the price text shows the first pack's price.
    EXPECT_EQ(TextOf("PriceText"), std::u16string(store.At(0).price));
    // Button4 is the fourth pack, At(3); each press adds its points to the profile at once, so two
    // presses add twice as much.
    Press("Button4");
    EXPECT_EQ(profile.manaPoints, before + store.At(3).points) << "granted at once";
    Press("Button4");
    EXPECT_EQ(profile.manaPoints, before + 2 * store.At(3).points);
    EXPECT_FALSE(TextOf("StatusText").empty()) << "the player is told what was given";
    // Saved at once: a fresh read of the slot has the new wallet.
    const std::string path =
        ProfileManager::Instance()->SlotPath(ProfileManager::Instance()->CurrentIndex());
    // A second profile reads the slot file; SetSaveOnDestroy(false) keeps it from saving when
    // destroyed.
    PlayerProfile saved(path, LevelManager(), nullptr);
    saved.SetSaveOnDestroy(false);
    const std::string bytes = tarbell::test::read_file(path);
    saved.Read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(saved.manaPoints, profile.manaPoints);
    PopStore();
    Frames(3);
    EXPECT_EQ(Entry(), "Game");
    EXPECT_EQ(Game(), game);
}

TEST_F(GameScreenTest, QuestionAnsweredNoThenYes) {
    Start();
    GameScreen* game = Game();
    Press("PauseButton");
    Frames(10);

    // Restart and Exit each open the yes/no dialog with their own question. While the dialog is
    // up, the pause panel's buttons are disabled and the dialog's are enabled. No closes the
    // dialog and returns to the same paused screen.
    Press("RestartButton");
    EXPECT_TRUE(game->IsConfirming());
    EXPECT_TRUE(Shown("YesNoDialog"));
    EXPECT_EQ(TextOf("DialogText"), u"Start this level again from the beginning?");
    EXPECT_FALSE(Enabled("ReturnBTN"));
    EXPECT_TRUE(Enabled("dialogYes"));
    Press("dialogNo");
    EXPECT_FALSE(Shown("YesNoDialog"));
    EXPECT_TRUE(Enabled("ReturnBTN"));
    EXPECT_FALSE(Enabled("dialogNo"));
    EXPECT_TRUE(game->IsPaused());
    Frames(2);
    EXPECT_EQ(Entry(), "Game");
    EXPECT_EQ(Game(), game);

    Press("RestartButton");
    // Yes to Restart reenters Game with a new screen. A pause count of 0 afterwards shows that the
    // old screen released its pause.
    Press("dialogYes");
    Frames(3);
    EXPECT_EQ(Entry(), "Game");
    ASSERT_NE(Game(), nullptr);
    EXPECT_NE(Game(), game) << "a fresh game screen";
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_EQ(tarbell::SoundCueService::Instance().PauseCount(), 0)
        << "the old screen gave its pause back";

    Press("PauseButton");
    // Yes to Exit leads to the Menu entry, and no game screen remains current.
    Press("ExitButton");
    EXPECT_EQ(TextOf("DialogText"), u"Leave this level? It will count as not finished.");
    Press("dialogYes");
    Frames(3);
    EXPECT_EQ(Entry(), "Menu");
    EXPECT_EQ(GameScreen::Current(), nullptr);
}

TEST_F(GameScreenTest, MainMenuButtonTakesItsOwnExit) {
    Start();
    Press("PauseButton");
    // MainMenuBTN, confirmed with Yes, lands on Home rather than Menu.
    Press("MainMenuBTN");
    Press("dialogYes");
    Frames(3);
    EXPECT_EQ(Entry(), "Home");
}

TEST_F(GameScreenTest, LostLevelShowsTheGameOverWindowAndRestarts) {
    Start();
    GameScreen* game = Game();
    Level& level = *game->GetLevel();
    level.Lose();
    PlayToTheEnd(level);
    EXPECT_TRUE(game->IsFinished());
    // The end of the level is saved exactly once; the game-over window shows 0 earned and 1 turn.
    EXPECT_EQ(player.Saves(), 1);
    EXPECT_FALSE(Enabled("PauseButton"));
    EXPECT_FALSE(Enabled("ManaButton"));
    EXPECT_TRUE(Shown("GameoverWindow"));
    EXPECT_FALSE(Shown("FinishWindow"));
    EXPECT_EQ(TextOf("GameoverEarned"), u"0");
    EXPECT_EQ(TextOf("GameoverTurns"), u"1");
    EXPECT_TRUE(Enabled("GameoverButtonRestart"));
    EXPECT_FALSE(Enabled("FinishButtonContinue"));
    EXPECT_EQ(player.Catalogue()->GetLevelProfile(1).bestScore, 0)
        << "a lost Standard level records nothing";

    // Restart does not leave at once: two frames later the same screen is still current while the
    // window slides out, and twelve frames after that a new screen has replaced it.
    Press("GameoverButtonRestart");
    Frames(2);
    EXPECT_EQ(Entry(), "Game") << "the window slides out first";
    EXPECT_EQ(Game(), game);
    Frames(12);
    ASSERT_NE(Game(), nullptr);
    EXPECT_NE(Game(), game);
}

TEST_F(GameScreenTest, GameOverBackAndStore) {
    // Level 1 is set explicitly, so the test can check that leaving clears it.
    GameScreen::SetLevelToPlay(player.Catalogue()->GetLevelProfile(1));
    Start();
    Level& level = *Game()->GetLevel();
    level.Lose();
    PlayToTheEnd(level);
    // The store button pushes Store straight over the ended game, and popping the store returns to
    // the same game-over window; Back then goes to Menu once the window has slid out.
    Press("GameoverButtonStore");
    Frames(2);
    EXPECT_EQ(Entry(), "Store") << "at once, pushed";
    PopStore();
    Frames(3);
    EXPECT_EQ(Entry(), "Game");
    EXPECT_TRUE(Shown("GameoverWindow"));
    Press("GameoverButtonBack");
    Frames(14);
    EXPECT_EQ(Entry(), "Menu");
    EXPECT_FALSE(GameScreen::LevelToPlay().has_value()) << "the menu chooses the next level anew";
}

TEST_F(GameScreenTest, WonLevelShowsTheCompleteWindowAndContinuesToTheNextLevel) {
    Start();
    Level& level = *Game()->GetLevel();
    level.Win();
    PlayToTheEnd(level);
    EXPECT_TRUE(Shown("FinishWindow"));
    EXPECT_FALSE(Shown("GameoverWindow"));
    const LevelManager& catalogue = *player.Catalogue();
    const int best = catalogue.GetLevelProfile(1).bestScore;
    // The finish window shows the level's score and the Standard total from the catalogue. The
    // score becomes level 1's best, and winning unlocks level 2.
    EXPECT_EQ(TextOf("FinishEarned"), kesto::to_wide(std::to_string(level.Score().Get())));
    EXPECT_EQ(TextOf("FinishTotalScore"),
              kesto::to_wide(std::to_string(catalogue.ModeTotal(GameMode::Standard))));
    EXPECT_EQ(best, level.Score().Get());
    EXPECT_FALSE(catalogue.GetLevelProfile(2).locked) << "winning opened the next level";

    // Continue reenters Game with level 2 set as the level to play, and the new screen loads
    // level02.
    Press("FinishButtonContinue");
    Frames(14);
    EXPECT_EQ(Entry(), "Game");
    ASSERT_TRUE(GameScreen::LevelToPlay().has_value());
    EXPECT_EQ(GameScreen::LevelToPlay()->number, 2);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLevelFile(), "data/levels/level02.xml");
    EXPECT_EQ(Game()->GetLevel()->Entry().number, 2);
}

TEST_F(GameScreenTest, CompletingEveryStandardLevelTheFirstTimeLeadsToGameComplete) {
    // Giving level 2 a best score beforehand means that winning level 1 completes every Standard
    // level; Back then leads to Complete and records that the game complete screen was shown.
    player.Catalogue()->GetLevelProfile(2).bestScore = 500;
    Start();
    Level& level = *Game()->GetLevel();
    level.Win();
    PlayToTheEnd(level);
    Press("FinishButtonBack");
    Frames(14);
    EXPECT_EQ(Entry(), "Complete");
    EXPECT_TRUE(player.GameCompleteShown());
}

TEST_F(GameScreenTest, AfterTheLastLevelContinueGoesToTheMenu) {
    // With game complete already shown and level 2 the last Standard level, Continue has no next
    // level and leads to Menu.
    player.SetGameCompleteShown();
    GameScreen::SetLevelToPlay(player.Catalogue()->GetLevelProfile(2));
    Start();
    EXPECT_EQ(Game()->GetLevelFile(), "data/levels/level02.xml");
    Level& level = *Game()->GetLevel();
    level.Win();
    PlayToTheEnd(level);
    Press("FinishButtonContinue");
    Frames(14);
    EXPECT_EQ(Entry(), "Menu");
}

TEST_F(GameScreenTest, ADocumentWithoutANodeIsRefusedNamingTheFileAndTheNode) {
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(TARBELL_BUILT_DATA) / "screens" / "game.scene");
    std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream screen_in(fs::path(TARBELL_BUILT_DATA) / "screens" / "game.screen");
    std::string screen((std::istreambuf_iterator<char>(screen_in)),
                       std::istreambuf_iterator<char>());
    // 23 is the length of data/screens/game.scene, so the screen document's scene path is swapped
    // for the test copy.
    screen.replace(screen.find("data/screens/game.scene"), 23, "data/test/game.scene");
    // Each listed node in turn is renamed in a fresh copy of the scene. Start must then throw
    // GluckBadResource naming the screen file, with the node's quoted name in the message.
    for (const char* node :
         {"Pause", "Options", "YesNoDialog", "DialogText", "score_label", "Placeholder"}) {
        SCOPED_TRACE(node);
        std::string broken = scene;
        const std::string name = std::string("Name=\"") + node + "\"";
        broken.replace(broken.find(name), name.size(), "Name=\"Renamed\"");
        app_dir.write("data/test/game.scene", broken);
        app_dir.write("data/test/game.screen", screen);
        try {
            Start();
            ADD_FAILURE() << "accepted";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.resource(), "data/test/game.screen");
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + node + "\""),
                      std::string::npos)
                << e.what();
        }
        // app_ was assigned before Initialize threw, so it is reset before the next iteration's
        // Start.
        app_.reset();
    }
}

TEST_F(GameScreenTest, AMissingButtonIsNamed) {
    std::ifstream in(std::filesystem::path(TARBELL_BUILT_DATA) / "screens" / "game.screen");
    std::string screen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Renaming a Button element in the screen document must make Start throw a Gluck whose message
    // contains "Unable to find key" followed by the button's name.
    for (const char* button : {"PauseButton", "dialogNo", "GameoverButtonStore"}) {
        SCOPED_TRACE(button);
        std::string broken = screen;
        const std::string name = std::string("<Button Name=\"") + button + "\"";
        broken.replace(broken.find(name), name.size(), "<Button Name=\"Renamed\"");
        app_dir.write("data/test/game.screen", broken);
        try {
            Start();
            ADD_FAILURE() << "accepted";
        } catch (const kesto::Gluck& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("Unable to find key ") + button),
                      std::string::npos)
                << e.what();
        }
        app_.reset();
    }
}

} // namespace
