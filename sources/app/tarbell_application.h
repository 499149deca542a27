#pragma once
// The game as an application: it makes the engine's services in their
// order, reads the game definition, hands the screens to the screen
// framework and runs them once a frame.
//
// Creation order (each service refuses a second instance with a Gluck
// naming it; destruction is the reverse):
//    1. the sound device list            (ShellSetup::sound_devices)
//    2. the log (unless the program made it already)
//    3. the file system, with the game's data.pak first
//    4. the background loader thread
//    5. the animation registry (Soul)
//    6. -
//    7. the sound manager                (ShellSetup::sound_manager)
//    8. the rendering devices  }
//    9. the window             } ShellSetup::devices
//   10. the input manager and the keyboard and mouse }
//   11. the sound back ends              (ShellSetup::sound_back_ends)
//   12. the scene-node types
//   13. the rendering layer of the shell (video mode, cursor scene)
//   14. the loading root, the flags, the global pointer.
// With the sound steps given, the sound hardware, the sound manager and the
// game's cue service advance every frame before the screens, the main theme
// plays from the start, the music pauses with the window's activation and
// every button a screen acts on clicks.
//
// Initialize(path) reads the game definition at path, registers the screen
// back ends by name, builds the framework host (which shows the flow's start
// screen), loads the cursor scene and "data/loading/loading.scene".
//
// Each frame: Update(dt) runs the screens with dt clamped to 0.1 s (unless
// resources are still pending), Render() draws the current screen and the
// cursor. Every change of the current screen is logged with the frame
// number ("Frame 12: screen \"MainMenu\""); with TARBELL_TRACE_INPUT=1 in
// the environment the left mouse button is logged too ("Frame 40: Left
// Button up"), so tests can follow a click to the screen it leads to. A close request asks the
// "game_quit" question (Yes ends, No keeps running). Losing the window's activation pauses the
// game; a full-screen window is then minimised unless a question is open.
//
// The testers' options (tester_options.h) work here: "--play" starts the
// flow at its entry "Game" with the file as the game screen's level,
// "--seed" seeds the random generators (otherwise they start from the
// clock, and the log names the seed), "--fixed-dt" replaces the measured
// step of every frame, "--record" writes the real pointer and key events
// with the frame the screens take them in, and "--replay" hands the
// recorded events to the devices at the start of their frame instead of the
// real ones; a replay ends where the recorded game ended. When a level
// ends, the log says how ("Frame 900: level won (goalReached), score
// 1520"), and once more with the final score; a run with these options
// logs the level's state as it ends ("Frame 950: level at the end: score
// 1520, mana 80, 12 shapes, 9 clicks").
//
// Main thread only.

#include "../screens/menu_host.h"
#include "display.h"
#include "game/services.h"
#include "kesto/app/lib3d_application.h"
#include "kesto/lib3d/node/node.h"
#include "tester_options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {
class GameDefinition;
class Root;
class ScreenBackendFactory;
} // namespace game

namespace tarbell {

class PreloadedPictures;

class QuitDialog;

// The services of the window: rendering devices, window, input (creation
// steps 8–10), and the display that draws with them. Destroyed in reverse.
class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    virtual Display& GetDisplay() = 0;
};

struct ShellSetup {
    // Steps 8–10. Required.
    std::function<std::unique_ptr<DeviceServices>(kesto::platform::Platform&)> devices;
    // Step 3; the default installs the game's file system (data.pak, then
    // the loose files) over the program's own folder, or over
    // <prefix>/share/tarbell/ for an installed copy.
    std::function<void()> file_system;
    // Steps 1, 7 and 11: owners of the sound services. Without the back ends
    // the game runs silent (tests of the shell).
    std::function<std::shared_ptr<void>()> sound_devices;
    std::function<std::shared_ptr<void>()> sound_manager;
    std::function<std::shared_ptr<void>()> sound_back_ends;
    // The rendering device's video-mode rules (step 13).
    kesto::lib3d::VideoModeHooks video;
    // The screen back ends by name, registered in Initialize after the
    // game's own; a name registered twice is an error.
    std::function<void(game::ScreenBackendFactory&)> extra_backends;
    // The testers' options; none by default.
    TesterOptions testing;
    // The shared pictures are loaded ahead at start. Tests whose devices
    // never finish a background load turn it off, or no frame would run.
    bool preload_pictures = true;
};

namespace detail {
// Steps 1–12, made before the shell layers (a base class of the application).
struct TarbellServices {
    TarbellServices(kesto::platform::Platform& platform, const ShellSetup& setup);
    ~TarbellServices();
    TarbellServices(const TarbellServices&) = delete;
    TarbellServices& operator=(const TarbellServices&) = delete;

    std::vector<std::shared_ptr<void>> made; // in order of creation
    DeviceServices* devices = nullptr;       // owned through made
};
} // namespace detail

