/*
 * Exercises lib3d::Application in several areas. It picks a video mode from the stored settings
 * file or the hooks, and enters and leaves the loading state from pending finishers and background
 * texture loads. It also covers the cursor scene with its animation, errors that name the scene
 * file, and advancing the Soul registry from Update. The fixture installs the resource manager
 * factory, registers node types and adds a NullHardware. It then holds the data directories, log
 * capture, platform, registries and an 800 × 600 window used by every RenderApp that make builds.
 * RenderApp records the loading callbacks in order.
 */
#include "fake_platform.h"
#include "test_support.h"

#include "kesto/app/lib3d_application.h"
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/resource/loader.h"
#include "kesto/resource/resource.h"

#include <gtest/gtest.h>

using namespace kesto;
using tarbell::test::FakePlatform;

namespace {

class RenderApp : public lib3d::Application {
public:
    using lib3d::Application::Application;
    std::vector<std::string> calls;
    void OnLoadingStarted() override { calls.push_back("started"); }
    // Progress is cut to four characters, so 1/3 prints as "0.33" and 2/3 as "0.66".
    void OnLoadingProgress(double f) override { calls.push_back("progress " + std::to_string(f).substr(0, 4)); }
    void OnLoadingFinished() override { calls.push_back("finished"); }
};

class Lib3dAppTest : public testing::Test {
protected:
    Lib3dAppTest() {
        resource::install_manager_factory([] { return resource::default_manager(); });
        lib3d::node::register_engine_node_types();
        // add returns the base Hardware, and the cast back lets tests query the mode. The manager
        // owns the device, so this pointer is only borrowed.
        hardware = &static_cast<lib3d::hard::null::NullHardware&>(
            hardwares.manager().add(std::make_unique<lib3d::hard::null::NullHardware>()));
    }
    std::unique_ptr<RenderApp> make(std::string command_line = "", lib3d::VideoModeHooks hooks = {}) {
        return std::make_unique<RenderApp>(fake, "Test", std::move(command_line), false, std::move(hooks));
    }
    // Writes the file the video mode is read from, always at 800 × 600; only the adapter and
    // full-screen words vary.
    void write_settings(std::string_view adapter, std::string_view fullscreen) {
        data_home.write("test/videosettings.ini",
                        "<?xml version=\"1.0\"?>\n\n<VideoSettings Adapter=\"" + std::string(adapter) +
                            "\" Fullscreen=\"" + std::string(fullscreen) +
                            "\" ResolutionX=\"800\" ResolutionY=\"600\" Antialiasing=\"None\"/>\n");
    }

    tarbell::test::TempDir data_home;
    // Application data comes from the test data's app directory. Home data goes to data_home,
    // where write_settings puts the video settings.
    tarbell::test::PathScope paths{tarbell::test::test_data() / "app", data_home.path()};
    tarbell::test::LogCapture log;
    FakePlatform fake;
    animate::Soul::Creator souls;
    input::Manager::Creator input_manager;
    input::hard::window::Creator devices{true, true};
    lib3d::hard::ManagerCreator hardwares;
    lib3d::hard::null::NullHardware* hardware = nullptr;
    // The 800 × 600 window matches the cursor camera used in the cursor test.
    WindowCreator window{fake, {800, 600}, false};
};

} // namespace

TEST_F(Lib3dAppTest, StoredVideoModeIsUsedAndNoFullscreenForcesWindowed) {
    write_settings("1: Null device", "Yes");
    std::vector<std::string> forced;
    lib3d::VideoModeHooks hooks;
    hooks.force_windowed = [&](lib3d::hard::Hardware& h) { forced.push_back(h.get_name()); };
    hooks.default_mode = [](lib3d::hard::Hardware&) -> std::optional<lib3d::hard::Mode> {
        ADD_FAILURE() << "the stored mode should have started";
        return std::nullopt;
    };
    // The stored mode names the null device and asks for full screen. -nofullscreen makes the
    // application call force_windowed with that device, and default_mode must not run.
    auto app = make("-nofullscreen", hooks);
    EXPECT_EQ(forced, std::vector<std::string>{"1: Null device"});
    EXPECT_TRUE(hardware->is_mode_set());
    EXPECT_EQ(hardware->get_width(), 800);
    EXPECT_EQ(app->hardware(), hardware);
    EXPECT_FALSE(app->is_loading());
}

