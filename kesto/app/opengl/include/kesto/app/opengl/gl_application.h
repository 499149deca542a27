#pragma once
// The rendering layer of the application on the OpenGL device.
//
// GlApplication makes what the shell needs before it starts, in this order:
// the log, the background loader and the animation registry (unless the
// program made them), the
// rendering devices with the GL device probed, the window (after the device,
// so the window is created with the device's pixel format), and the input
// manager with the window's keyboard and mouse. The GL device presents into
// the platform's window; then the shell chooses the video mode.
//
// Video mode: the device's default mode, with the stored choice of
// "%local_appdata%/<title>/videosettings.ini" applied when the file names
// this device; "-nofullscreen" on the command line keeps it windowed.
// Whether the window then goes full screen is the program's decision
// (wants_fullscreen()).
//
// Vertical sync: the device asks for it (unless switched off by the options
// or KESTO_VSYNC=0); the frame loop is told the present waits only when a few
// timed presents show that it really does. Some drivers accept the request
// and ignore it (a virtual X server does), and the loop must then rest on
// its own to stay at 60 frames a second.
//
// Drawing: begin_frame() / draw() / end_frame() follow the device's frame
// protocol. draw() fills a render list from a scene through one of its
// cameras and draws it into the presentation rectangle of the window (the
// whole client area in a window, the letterboxed design picture in full
// screen).
//
// Main thread only. The SDL platform must outlive the application.

#include "kesto/app/lib3d_application.h"
#include "kesto/app/window.h"
#include "kesto/input/hard/window.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/render_list.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kesto::platform::sdl {
class SdlPlatform;
}
namespace kesto::resource {
class ActiveMultithreaded;
}
namespace kesto::lib3d::hard::opengl {
class Creator;
class GlHardware;
} // namespace kesto::lib3d::hard::opengl
namespace kesto::lib3d::node {
class Camera;
class Node;
} // namespace kesto::lib3d::node

namespace kesto::lib3d {

struct GlOptions {
    Vector2i client{512, 384}; // the window's client size in pixels
    bool resizable = true;
    bool vsync = true; // ask the device to wait for the display
};

namespace detail {
// Everything the shell expects to exist when it is built. A base class of
// GlApplication, so it is made before the shell and goes after it.
struct GlServices {
    GlServices(platform::sdl::SdlPlatform& platform, const GlOptions& options);
    ~GlServices();
    GlServices(const GlServices&) = delete;
    GlServices& operator=(const GlServices&) = delete;

    std::unique_ptr<logs::LogCreator> made_log;
    std::unique_ptr<resource::ActiveMultithreaded> made_loader;
    std::unique_ptr<animate::Soul::Creator> made_souls;
    std::unique_ptr<hard::ManagerCreator> made_devices;
    std::unique_ptr<hard::opengl::Creator> made_gl;
    std::unique_ptr<WindowCreator> made_window;
    std::unique_ptr<input::Manager::Creator> made_input;
    std::unique_ptr<input::hard::window::Creator> made_keyboard_mouse;
};
} // namespace detail

class GlApplication : private detail::GlServices, public Application {
public:
    // Gluck "Could not create desired videomode" when no GL device starts
    // (no display, no GL 3.3).
    GlApplication(platform::sdl::SdlPlatform& platform, std::string title, std::string command_line,
                  GlOptions options = {});
    ~GlApplication() override;

    // The GL device, or nullptr when the program made its own devices and
    // none of them is GL.
    hard::opengl::GlHardware* gl_hardware() const;
    // The stored or default mode asks for full screen.
    bool wants_fullscreen() const { return wants_fullscreen_; }
    // The timed presents showed that presenting waits for the display.
    bool presents_with_vsync() const { return vsync_confirmed_; }

    // Starts a frame and begins drawing on the screen; false when nothing may
    // be drawn this frame (minimised, device being reset).
    bool begin_frame();
    // Draws root as seen by camera into the presentation rectangle. Between
    // begin_frame and end_frame; may be called more than once per frame.
    void draw(node::Node& root, const node::Camera& camera);
    // Presents the frame.
    void end_frame();

private:
    void confirm_vsync();
    VideoModeHooks make_hooks();

    bool wants_fullscreen_ = false;
    bool vsync_confirmed_ = false;
    bool probing_ = false;           // timing the first presents
    int presents_ = 0;               // presents seen while probing
    std::uint64_t probe_start_ = 0;  // counter value at the first timed present
    hard::RenderList list_;
};

// The video-mode choice of the GL device (see above): the stored or default
// mode, windowed when asked to be. For programs that make their own shell.
VideoModeHooks gl_video_mode_hooks(const std::string& title, bool windowed);
// Sets the device's drawing area to the window's presentation rectangle
// (the letterboxed design picture in full screen). After start_frame.
void apply_presentation_viewport(hard::Hardware& device);

// The presents per second the display refreshes at (60 when it does not
// say), and whether presents that took the given mean time in seconds wait
// for it: they must take at least nine tenths of a refresh period.
int display_refresh_rate();
bool presents_wait_for_display(double mean_seconds_per_present, int refresh_rate);

} // namespace kesto::lib3d