class TarbellApplication : private detail::TarbellServices,
                           public kesto::lib3d::Application,
                           public game::HostApplication,
                           public screens::MenuHost {
public:
    TarbellApplication(kesto::platform::Platform& platform, std::string title,
                       std::string command_line, ShellSetup setup);
    ~TarbellApplication() override;

    // The one application, or nullptr.
    static TarbellApplication* Instance();

    // Reads the game definition at path and starts the screens. Errors are
    // Gluck / GluckBadResource (see the file's description).
    void Initialize(const std::string& path);
    // Sizes the window for the definition's screen and centres it; when the
    // video mode asks for full screen, the window goes full screen in the
    // first frame.
    void FitWindow();

    bool Update(double dt) override;
    bool Render() override;
    void OnDeactivate() override;
    void OnActivate() override;
    bool OnCloseRequest() override;
    // True when no game screen is running or its pause window is shown.
    bool QueryGameScreenFlag() const;

    // Ends the program through the normal path: the next frame asks the
    // window to close, and the close goes through without a question.
    void Exit() { running_ = false; }
    bool IsRunning() const { return running_; }
    bool IsActive() const { return active_; }
    bool IsModalDialogOpen() const { return modal_dialog_open_; }
    bool UsesSystemCursor() const override { return use_system_cursor_; }
    // The system cursor instead of the cursor scene (when the scene has a
    // "Cursor" node; otherwise the system cursor stays).
    void SetSystemCursor(bool use) override;

    // What the menus ask of the program (screens::MenuHost): the window
    // mode ("-nofullscreen" fixes it against the saved option), the cursor
    // scene, the quit question and the sound volumes.
    bool IsFullscreen() const override;
    void SetFullscreen(bool on) override;
    bool IsWindowModeFixed() const override;
    bool HasCursorNode() const override { return cursor_node() != nullptr; }
    void RequestClose() override;
    float MusicVolume() const override;
    float SoundVolume() const override;
    void SetMusicVolume(float volume) override;
    void SetSoundVolume(float volume) override;
    void PlayMusic(std::string_view name) override;
    double GetTotalTime() const { return total_time_; }
    int GetPauseCount() const { return pause_count_; }

    game::GameDefinition* GetGameDefinition() const { return definition_.get(); }
    game::Root* GetRoot() const { return root_.get(); }
    kesto::lib3d::node::Node& GetLoadingRoot() { return loading_root_; }
    Display& GetDisplay() { return devices->GetDisplay(); }
    // The design size of the screen from the game definition.
    kesto::Vector2i GetScreenSize() const;

    // Frames run so far (each Update of a running game counts one).
    long GetFrameNumber() const { return frame_; }

    // The text of a key of chapter and section "default" ("--- Not Found
    // ---" before the definition is read or for an unknown key), as UTF-8.
    std::string LookupText(std::string_view key) const;

    // A screen acted on a button: the click cue.
    void OnButtonHandled() override;

    // Frames in which the screens took their input so far: the frame
    // numbers of recorded and replayed events.
    long GetInputFrame() const { return input_frame_; }
    // The seed the random generators started from.
    std::uint32_t GetSeed() const { return seed_; }

    // Real pointer and key input: recorded with "--record", ignored while
    // a replay runs.
    void on_key(int virtual_key, bool down, bool repeat) override;
    void on_character(char16_t unit) override;
    void on_mouse_move(kesto::Vector2i position) override;
    void on_mouse_button(int button, bool down) override;

private:
    void RegisterBackends(game::ScreenBackendFactory& factory);
    void LoadLoadingScene();
    void NoteScreenChange();
    void SeedRandomGenerators();
    void StartAtPlayedLevel();
    bool Replaying() const {
        return !setup_.testing.replay.empty() || !setup_.testing.replay_events.empty();
    }
    void Record(ReplayKind kind, int a, int b = 0);
    // Hands the replayed events of the current input frame to the devices.
    void FeedReplay();
    void PlaceCursorAtReplayedPointer();
    void NoteLevelEnd();
    // The level's score, mana, shapes and clicks, logged as a tester's run ends.
    void NoteLevelState();

    class InputTrace;

    ShellSetup setup_;
    std::unique_ptr<game::GameDefinition> definition_;
    std::unique_ptr<game::Root> root_;
    kesto::lib3d::node::RootNode loading_root_{kesto::Atom("LoadingRoot")};
    std::unique_ptr<QuitDialog> quit_dialog_;
    std::unique_ptr<InputTrace> input_trace_;
    const void* shown_screen_ = nullptr; // the screen last reported to the log
    long frame_ = 0;
    long input_frame_ = 0;
    std::size_t replay_next_ = 0; // the first replayed event not yet fed
    std::unique_ptr<ReplayWriter> recorder_;
    std::unique_ptr<PreloadedPictures> preloaded_;
    bool profiles_ready_ = false;       // the players' profiles are loaded
    bool cheat_words_listening_ = false;
    std::vector<ReplayEvent> unrecorded_; // real input of the frame to come
    std::uint32_t seed_ = 0;
    bool extra_update_ = false; // the update of a deactivation: no frame of its own
    // The end of the level now played was logged / its final score.
    bool level_end_noted_ = false;
    bool level_over_noted_ = false;
    bool running_ = true;
    bool active_ = true;
    bool use_system_cursor_ = false;
    bool modal_dialog_open_ = false;
    bool fullscreen_pending_ = false;
    bool sound_ = false; // the sound back ends were made
    double total_time_ = 0;
    float music_volume_ = 1; // kept here while the game runs silent
    float sound_volume_ = 1;
    // The pause count the sound service will keep (raised on deactivation,
    // lowered on activation, never below 0); kept here until it exists.
    int pause_count_ = 0;
};

} // namespace tarbell