// The file names the device ("1: Null device"), not its adapter description
// ("Null adapter"), which selects nothing.
TEST_F(Lib3dAppTest, UnknownAdapterOrBrokenFileFallsBackToTheDefaultMode) {
    // Each content leaves no usable stored mode: an unknown device, a truncated file, another root
    // element, or an adapter description in place of the device name. So default_mode runs once
    // and its 640 × 480 is set.
    for (const char* content : {"<VideoSettings Adapter=\"2: Elsewhere\"/>", "<VideoSettings Adapter=",
                                "<Other/>",
                                "<VideoSettings Adapter=\"Null adapter\" ResolutionX=\"800\" ResolutionY=\"600\"/>"}) {
        SCOPED_TRACE(content);
        data_home.write("test/videosettings.ini", content);
        int defaults = 0;
        lib3d::VideoModeHooks hooks;
        hooks.default_mode = [&](lib3d::hard::Hardware&) -> std::optional<lib3d::hard::Mode> {
            ++defaults;
            return lib3d::hard::Mode{{"ResolutionX", "640"}, {"ResolutionY", "480"}};
        };
        auto app = make("", hooks);
        EXPECT_EQ(defaults, 1);
        EXPECT_EQ(hardware->get_width(), 640);
    }
}

TEST_F(Lib3dAppTest, NoStartableModeIsAGluck) {
    lib3d::VideoModeHooks hooks;
    // With neither a stored mode nor a default one, construction throws.
    hooks.default_mode = [](lib3d::hard::Hardware&) { return std::optional<lib3d::hard::Mode>(); };
    try {
        make("", hooks);
        FAIL();
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::Application::Application");
        EXPECT_EQ(e.description(), "Could not create desired videomode");
    }
}

TEST_F(Lib3dAppTest, SettingsCommandRunsTheDialogAndRereadsTheFile) {
    lib3d::VideoModeHooks hooks;
    // The "settings" command runs the dialog hook first. The file it writes is then read, giving
    // width 800.
    hooks.settings_dialog = [&] { write_settings("1: Null device", "No (Window mode)"); };
    auto app = make("settings", hooks);
    EXPECT_EQ(hardware->get_width(), 800);
}

TEST_F(Lib3dAppTest, LoadingStateAfterASecondOfPendingResources) {
    auto app = make();
    // The pending count returned on each frame. The largest, 3, is the base for progress.
    std::vector<int> pending = {3, 3, 3, 3, 3, 3, 3, 2, 1, 0, 0};
    std::size_t frame = 0;
    bool had_time = false;
    app->add_pending_finisher([&](const std::function<bool()>& time_left) {
        // Records whether the time budget still had time left when the finisher asked.
        had_time = time_left();
        return frame < pending.size() ? pending[frame] : 0;
    });
    // 300 ms per frame: pending from t = 0, over 1000 ms at the fifth frame.
    for (frame = 0; frame < pending.size(); ++frame) {
        // Progress is (3 − pending) / 3, which gives 0 for frames 4 to 6, then 0.33 and 0.66. It
        // reaches 1.00 at frame 9, where loading finishes.
        fake.now += 300'000;
        app->Update(0.3);
        if (frame == 3)
            EXPECT_FALSE(app->is_loading());
        if (frame == 4)
            EXPECT_TRUE(app->is_loading());
    }
    EXPECT_TRUE(had_time);
    EXPECT_FALSE(app->is_loading());
    EXPECT_EQ(app->calls, (std::vector<std::string>{"started", "progress 0.00", "progress 0.00", "progress 0.00",
                                                    "progress 0.33", "progress 0.66", "progress 1.00",
                                                    "finished"}));
    // Each of the six loading frames, 4 to 9, rests 20 ms.
    EXPECT_EQ(fake.sleeps, (std::vector<int>{20, 20, 20, 20, 20, 20}));
    // The largest count is reset once loading finishes.
    EXPECT_EQ(app->largest_pending(), 0);
}

