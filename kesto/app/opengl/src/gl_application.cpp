#include "kesto/app/opengl/gl_application.h"

#include "kesto/app/opengl/settings_dialog.h"

#include "kesto/lib3d/hard/opengl/gl_hardware.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/logs/log.h"
#include "kesto/platform/command_line.h"
#include "kesto/platform/sdl/sdl_platform.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/loader.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace kesto::lib3d {

namespace {

namespace ogl = hard::opengl;

ogl::GlHardware* find_gl_hardware() {
    if (!hard::Manager::exists())
        return nullptr;
    hard::Manager& devices = hard::Manager::instance();
    if (auto* current = dynamic_cast<ogl::GlHardware*>(devices.current()))
        return current;
    for (const auto& device : devices.hardwares())
        if (auto* found = dynamic_cast<ogl::GlHardware*>(device.get()))
            return found;
    return nullptr;
}

bool vsync_wanted(const GlOptions& options) {
    const char* setting = std::getenv("KESTO_VSYNC");
    return options.vsync && !(setting && std::string_view(setting) == "0");
}

// Presents timed before deciding whether they wait for the display; the
// first ones are left out, since they carry the textures' first upload.
constexpr int kPresentsSkipped = 2;
constexpr int kPresentsTimed = 6;

} // namespace

