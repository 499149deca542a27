// The testers' options: the replay file format, the option parsing, and a
// seeded game with a fixed step on the null platform and the null device,
// played twice with the same input (same end), with another seed (another
// game), recorded and then replayed (same end again), and beside the
// headless player that writes replays for the end-to-end tests.

#include "fake_platform.h"
#include "game/root.h"
#include "game/screen.h"
#include "game/screen_manager.h"
#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"
#include "kesto/app/window.h"
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "kesto/resource/resource.h"
#include "level/headless/play_session.h"
#include "level/level.h"
#include "replay.h"
#include "screens/game_screen.h"
#include "tarbell_application.h"
#include "test_support.h"
#include "tester_options.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tarbell;

namespace {

using namespace kesto;
using tarbell::ReplayEvent;
using tarbell::ReplayKind;
using tarbell::TarbellApplication;

// ---- the file format --------------------------------------------------------------

TEST(ReplayFile, ReadsEveryKindAndWritesTheSameLines) {
    // The input mixes a CRLF header, a comment, a blank line, a tab and a double space between
    // fields, and a last line with no newline; the expected events show that all of them are
    // accepted.
    const std::string text = "tarbell-replay 1\r\n"
                             "# a comment\n"
                             "\n"
                             "3 move 512 -4\n"
                             "3\tpress  left\n"
                             "4 release right\n"
                             "9 keydown 27\n"
                             "9 keyup 255\n"
                             "10 char 233\n"
                             "12 end"; // no newline at the end
    const std::vector<ReplayEvent> events = tarbell::ParseReplay(text, "game.replay");
    // Buttons are kept in a (left 0, right 1) and key and character codes in a as well; b is used
    // only by moves, so it is 0 in all the other events.
    const std::vector<ReplayEvent> expected{
        {3, ReplayKind::Move, 512, -4}, {3, ReplayKind::Press, 0, 0},
        {4, ReplayKind::Release, 1, 0}, {9, ReplayKind::KeyDown, 27, 0},
        {9, ReplayKind::KeyUp, 255, 0}, {10, ReplayKind::Character, 233, 0},
        {12, ReplayKind::End, 0, 0}};
    EXPECT_EQ(events, expected);

    // Writing normalises the text: a bare newline after the header, single spaces, and no comments
    // or blank lines, so the text differs from the input yet parses to the same events.
    std::string written = std::string(tarbell::kReplayHeader) + "\n";
    for (const ReplayEvent& event : events)
        written += tarbell::FormatReplayEvent(event) + "\n";
    EXPECT_EQ(written, "tarbell-replay 1\n3 move 512 -4\n3 press left\n4 release right\n"
                       "9 keydown 27\n9 keyup 255\n10 char 233\n12 end\n");
    EXPECT_EQ(tarbell::ParseReplay(written, "again"), events);
    // A header with no events is a valid, empty replay and not an error.
    EXPECT_TRUE(tarbell::ParseReplay("tarbell-replay 1\n", "empty").empty());
}

// Descriptions are matched as prefixes, so a case may quote only the start of a longer message, as
// the known-kinds list cut after "press".
TEST(ReplayFile, DamageIsRefusedWithTheFileAndLine) {
    const struct {
        const char* text;
        const char* description;
    } cases[] = {
        {"", "line 1: the file is empty"},
        {"tarbell replay\n1 move 1 2\n", "line 1: the header should be \"tarbell-replay 1\""},
        {"tarbell-replay 2\n", "line 1: unsupported version \"2\""},
        {"tarbell-replay 1\n1 move 1 2\n2 jump 3\n",
         "line 3: unknown event kind \"jump\" (known: move, press"},
        {"tarbell-replay 1\nx move 1 2\n", "line 2: frame \"x\" is not a number"},
        {"tarbell-replay 1\n1 move 1 2y\n", "line 2: y \"2y\" is not a number"},
        {"tarbell-replay 1\n0 move 1 2\n", "line 2: frame 0 is outside 1-"},
        {"tarbell-replay 1\n99999999999999999999 move 1 2\n",
         "line 2: frame \"99999999999999999999\" is out of range"},
        {"tarbell-replay 1\n5 move 1 2\n4 press left\n", "line 3: frame 4 comes after frame 5"},
        {"tarbell-replay 1\n5 move 1\n",
         "line 2: \"move\" wants 2 field(s); the line is cut short"},
        {"tarbell-replay 1\n5\n", "line 2: the line ends after the frame number"},
        {"tarbell-replay 1\n5 press left 3\n",
         "line 2: unexpected \"3\" after the \"press\" event"},
        {"tarbell-replay 1\n5 press middle\n", "line 2: unknown button \"middle\""},
        {"tarbell-replay 1\n5 keydown 256\n", "line 2: key code 256 is outside 0-255"},
        {"tarbell-replay 1\n5 char 0\n", "line 2: character 0 is outside 1-65535"},
        {"tarbell-replay 1\n5 end\n6 char 65\n",
         "line 3: \"char\" after the end of the recorded game"},
        {"tarbell-replay 1\n5 end now\n", "line 2: unexpected \"now\" after the \"end\" event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A parse that returns adds a failure; an exception of any other type escapes the loop and
        // fails the test as a whole.
        try {
            tarbell::ParseReplay(c.text, "bad.replay");
            ADD_FAILURE() << "accepted";
        } catch (const GluckBadResource& error) {
            // The resource named in the error is the name given to ParseReplay, not a path on
            // disk.
            EXPECT_EQ(error.resource(), "bad.replay");
            EXPECT_EQ(error.description().rfind(c.description, 0), 0u) << error.description();
        }
    }
}

TEST(ReplayFile, WriterAndReaderMeetOnDisk) {
    tarbell::test::TempDir dir;
    const std::string path = (dir.path() / "game.replay").string();
    {
        // The inner block ends the writer before the file is read back.
        tarbell::ReplayWriter writer(path);
        writer.Write({2, ReplayKind::Move, 10, 20});
        writer.Write({2, ReplayKind::Press, 0, 0});
        // Written counts events only; the header line is not counted.
        EXPECT_EQ(writer.Written(), 2);
    }
    EXPECT_EQ(
        tarbell::ReadReplayFile(path),
        (std::vector<ReplayEvent>{{2, ReplayKind::Move, 10, 20}, {2, ReplayKind::Press, 0, 0}}));
    // A missing file and a folder that does not exist both throw GluckBadResource; the writer
    // throws from its constructor.
    EXPECT_THROW(tarbell::ReadReplayFile((dir.path() / "missing.replay").string()),
                 GluckBadResource);
    EXPECT_THROW(tarbell::ReplayWriter((dir.path() / "no/such/folder/x.replay").string()),
                 GluckBadResource);
}

// ---- the options --------------------------------------------------------------------

TEST(TesterOptions, AreTakenOutOfTheArgumentsAndChecked) {
    std::vector<std::string> args{"-nofullscreen", "--play", "a.xml",    "--seed",     "4294967295",
                                  "--fixed-dt",    "0.02",   "--record", "out.replay", "Starter"};
    std::string error;
    // Recognised options and their values are removed from args in place, and the other arguments
    // keep their order.
    auto options = tarbell::TakeTesterOptions(args, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(args, (std::vector<std::string>{"-nofullscreen", "Starter"}));
    EXPECT_EQ(options->play, "a.xml");
    // 4294967295 is the largest seed accepted; 4294967296 is refused among the bad cases below.
    EXPECT_EQ(options->seed, 4294967295u);
    EXPECT_DOUBLE_EQ(*options->fixed_dt, 0.02);
    EXPECT_EQ(options->record, "out.replay");

    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--seed"}, "--seed wants a value"},
        {{"--seed", "-1"}, "--seed wants a whole number 0-4294967295, not \"-1\""},
        {{"--seed", "4294967296"}, "--seed wants a whole number"},
        {{"--fixed-dt", "0"}, "--fixed-dt wants seconds above 0"},
        {{"--fixed-dt", "2"}, "--fixed-dt wants seconds above 0"},
        {{"--fixed-dt", "nan"}, "--fixed-dt wants seconds above 0"},
        {{"--play", ""}, "--play wants a file name"},
        {{"--record", "a", "--replay", "b"}, "--record and --replay cannot be used together"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.error);
        // A copy, because TakeTesterOptions changes the vector it is given.
        std::vector<std::string> a = c.args;
        EXPECT_FALSE(tarbell::TakeTesterOptions(a, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// ---- a seeded game with a fixed step -------------------------------------------------

// The null device drawing nothing; frames only.
class NullDisplay : public tarbell::Display {
public:
    // Frames and render lists go to the null device, and Draw of a scene does nothing, so a game
    // runs its whole frame loop without a screen.
    explicit NullDisplay(lib3d::hard::null::NullHardware& device) : device_(device) {}
    bool BeginFrame() override { return device_.start_frame(); }
    lib3d::hard::Hardware& GetHardware() override { return device_; }
    void Draw(lib3d::node::Node&, const lib3d::node::Camera&) override {}
    void DrawList(lib3d::hard::RenderList& list) override { device_.render(list); }
    void EndFrame() override { device_.stop_frame(); }
    bool WantsFullscreen() const override { return false; }

private:
    lib3d::hard::null::NullHardware& device_;
};

// Owns the null graphics device, the display over it, a 512x512 windowed window and the input
// creators for the whole life of the application.
class NullDevices : public tarbell::DeviceServices {
public:
    explicit NullDevices(platform::Platform& platform) {
        // The cast holds because the object just handed to add is a NullHardware.
        auto& device = static_cast<lib3d::hard::null::NullHardware&>(
            devices_.manager().add(std::make_unique<lib3d::hard::null::NullHardware>()));
        display_ = std::make_unique<NullDisplay>(device);
        window_ = std::make_unique<WindowCreator>(platform, Vector2i{512, 512}, false);
    }
    tarbell::Display& GetDisplay() override { return *display_; }

private:
    lib3d::hard::ManagerCreator devices_;
    std::unique_ptr<NullDisplay> display_;
    std::unique_ptr<WindowCreator> window_;
    input::Manager::Creator input_;
    input::hard::window::Creator keyboard_mouse_{true, true};
};

// 240 frames of 0.05 s each make 12 s of play.
constexpr double kStep = 0.05; // seconds per frame
constexpr long kFrames = 240;  // 12 s of play
const char* const kLevel = "data/levels/level01.xml";

// The outcome of a game: the level's state hash and its score.
struct Outcome {
    // The shape count joins the hash and the score, so a game that differs only in the shapes left
    // is still told apart.
    std::uint64_t hash = 0;
    int score = 0;
    int shapes = 0;
    bool operator==(const Outcome&) const = default;
};

// Lets gtest print both Outcomes when an equality check fails.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{hash " << o.hash << ", score " << o.score << ", shapes " << o.shapes << "}";
}

// Clicks along the bottom of the field, a few frames apart: as a player
// would, some hit a group and some do not.
std::vector<ReplayEvent> BottomClicks() {
    // Eleven clicks at y 740, x from 150 to 850 in steps of 70, at frames 60, 75 and so on up to
    // 210; each click moves and presses in one frame and releases in the next, and the last
    // release at frame 211 comes before frame 240.
    std::vector<ReplayEvent> events;
    long frame = 60;
    for (int x = 150; x <= 850; x += 70, frame += 15) {
        events.push_back({frame, ReplayKind::Move, x, 740});
        events.push_back({frame, ReplayKind::Press, 0, 0});
        events.push_back({frame + 1, ReplayKind::Release, 0, 0});
    }
    return events;
}

class SeededGame : public testing::Test {
public:
    // The built game, so that "--play" finds the real flow, screens and level.
    std::filesystem::path app_folder = std::filesystem::path(TARBELL_BUILT_DATA).parent_path();
    // Each test gets its own data home, so no test starts with another's saved files or replays.
    tarbell::test::TempDir data_home;
    tarbell::test::PathScope paths{app_folder, data_home.path()};
    tarbell::test::LogCapture log;
    tarbell::test::FakePlatform fake;

    // Builds the application on the fake platform with null graphics, null sound and the default
    // resource manager, then starts it with the tester options in place.
    std::unique_ptr<TarbellApplication> Start(tarbell::TesterOptions testing) {
        tarbell::ShellSetup s;
        s.devices = [](platform::Platform& platform) {
            return std::make_unique<NullDevices>(platform);
        };
        s.file_system = [] { resource::install_manager_factory(resource::default_manager); };
        s.sound_manager = [] { return std::make_shared<noise::Manager::Creator>(); };
        s.sound_back_ends = [] { return std::make_shared<noise::hard::null::Creator>(); };
        s.testing = std::move(testing);
        auto app = std::make_unique<TarbellApplication>(fake, "Tarbell", "", std::move(s));
        app->Initialize("data/tarbell.game");
        app->FitWindow();
        app->on_size(app->window().logical_size()); // the mouse learns the design size
        return app;
    }

    // The level path is built from the built data folder, as in app_folder, and events holds what
    // the game replays on its own.
    static tarbell::TesterOptions Options(std::uint32_t seed,
                                          std::vector<ReplayEvent> events = {}) {
        tarbell::TesterOptions options;
        options.play = (std::filesystem::path(TARBELL_BUILT_DATA).parent_path() / kLevel).string();
        options.seed = seed;
        options.fixed_dt = kStep;
        options.replay_events = std::move(events);
        return options;
    }

    // Null when there is no current screen or its back end is not a game screen; Run then returns
    // the all-zero Outcome.
    static Level* PlayedLevel(TarbellApplication& app) {
        game::Screen* screen = app.GetRoot()->GetScreenManager().GetCurrentScreen();
        auto* game =
            screen ? dynamic_cast<tarbell::screens::GameScreen*>(screen->GetBackend()) : nullptr;
        return game ? game->GetLevel() : nullptr;
    }

    // Runs until the screens have taken their input in that many frames (a
    // frame that waits for resources does not count); the measured step
    // varies, as a real clock's would. between(frame) runs before each
    // frame, as the event pump does, with the number of the frame to come.
    static Outcome Run(TarbellApplication& app, long frames,
                       const std::function<void(long)>& between = {}) {
        // i % 3 gives measured steps of 0.009, 0.009, 0.031 and so on; the 20 * frames bound stops
        // a start that never takes input from running forever, and the check after the loop then
        // fails.
        for (long i = 1; app.GetInputFrame() < frames && i < 20 * frames; ++i) {
            // between gets the number of the frame to come, so events for frame 60 are given just
            // before frame 60 takes its input.
            if (between)
                between(app.GetInputFrame() + 1);
            app.Update(i % 3 == 0 ? 0.031 : 0.009);
            app.Render();
        }
        EXPECT_EQ(app.GetInputFrame(), frames);
        Level* level = PlayedLevel(app);
        if (!level)
            return {};
        return {LevelStateHash(*level), level->Score().Get(), int(level->Shapes().size())};
    }

    Outcome Play(std::uint32_t seed, std::vector<ReplayEvent> events) {
        auto app = Start(Options(seed, std::move(events)));
        const Outcome outcome = Run(*app, kFrames);
        // "--play" must lead straight to the game screen, not through the menus.
        EXPECT_EQ(app->GetRoot()->GetScreenManager().GetCurrentEntry()->GetName(), "Game");
        return outcome;
    }
};

TEST_F(SeededGame, TheSameSeedStepAndEventsPlayTheSameGameAndAnotherSeedAnother) {
    const Outcome first = Play(7, BottomClicks());
    const Outcome second = Play(7, BottomClicks());
    // Same seed, step and events: equal hash, score and shape count.
    EXPECT_EQ(first, second);
    EXPECT_GT(first.score, 0) << "no click removed a group: the events did not reach the level";
    EXPECT_GT(first.shapes, 0);
    const Outcome other = Play(8, BottomClicks());
    // Only the hashes must differ for another seed; score and shape count may happen to match.
    EXPECT_NE(first.hash, other.hash);
    // The seed in use is written to the log.
    EXPECT_NE(log.text().find("Random seed 7\n"), std::string::npos);
}

TEST_F(SeededGame, ARecordedGameReplaysTheSameAndRealInputIsIgnoredMeanwhile) {
    const std::string path = (data_home.path() / "game.replay").string();
    const std::vector<ReplayEvent> clicks = BottomClicks();
    // The pointer in window pixels: the window is the design size here.
    auto pump = [&](TarbellApplication& app) {
        // Gives this frame's moves and button events as real input would, and a space key (down,
        // character, up) at frame 30, which comes before any click.
        return [&app, &clicks](long frame) {
            for (const ReplayEvent& e : clicks) {
                if (e.frame != frame)
                    continue;
                if (e.kind == ReplayKind::Move)
                    app.on_mouse_move({e.a, e.b});
                else
                    app.on_mouse_button(e.a, e.kind == ReplayKind::Press);
            }
            if (frame == 30) {
                app.on_key(32, true, false);
                app.on_character(u' ');
                app.on_key(32, false, false);
            }
        };
    };

    tarbell::TesterOptions recording = Options(11);
    recording.record = path;
    Outcome recorded;
    {
        auto app = Start(std::move(recording));
        recorded = Run(*app, kFrames, pump(*app));
    }
    EXPECT_GT(recorded.score, 0);
    const std::vector<ReplayEvent> written = tarbell::ReadReplayFile(path);
    // The written file holds the 33 click events, the three events for frame 30's key, and the end
    // event.
    ASSERT_EQ(written.size(), clicks.size() + 4);
    EXPECT_EQ(written.back(), (ReplayEvent{kFrames, ReplayKind::End, 0, 0}));
    // Frame 30's keys first, then the clicks, with the pointer in design pixels.
    EXPECT_EQ(written[0].kind, ReplayKind::KeyDown);
    // The character is stored with its code, 32, in the same frame as the key down.
    EXPECT_EQ(written[1], (ReplayEvent{written[0].frame, ReplayKind::Character, 32, 0}));
    // Index 3 is the first click's move, since the three key events of frame 30 come first; its
    // 150, 740 match the window pixels given because the window is the design size here.
    EXPECT_EQ(written[3].kind, ReplayKind::Move);
    EXPECT_EQ(written[3].a, 150);
    EXPECT_EQ(written[3].b, 740);
    EXPECT_GT(written[3].frame, written[0].frame);

    // The replay, with real input at other places that must change nothing.
    tarbell::TesterOptions replaying = Options(11, written);
    replaying.replay = path;
    auto app = Start(std::move(replaying));
    const Outcome replayed = Run(*app, kFrames, [&app](long frame) {
        // Real clicks at frames 5, 25, 45 and so on, at a point the recording never clicked; an
        // equal outcome shows that they were ignored.
        if (frame % 20 == 5) {
            app->on_mouse_move({500, 700});
            app->on_mouse_button(0, true);
            app->on_mouse_button(0, false);
        }
    });
    EXPECT_EQ(replayed, recorded);
    // The end event at frame 240 stops the application.
    EXPECT_FALSE(app->IsRunning()) << "the replay goes on after the recorded game ended";
    // The end of the replayed game is logged with its frame number and score.
    EXPECT_NE(
        log.text().find("Frame 240: level at the end: score " + std::to_string(recorded.score)),
        std::string::npos);
}

// The headless player and the game screen play a level alike: a replay made
// from a headless game (tarbell-tool play --replay-out) is that game.
TEST_F(SeededGame, TheHeadlessPlayerAndTheGameScreenAgree) {
    const FieldMetrics metrics = FieldMetrics::Read();
    LevelLoader loader = LevelLoader::OpenFile(Options(5).play, metrics);
    PlayOptions options;
    options.seed = 5;
    options.dt = kStep;
    // 100 steps of kStep, that is 5 s, to match the 100 input frames of the application below.
    options.seconds = kStep * 100;
    PlaySession session(loader.Description(), loader.ResourceName(), metrics, options);
    // The callback discards each line of text the session gives it.
    session.Run([](const std::string&) {});

    auto app = Start(Options(5));
    const Outcome game = Run(*app, 100);
    // Same seed, step and level with no input: the session and the game screen must end with the
    // same shape count and state hash.
    EXPECT_EQ(game.shapes, int(session.GetLevel().Shapes().size()));
    EXPECT_EQ(game.hash, LevelStateHash(session.GetLevel()));
}

} // namespace