// A picture whose files arrive when the test says so.
struct SlowPicture : lib3d::material::PictureSource {
    // Holds a reference to the test's flag, so readiness changes when the test sets it.
    explicit SlowPicture(const bool& arrived) : arrived(arrived) {}
    bool is_ready() override { return arrived; }
    bool is_valid() const override { return true; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        // One 2 × 2 level of 16 bytes.
        p.levels.push_back({2, 2, std::vector<std::uint8_t>(16, 0x80)});
        return p;
    }
    const bool& arrived;
};

// With a background loader running, textures wait for their pictures and
// the watch counts them: a second of waiting enters the loading state.
TEST_F(Lib3dAppTest, TexturesLoadingInTheBackgroundFeedThePendingWatch) {
    using lib3d::material::TextureRep;
    bool arrived = false;
    // Every texture load now gets a SlowPicture that stays unready until arrived is set.
    lib3d::material::set_picture_factory([&](const FilesystemString&) {
        return std::unique_ptr<lib3d::material::PictureSource>(new SlowPicture(arrived));
    });
    // Declared outside the block so the texture outlives the application and the loader.
    std::shared_ptr<lib3d::material::TextureSimpleRep> rep;
    {
        // While a background loader exists, textures load asynchronously. After its scope, loading
        // is synchronous again.
        resource::ActiveMultithreaded loader;
        auto app = make();
        EXPECT_EQ(TextureRep::default_loading(), TextureRep::Loading::async);
        rep = lib3d::material::TextureSimpleRep::share("slow/picture");
        EXPECT_FALSE(rep->is_ready());
        for (int frame = 0; frame < 5; ++frame) {
            fake.now += 300'000;
            app->Update(0.3);
        }
        // Five frames of 300 ms waiting on one texture pass the one-second mark.
        EXPECT_TRUE(app->is_loading());
        EXPECT_EQ(app->largest_pending(), 1);
        arrived = true;
        fake.now += 300'000;
        app->Update(0.3); // decoded now; it was waiting when the frame began
        EXPECT_TRUE(rep->is_ready());
        fake.now += 300'000;
        app->Update(0.3);
        // With nothing pending, this frame ends loading.
        EXPECT_FALSE(app->is_loading());
        EXPECT_EQ(app->calls.front(), "started");
        EXPECT_EQ(app->calls.back(), "finished");
    }
    EXPECT_EQ(TextureRep::default_loading(), TextureRep::Loading::sync);
    EXPECT_EQ(lib3d::material::pending_texture_count(), 0);
    // Resetting the factory keeps SlowPicture out of later tests.
    lib3d::material::set_picture_factory({});
}

TEST_F(Lib3dAppTest, ShortPendingPeriodsNeverEnterTheLoadingState) {
    auto app = make();
    int waiting = 0;
    app->add_pending_finisher([&](const std::function<bool()>&) { return waiting; });
    for (int i = 0; i < 20; ++i) {
        // Three frames with 5 pending (900 ms) are followed by one with 0. Each waiting period
        // ends before a second, so no loading callback ever runs.
        waiting = (i % 4 == 3) ? 0 : 5; // 900 ms waiting, then done
        fake.now += 300'000;
        app->Update(0.3);
    }
    EXPECT_TRUE(app->calls.empty());
}

