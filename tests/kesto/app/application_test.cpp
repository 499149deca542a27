/*
 * Drives the Application shell on the null platform. ShellApp records the time step of each
 * Update, counts Render calls and logs activation and close-request callbacks. The fixture builds
 * platform, input manager, window devices and window in member order before each test constructs
 * its app. A script called on each pump of the fake's message loop injects window events or a
 * quit. The fake records sleeps, message boxes and window geometry for checking. The tests cover
 * naming, frame timing and rests, close confirmation, activation changes, cross-thread calls,
 * window fitting, pointer mapping, input routing, and run_guarded exit codes.
 */
#include "fake_platform.h"

#include "kesto/app/application.h"
#include "kesto/app/entry.h"
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kesto;
using tarbell::test::FakePlatform;
using Answer = platform::MessageBoxAnswer;

namespace {

class ShellApp : public Application {
public:
    using Application::Application;
    std::vector<double> dts;
    std::vector<std::string> calls;
    int renders = 0;
    // With quit_after 3, frames 1 and 2 answer true and frame 3 answers false.
    int quit_after = -1; // Update answers false from this frame on
    bool confirm_close = false;

    bool Update(double dt) override {
        dts.push_back(dt);
        return quit_after < 0 || int(dts.size()) < quit_after;
    }
    bool Render() override {
        ++renders;
        return true;
    }
    void OnActivate() override { calls.push_back("activate"); }
    void OnDeactivate() override { calls.push_back("deactivate"); }
    // Agrees to close at once unless confirm_close is set; then only a Yes in the box quits.
    bool OnCloseRequest() override {
        calls.push_back("close?");
        if (!confirm_close)
            return true;
        return ask("Really quit?", "", platform::MessageBoxIcon::question,
                   platform::MessageBoxButtons::yes_no) == Answer::yes;
    }
};

class ShellTest : public testing::Test {
protected:
    FakePlatform fake;
    input::Manager::Creator input_manager;
    input::hard::window::Creator devices{true, true};
    // Declared after fake, which it takes by reference, so it is built after fake.
    WindowCreator window{fake, {512, 512}, false};
};

} // namespace

TEST_F(ShellTest, ConstructionNamesTheWindowAndClaimsTheInstance) {
    // The window carries this title from WindowCreator until an application exists.
    EXPECT_EQ(fake.title, "Loading...");
    ShellApp app(fake, "Tarbell", "");
    EXPECT_EQ(fake.title, "Tarbell");
    EXPECT_EQ(fake.claimed, "Tarbell");
}

TEST(WindowCreatorTest, FailureIsAGluck) {
    FakePlatform fake;
    // The fake refuses window creation, so the constructor must throw.
    fake.refuse_window = true;
    try {
        WindowCreator window(fake, {512, 512}, false);
        FAIL();
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::WindowCreator::WindowCreator");
        EXPECT_EQ(e.description(), "Could not create mwin window");
    }
}

TEST_F(ShellTest, MeasuredTimeStepsAndCloseAfterUpdateFails) {
    ShellApp app(fake, "T", "");
    app.quit_after = 3;
    app.set_presents_with_vsync(true); // no rest of the loop's own
    // Ticks are microseconds here: 20000 between frame starts gives a dt of 0.020.
    fake.pump_ticks = 20'000;          // 20 ms between frame starts
    app.run();
    EXPECT_TRUE(fake.shown);
    ASSERT_EQ(app.dts.size(), 3u);
    for (double dt : app.dts)
        EXPECT_NEAR(dt, 0.020, 1e-9);
    EXPECT_EQ(app.renders, 3);
    // Update answering false on frame 3 leads to one close request, and its true answer ends the
    // loop.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"close?"}));
    EXPECT_LT(fake.pumps(), 10); // ended by the quit message, not the safety stop
}

TEST_F(ShellTest, CloseQuestionNoContinuesYesQuits) {
    ShellApp app(fake, "T", "");
    app.confirm_close = true;
    fake.answers = {Answer::no, Answer::yes};
    // Close is requested on pumps 2 and 5. The first box is answered No and the second Yes.
    fake.script = [](int pump, FakePlatform& p) {
        if (pump == 2 || pump == 5)
            p.inject([](FakePlatform::Sink& s) { s.on_close(); });
    };
    app.run();
    ASSERT_EQ(fake.boxes.size(), 2u);
    EXPECT_EQ(fake.boxes[0].text, "Really quit?");
    // Frames went on after No, and stopped at Yes.
    EXPECT_EQ(app.dts.size(), 5u);
    // The box deactivates the application while it is open.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"close?", "deactivate", "activate", "close?",
                                                   "deactivate", "activate"}));
}

