#pragma once
// The platform on SDL2 (video and events subsystems).
//
// One instance per process, made on the main thread before the window. The
// X11 video driver is used unless SDL_VIDEODRIVER says otherwise: the fit
// and centre rules need to place windows. Calls handed to the main thread
// travel as SDL user events, so they keep their order relative to input.
//
// KESTO_MSGBOX_ANSWER=yes|no answers every Yes/No box without showing it
// (unattended runs); "none" makes every Yes/No box count as not shown, as on
// a desktop that cannot show one.

#include "kesto/platform/platform.h"

#include <memory>

struct SDL_Window;

namespace kesto::platform::sdl {

class SdlPlatform : public Platform {
public:
    // Gluck("kesto::platform::sdl::SdlPlatform::SdlPlatform", SDL's error)
    // when SDL cannot start.
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    std::uint64_t counter() const override;
    std::uint64_t frequency() const override;
    void sleep_ms(int milliseconds) override;

    bool pump(EventSink& sink) override;
    void post_quit() override;
    void post(std::function<void()> call) override;
    void run_on_main(std::function<void()> call) override;
    bool is_main_thread() const override;

    MessageBoxAnswer message_box(std::string_view text, std::string_view caption, MessageBoxIcon icon,
                                 MessageBoxButtons buttons) override;

    bool create_window(std::string_view text, Vector2i client, bool resizable) override;
    void destroy_window() override;
    bool has_window() const override;
    void set_title(std::string_view title) override;
    void show_window() override;
    Vector2i client_size() const override;
    void set_client_size(Vector2i client) override;
    Vector2i outer_position() const override;
    void set_outer_position(Vector2i position) override;
    FrameExtents frame_extents() const override;
    Vector2i desktop_size() const override;
    void minimize() override;
    void restore() override;
    void raise() override;
    bool is_minimized() const override;
    void set_fullscreen(bool on) override;
    bool is_fullscreen() const override;

    void show_system_cursor(bool show) override;
    Vector2i cursor_position() const override;

    bool signal_running_instance(std::string_view title) override;
    void claim_instance(std::string_view title) override;

    // The window, for the rendering device.
    SDL_Window* window() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kesto::platform::sdl