int display_refresh_rate() {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

bool presents_wait_for_display(double mean_seconds_per_present, int refresh_rate) {
    if (refresh_rate <= 0)
        refresh_rate = 60;
    return mean_seconds_per_present >= 0.9 / refresh_rate;
}

// ---- services ----------------------------------------------------------------

detail::GlServices::GlServices(platform::sdl::SdlPlatform& platform, const GlOptions& options) {
    if (!logs::log_exists())
        made_log = std::make_unique<logs::LogCreator>();
    if (!resource::ActiveMultithreaded::exists())
        made_loader = std::make_unique<resource::ActiveMultithreaded>();
    if (!animate::Soul::registry_exists())
        made_souls = std::make_unique<animate::Soul::Creator>();
    if (!hard::Manager::exists()) {
        made_devices = std::make_unique<hard::ManagerCreator>();
        made_gl = std::make_unique<ogl::Creator>(made_devices->manager());
    }
    // The device set the pixel format up while probing; a window made now
    // gets the same one, so the device's context can draw into it.
    if (!WindowCreator::find())
        made_window = std::make_unique<WindowCreator>(platform, options.client, options.resizable);
    if (ogl::GlHardware* device = find_gl_hardware()) {
        device->set_window(platform.window());
        device->set_vsync(vsync_wanted(options));
    }
    if (!input::Manager::find())
        made_input = std::make_unique<input::Manager::Creator>();
    if (!input::hard::window::Creator::find())
        made_keyboard_mouse = std::make_unique<input::hard::window::Creator>(true, true);
}

detail::GlServices::~GlServices() {
    // The reverse of the order of creation, except that the device goes
    // before the window: its context draws into the window, and deleting GL
    // objects needs a current context.
    made_keyboard_mouse.reset();
    made_input.reset();
    made_gl.reset();
    made_devices.reset();
    if (made_window) {
        // A device that stays (the program made it) moves back to the
        // hidden window it was made on.
        if (ogl::GlHardware* device = find_gl_hardware()) {
            SDL_GLContext context = SDL_GL_GetCurrentContext();
            device->set_window(nullptr);
            if (context)
                SDL_GL_MakeCurrent(device->window(), context);
        }
        made_window.reset();
    }
    made_souls.reset();
    made_loader.reset();
    made_log.reset();
}

// ---- the application ---------------------------------------------------------

namespace {

// The device's default mode with the stored choice applied when the file
// names this device; windowed when the command line asks for it.
hard::Mode gl_default_mode(ogl::GlHardware& device, const std::string& title, bool windowed) {
    const FilesystemString path("%local_appdata%/" + title + "/videosettings.ini");
    std::string error;
    std::error_code ignored;
    if (!std::filesystem::exists(path.str(), ignored)) {
        // Nothing stored yet: the default mode.
    } else if (auto stored = ogl::read_video_settings(path, &error)) {
        const ogl::NamedTable devices[] = {{device.name(), &device.attributes()}};
        if (ogl::apply_video_settings(*stored, devices, &error) < 0 && !error.empty())
            logs::log_if_exists(error + "\n");
    } else if (!error.empty()) {
        logs::log_if_exists(error + "\n");
    }
    if (windowed)
        device.attributes().set_attribute("Fullscreen", ogl::fullscreen_no);
    return device.attributes().current_mode();
}

} // namespace

VideoModeHooks gl_video_mode_hooks(const std::string& title, bool windowed) {
    VideoModeHooks hooks;
    hooks.settings_dialog = [title] { run_settings_mode(title); };
    hooks.force_windowed = [](hard::Hardware& device) {
        if (auto* g = dynamic_cast<ogl::GlHardware*>(&device))
            g->attributes().set_attribute("Fullscreen", ogl::fullscreen_no);
    };
    hooks.default_mode = [title, windowed](hard::Hardware& device) -> std::optional<hard::Mode> {
        if (auto* g = dynamic_cast<ogl::GlHardware*>(&device))
            return gl_default_mode(*g, title, windowed);
        return hard::Mode{};
    };
    return hooks;
}

void apply_presentation_viewport(hard::Hardware& device) {
    // The picture goes into the presentation rectangle: the whole client
    // area in a window, the letterboxed design picture in full screen.
    // Client pixels and drawable pixels differ on scaled displays.
    WindowCreator* w = WindowCreator::find();
    if (!w)
        return;
    const platform::Letterbox box = w->presentation();
    const Vector2i client = w->platform().client_size();
    const int width = device.get_width(), height = device.get_height();
    if (client.x > 0 && client.y > 0 && (box.size.x != client.x || box.size.y != client.y)) {
        const double sx = double(width) / client.x, sy = double(height) / client.y;
        const int x = int(box.offset.x * sx), w_px = int(box.size.x * sx);
        const int h_px = int(box.size.y * sy);
        const int y = height - int(box.offset.y * sy) - h_px; // GL counts rows from the bottom
        glViewport(x, y, w_px, h_px);
    }
}

GlApplication::GlApplication(platform::sdl::SdlPlatform& platform, std::string title,
                             std::string command_line, GlOptions options)
    : detail::GlServices(platform, options),
      Application(platform, title, command_line, false,
                  gl_video_mode_hooks(title, platform::wants_windowed(command_line))) {
    if (ogl::GlHardware* device = find_gl_hardware(); device && hardware() == device) {
        wants_fullscreen_ = device->attributes().get_attribute("Fullscreen") == ogl::fullscreen_yes;
        // Until the timed presents say otherwise, trust the driver.
        probing_ = vsync_wanted(options) && SDL_GL_GetSwapInterval() == 1;
        set_presents_with_vsync(probing_);
    }
}

GlApplication::~GlApplication() = default;

ogl::GlHardware* GlApplication::gl_hardware() const { return find_gl_hardware(); }

bool GlApplication::begin_frame() {
    hard::Hardware* device = hardware();
    if (!device || !device->start_frame())
        return false;
    device->start_scene(nullptr);
    return true;
}

void GlApplication::draw(node::Node& root, const node::Camera& camera) {
    hard::Hardware* device = hardware();
    if (!device)
        return;
    if (device == gl_hardware())
        apply_presentation_viewport(*device);
    list_.clear();
    camera.setup_render_list(list_, device);
    list_.mode_2d = dynamic_cast<const node::CameraParallel*>(&camera) != nullptr;
    root.render_to_list(list_, &camera);
    device->render(list_);
}

void GlApplication::end_frame() {
    hard::Hardware* device = hardware();
    if (!device)
        return;
    device->stop_frame();
    confirm_vsync();
}

void GlApplication::confirm_vsync() {
    // Only while the loop trusts the driver: the presents then follow one
    // another without rest, and their spacing shows whether they wait.
    if (!probing_)
        return;
    const std::uint64_t now = platform().counter();
    ++presents_;
    if (presents_ == kPresentsSkipped)
        probe_start_ = now;
    if (presents_ < kPresentsSkipped + kPresentsTimed)
        return;
    probing_ = false;
    const double mean = double(now - probe_start_) * seconds_per_tick() / kPresentsTimed;
    vsync_confirmed_ = presents_wait_for_display(mean, display_refresh_rate());
    set_presents_with_vsync(vsync_confirmed_);
    logs::log_if_exists(std::string("Presents ") + (vsync_confirmed_ ? "wait" : "do not wait") +
                        " for the display (" + std::to_string(mean * 1000.0) + " ms each)\n");
}

} // namespace kesto::lib3d