TEST_F(ShellTest, ActivationOncePerChange) {
    ShellApp app(fake, "T", "");
    fake.script = [](int pump, FakePlatform& p) {
        using S = FakePlatform::Sink;
        if (pump == 0) {
            // On pump 0, a focus gain while already active and a repeated focus loss change
            // nothing; only the minimise deactivates. On pump 1, the restore activates, repeated
            // focus gains are ignored, then a loss and a gain toggle once each.
            p.inject([](S& s) { s.on_focus(true); }); // already active
            p.inject([](S& s) { s.on_user_minimize(); });
            p.inject([](S& s) { s.on_focus(false); }); // the same change again
            p.inject([](S& s) { s.on_focus(false); });
        }
        if (pump == 1) {
            p.inject([](S& s) { s.on_restored(); });
            p.inject([](S& s) { s.on_focus(true); });
            p.inject([](S& s) { s.on_focus(true); });
            p.inject([](S& s) { s.on_focus(false); });
            p.inject([](S& s) { s.on_focus(true); });
        }
        if (pump == 2)
            p.post_quit();
    };
    app.run();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"deactivate", "activate", "deactivate", "activate"}));
    EXPECT_TRUE(app.is_active());
}

TEST_F(ShellTest, MainThreadCallsRunInOrderAndTheWaitingOneBlocks) {
    ShellApp app(fake, "T", "");
    std::vector<int> order;
    std::atomic<bool> waited{false};
    std::thread worker;
    // The worker blocks in RunOnMainThread until the main thread pumps.
    fake.script = [&](int pump, FakePlatform&) {
        // On the first pump a worker posts two calls, then calls RunOnMainThread, which must not
        // return until its call has run on the main thread. The calls run in posting order 1, 2,
        // 3.
        if (pump == 0)
            worker = std::thread([&] {
                app.PostToMainThread([&] { order.push_back(1); });
                app.PostToMainThread([&] { order.push_back(2); });
                app.RunOnMainThread([&] { order.push_back(3); });
                waited = order.size() == 3;
                // The worker ends the loop itself, posting the quit after its own calls.
                app.PostToMainThread([&] { app.platform().post_quit(); });
            });
    };
    fake.pump_ticks = 1000;
    // The cap is raised so the loop keeps pumping until the worker's quit arrives.
    fake.max_pumps = 1'000'000;
    app.run();
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(waited);
}

TEST_F(ShellTest, LoopRestsToSixtyFramesAndTenWhenMinimised) {
    ShellApp app(fake, "T", "");
    fake.script = [](int pump, FakePlatform& p) {
        if (pump == 3)
            p.minimized = true;
        if (pump == 6)
            p.post_quit();
    };
    app.run();
    // Frames that take no time rest 17 ms, 100 ms while minimised.
    EXPECT_EQ(fake.sleeps, (std::vector<int>{17, 17, 17, 100, 100, 100}));
    ASSERT_EQ(app.dts.size(), 6u);
    EXPECT_NEAR(app.dts[1], 0.017, 1e-9);
    EXPECT_NEAR(app.dts[4], 0.100, 1e-9);
}

TEST_F(ShellTest, NoRestWithVsyncWhileActive) {
    ShellApp app(fake, "T", "");
    app.set_presents_with_vsync(true);
    fake.script = [](int pump, FakePlatform& p) {
        if (pump == 2)
            p.inject([](FakePlatform::Sink& s) { s.on_focus(false); });
        if (pump == 4)
            p.post_quit();
    };
    app.run();
    // With vsync no rest is taken while active. After focus is lost at pump 2, frames 2 and 3 rest
    // 17 ms.
    EXPECT_EQ(fake.sleeps, (std::vector<int>{17, 17})); // only while inactive
}