TEST_F(Lib3dAppTest, CursorFollowsThePointerAndHoldsItsAnimation) {
    auto app = make();
    // change_cursor loads the scene for the path and finds its Cursor node and camera. Its
    // animation runs from 0 to the cycle of 2.
    app->change_cursor("cursor/arrow", true);
    ASSERT_NE(app->cursor_camera(), nullptr);
    ASSERT_NE(app->cursor_node(), nullptr);
    EXPECT_EQ(app->cursor_node()->get_name(), Atom("Cursor"));
    EXPECT_DOUBLE_EQ(app->cursor_cycle(), 2.0);
    auto* animation = app->cursor_player().animation();
    ASSERT_NE(animation, nullptr);

    // Window 800 x 600, camera 800 x 600: pointer (600, 150) -> (200, 150).
    fake.pointer = {600, 150};
    app->Update(0.1);
    EXPECT_FLOAT_EQ(app->cursor_node()->get_position().x, 200);
    EXPECT_FLOAT_EQ(app->cursor_node()->get_position().y, 150);
    EXPECT_FLOAT_EQ(app->cursor_node()->get_position().z, 5);
    // Before any click the animation rests at its start.
    EXPECT_DOUBLE_EQ(animation->time(), 0);

    // The press plays to the middle, 1.0, and holds there. Fifteen steps of 0.1 would reach 1.5,
    // but the time stops at 1.0.
    app->on_mouse_button(0, true); // plays the first half and stops there
    for (int i = 0; i < 15; ++i)
        app->Update(0.1);
    EXPECT_DOUBLE_EQ(animation->time(), 1.0);
    // The release plays on from 1.0. Five steps reach 1.5, and ten more clamp at the end, 2.0.
    app->on_mouse_button(0, false); // the second half, then rests at the end
    for (int i = 0; i < 5; ++i)
        app->Update(0.1);
    EXPECT_NEAR(animation->time(), 1.5, 1e-9);
    for (int i = 0; i < 10; ++i)
        app->Update(0.1);
    EXPECT_DOUBLE_EQ(animation->time(), 2.0);

    // The same path again changes nothing; an empty one clears the cursor.
    app->change_cursor("cursor/arrow", false);
    EXPECT_EQ(app->cursor_player().animation(), animation);
    // An empty path removes the cursor node, leaving the cursor root with no children.
    app->change_cursor("", false);
    EXPECT_EQ(app->cursor_node(), nullptr);
    EXPECT_EQ(app->cursor_root().child_count(), 0u);
    app->Update(0.1); // no cursor, no division by a zero cycle
}

// Each broken scene throws a GluckBadResource whose resource is the path with ".scene" added.
// where tells whether loading the scene or finding its Cursor node failed.
TEST_F(Lib3dAppTest, CursorSceneErrorsNameTheFile) {
    struct Case {
        const char* path;
        const char* where;
        const char* description;
        const char* resource;
    } cases[] = {
        {"broken/missing", "kesto::lib3d::Application::load_root", "load() failed", "broken/missing.scene"},
        {"broken/truncated", "kesto::lib3d::Application::load_root", "load() failed", "broken/truncated.scene"},
        {"broken/nocamera", "kesto::lib3d::Application::load_root", "Camera not found", "broken/nocamera.scene"},
        {"broken/nocursor", "kesto::lib3d::Application::change_cursor", "Cursor node not found",
         "broken/nocursor.scene"},
    };
    auto app = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            app->change_cursor(c.path, false);
            ADD_FAILURE() << "no error";
        } catch (const GluckBadResource& e) {
            EXPECT_EQ(e.where(), c.where);
            EXPECT_EQ(e.description(), c.description);
            EXPECT_EQ(e.resource(), c.resource);
        }
    }
    // A scene without its animation file.
    try {
        lib3d::node::RootNode root;
        lib3d::CursorPlayer player;
        // With a player passed, load_root also needs the ".anim" file beside the scene, and its
        // absence is reported with that path.
        app->load_root(root, &player, "broken/nocamera", Atom("Eye"));
        ADD_FAILURE() << "no error";
    } catch (const GluckBadResource& e) {
        EXPECT_EQ(e.description(), "load() failed");
        EXPECT_EQ(e.resource(), "broken/nocamera.anim");
    }
}

TEST_F(Lib3dAppTest, UpdateAdvancesTheAnimationRegistry) {
    // Made before the app but while the fixture's Soul registry lives, so it registers and Update
    // feeds it dt.
    struct Counter : animate::Soul {
        double total = 0;
        void life_cycle(double dt) override { total += dt; }
    } counter;
    auto app = make();
    EXPECT_TRUE(app->Update(0.25));
    EXPECT_DOUBLE_EQ(counter.total, 0.25);
    // On this setup Render answers false.
    EXPECT_FALSE(app->Render());
}
