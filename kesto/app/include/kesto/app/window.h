#pragma once
// The application window record: sizing, centring, full screen.
//
// The window is made hidden with the text "Loading..." and gets its title
// later. fit() sizes the client area for a wanted size so that it fits the
// desktop; the wanted size is remembered and restored after a minimise or a
// desktop change (refit()).
//
// Full screen covers the desktop without changing the display mode. The
// remembered wanted size is then the design picture: it is drawn scaled to
// fit with black bars (presentation()), and pointer positions are mapped
// back through the same scaling (to_logical()), so the game sees the same
// coordinates whether it runs in a window or full screen.

#include "kesto/math.h"
#include "kesto/platform/platform.h"
#include "kesto/platform/window_rules.h"

namespace kesto {

class WindowCreator {
public:
    // Gluck("kesto::WindowCreator::WindowCreator", "Could not create mwin
    // window") when the window cannot be made.
    WindowCreator(platform::Platform& platform, Vector2i client, bool resizable);
    ~WindowCreator();
    WindowCreator(const WindowCreator&) = delete;
    WindowCreator& operator=(const WindowCreator&) = delete;

    static WindowCreator* find();

    void fit(Vector2i wanted_client);
    void centre();
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
    bool is_fullscreen() const { return fullscreen_; }
    // After a restore or a desktop change: fit again and centre, except in
    // full screen and while a fit is running.
    void refit();

    // The wanted client size of the last fit ({-1, -1} before any).
    Vector2i wanted_client() const { return wanted_; }
    // The size the game sees: the client size in a window, the design size
    // in full screen.
    Vector2i logical_size() const;
    // Where the picture goes on the window's client area.
    platform::Letterbox presentation() const;
    // Window pixel -> the game's pixel.
    Vector2i to_logical(Vector2i window_point) const;

    platform::Platform& platform() { return platform_; }

private:
    bool letterboxed() const { return fullscreen_ && wanted_.x > 0 && wanted_.y > 0; }

    platform::Platform& platform_;
    bool fullscreen_ = false;
    Vector2i outer_{0, 0};
    Vector2i wanted_{-1, -1};
    bool fitting_ = false;
};

} // namespace kesto