TEST_F(ShellTest, FitCentreAndFullScreenPointerMapping) {
    ShellApp app(fake, "T", "");
    // With this border the outer window is 8 wider and 34 taller than the client. That gives the
    // 1188 × 697 window centred below on the 1280 × 1024 desktop.
    fake.frame = {4, 30, 4, 4};
    fake.desktop = {1280, 1024};
    // The 1366 × 768 design keeps its shape and becomes a 1180 × 663 client.
    window.fit({1366, 768});
    EXPECT_EQ(fake.client.x, 1180);
    EXPECT_EQ(fake.client.y, 663);
    window.centre();
    EXPECT_EQ(fake.position.x, 640 - 1188 / 2);
    EXPECT_EQ(fake.position.y, 512 - 697 / 2);

    auto& mouse = *input::hard::window::Creator::find()->mouse();
    app.on_size(fake.client);
    // The pointer at the horizontal middle and top edge of the 1180-wide client reads Axis_X 0 and
    // Axis_Y −1.
    app.on_mouse_move({590, 0});
    EXPECT_EQ(mouse.width(), 1180);
    EXPECT_DOUBLE_EQ(mouse.value("Axis_X"), 0);
    EXPECT_DOUBLE_EQ(mouse.value("Axis_Y"), -1);

    // Full screen: the 1366 x 768 picture is 1280 x 720 at y 152 on the
    // desktop; the game keeps seeing design pixels.
    window.set_fullscreen(true);
    app.on_size(fake.client);
    EXPECT_EQ(mouse.width(), 1366);
    EXPECT_EQ(mouse.height(), 768);
    const auto box = window.presentation();
    EXPECT_EQ(box.offset.y, 152);
    EXPECT_EQ(box.size.x, 1280);
    // The picture scales 1366 to 1280 and 768 to 720, centred with (1024 − 720) / 2 = 152 rows
    // above. The last picture pixel maps to the last design pixel, and the desktop centre maps to
    // the design centre (683, 384).
    app.on_mouse_move({1279, 152 + 719});
    EXPECT_EQ(mouse.x(), 1365);
    EXPECT_EQ(mouse.y(), 767);
    app.on_mouse_move({640, 512});
    EXPECT_EQ(mouse.x(), 683);
    EXPECT_EQ(mouse.y(), 384);
    // A restore while full screen changes nothing; leaving centres again.
    fake.position = {0, 0};
    app.on_restored();
    EXPECT_EQ(fake.client.x, 1280);
    // Leaving full screen brings back the fitted 1180-wide client and centres it again, even
    // though the position was reset to 0.
    window.set_fullscreen(false);
    EXPECT_EQ(fake.client.x, 1180);
    EXPECT_EQ(fake.position.x, 640 - 1188 / 2);
}

TEST_F(ShellTest, RestoreRefitsToTheRememberedSize) {
    ShellApp app(fake, "T", "");
    window.fit({800, 600});
    fake.client = {300, 200}; // something shrank it
    fake.desktop = {1024, 700};
    // A display change refits to the remembered 800 × 600 and centres on the new desktop: x = 1024
    // / 2 − 800 / 2.
    app.on_display_changed();
    EXPECT_EQ(fake.client.x, 800);
    EXPECT_EQ(fake.client.y, 600);
    EXPECT_EQ(fake.position.x, 512 - 400);
}

TEST_F(ShellTest, KeysCharactersAndCursorReachTheDevices) {
    ShellApp app(fake, "T", "");
    std::vector<std::string> seen;
    struct L : input::Listener {
        std::vector<std::string>* seen;
        void OnEvent(input::InputEvent& e) override {
            seen->push_back(e.control.empty() ? "char " + std::to_string(int(e.text[0])) : e.control);
        }
    } listener;
    listener.seen = &seen;
    input_manager.manager().AddListener(&listener);
    // Key code 8 pressed and released around character 8 gives BackSpace, the character, then
    // BackSpace. Button 1 is the right button. Events queue until Dispatch.
    app.on_key(8, true, false);
    app.on_character(8);
    app.on_key(8, false, false);
    app.on_mouse_button(1, true);
    input_manager.manager().Dispatch();
    EXPECT_EQ(seen, (std::vector<std::string>{"BackSpace", "char 8", "BackSpace", "Right Button"}));
    // The listener is a local, so it must be removed before it goes out of scope.
    input_manager.manager().RemoveListener(&listener);

    app.set_show_system_cursor(false);
    fake.cursor_shown = true;
    // With the system cursor off, the platform's set-cursor request hides it. Turning the cursor
    // back on shows it at once.
    app.on_set_cursor();
    EXPECT_FALSE(fake.cursor_shown);
    app.set_show_system_cursor(true);
    EXPECT_TRUE(fake.cursor_shown);
}

TEST(EntryTest, ErrorsBecomeExitCodesAndBoxesUnlessStarter) {
    FakePlatform fake;
    // A normal return passes through unchanged.
    EXPECT_EQ(run_guarded(fake, "", [] { return 2000000000; }), 2000000000);
    // A GluckBadResource returns 2000000001 and shows a box naming the catch, with where,
    // description and resource on lines of their own.
    EXPECT_EQ(run_guarded(fake, "", []() -> int { throw GluckBadResource("W", "D", "R"); }), 2000000001);
    ASSERT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(fake.boxes[0].caption, "catch( const GluckBadResource & gluck )");
    EXPECT_EQ(fake.boxes[0].text, "In: W\nDescription: D\nResource: R\n");
    // A Gluck returns 2000000002. With the name "Starter" no box is shown, but "Starter " with a
    // trailing space still shows one, so the name is matched exactly.
    EXPECT_EQ(run_guarded(fake, "Starter", []() -> int { throw Gluck("W", "D"); }), 2000000002);
    EXPECT_EQ(fake.boxes.size(), 1u);
    EXPECT_EQ(run_guarded(fake, "Starter ", []() -> int { throw Gluck("W", "D"); }), 2000000002);
    EXPECT_EQ(fake.boxes.size(), 2u);
}
