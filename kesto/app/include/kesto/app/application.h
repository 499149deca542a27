#pragma once
// The application shell: the window's event handling, calls handed to the
// main thread, and the frame loop.
//
// run() shows the window and loops: it handles every pending event, then
// runs one frame, Update(dt) then Render(), with dt the measured time since
// the previous frame start in seconds. Update answering false asks the
// window to close (as the close button does); no further frames run, and the
// loop ends when the quit message arrives. The loop rests between frames so
// that it draws at most 60 frames a second unless the present waits for the
// display (10 while minimised).
//
// Activation: OnDeactivate runs once for every change from active to
// inactive and OnActivate once for every change back, however often the
// window system repeats itself; a user's minimise counts as a deactivation.
// While a message box from ask() is open the application is inactive.
//
// Main thread only, except RunOnMainThread and PostToMainThread.

#include "kesto/app/window.h"
#include "kesto/platform/activation.h"
#include "kesto/platform/platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kesto {

class Application : public platform::EventSink {
public:
    // When window is given the application makes and owns its window;
    // otherwise one must already exist (WindowCreator). The window gets the
    // title, and the process becomes the instance later copies find.
    struct OwnWindow {
        Vector2i client{512, 384};
        bool resizable = true;
    };
    Application(platform::Platform& platform, std::string title, std::string command_line,
                std::optional<OwnWindow> window = std::nullopt);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs call on the main thread between frames and waits until it ran.
    void RunOnMainThread(std::function<void()> call);
    // The same without waiting.
    void PostToMainThread(std::function<void()> call);

    // dt in seconds; false asks to quit.
    virtual bool Update(double dt);
    virtual bool Render();
    virtual void OnLoadingStarted() {}
    virtual void OnLoadingProgress(double fraction) {}
    virtual void OnLoadingFinished() {}
    virtual void OnDeactivate() {}
    virtual void OnActivate() {}
    // True lets the window close.
    virtual bool OnCloseRequest();

    // The frame loop; returns when the quit message arrives.
    void run();

    // What the close button does: asks OnCloseRequest and, on true, queues
    // the quit message.
    void request_close();

    // A modal message box; the application counts as inactive while it is
    // open (OnDeactivate before, OnActivate after, when it was active).
    platform::MessageBoxAnswer ask(std::string_view text, std::string_view caption,
                                   platform::MessageBoxIcon icon,
                                   platform::MessageBoxButtons buttons);

    bool is_active() const { return activation_.active(); }
    bool show_system_cursor() const { return show_system_cursor_; }
    void set_show_system_cursor(bool show);
    // The present waits for the display's refresh (set by the rendering
    // device when it can); the loop then needs no rest of its own.
    void set_presents_with_vsync(bool on) { vsync_ = on; }

    const std::string& title() const { return title_; }
    const std::string& command_line() const { return command_line_; }
    platform::Platform& platform() { return platform_; }
    WindowCreator& window();
    double seconds_per_tick() const;

    // --- window events -----------------------------------------------------
    void on_close() override;
    void on_focus(bool gained) override;
    void on_user_minimize() override;
    void on_restored() override;
    void on_display_changed() override;
    void on_size(Vector2i client) override;
    void on_key(int virtual_key, bool down, bool repeat) override;
    void on_character(char16_t unit) override;
    void on_mouse_move(Vector2i position) override;
    void on_mouse_button(int button, bool down) override;
    void on_set_cursor() override;

private:
    void deliver(platform::ActivationTracker::Change change);
    void update_mouse_size();

    platform::Platform& platform_;
    std::unique_ptr<WindowCreator> own_window_;
    std::string title_;
    std::string command_line_;
    platform::ActivationTracker activation_;
    bool show_system_cursor_ = false;
    bool vsync_ = false;
};

} // namespace kesto
