/*
 * Implements the game's display over the current GL device, adding a frame limit and screenshots
 * taken at chosen frames. BeginFrame checks the limit and opens a frame and a scene with the
 * presentation viewport. Draw fills the shared render list from a camera and a root, and DrawList
 * renders it. EndFrame requests the screenshots due on the frame being presented, presents,
 * advances the limit and exits the application once the limit is finished. The capture_next_ flag
 * marks one extra frame, drawn by CaptureFinalFrame, that the limit does not count.
 */
#include "gl_display.h"

#include "kesto/lib3d/hard/opengl/gl_hardware.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/platform/command_line.h"
#include "kesto/platform/sdl/sdl_platform.h"

#include <charconv>

namespace tarbell {

namespace {

namespace ogl = kesto::lib3d::hard::opengl;

// Null when no device manager exists or the current device is not GL, so the screenshot and
// fullscreen code simply do nothing.
ogl::GlHardware* gl_device() {
    namespace hard = kesto::lib3d::hard;
    if (!hard::Manager::exists())
        return nullptr;
    return dynamic_cast<ogl::GlHardware*>(hard::Manager::instance().current());
}

} // namespace

GlDeviceServices::GlDeviceServices(kesto::platform::sdl::SdlPlatform& platform,
                                   kesto::lib3d::FrameLimitOptions limit)
    // The game's window: a fixed frame (no resizing), 512 x 512 until the
    // game definition gives the screen size.
    : services_(platform, {.client = {512, 512}, .resizable = false, .vsync = true}),
      limit_(std::move(limit)) {}

GlDeviceServices::~GlDeviceServices() = default;

kesto::lib3d::VideoModeHooks GlDeviceServices::VideoHooks(const std::string& title,
                                                          const std::string& command_line) {
    return kesto::lib3d::gl_video_mode_hooks(title, kesto::platform::wants_windowed(command_line));
}

bool GlDeviceServices::BeginFrame() {
    // A capture frame may still be drawn after the limit is finished.
    if (limit_.finished() && !capture_next_)
        return false;
    kesto::lib3d::hard::Hardware* device = kesto::lib3d::hard::Manager::instance().current();
    if (!device || !device->start_frame())
        return false;
    device->start_scene(nullptr);
    // DrawList sets the viewport again before each render, so lists handed to it directly also
    // land in the presentation rectangle.
    kesto::lib3d::apply_presentation_viewport(*device);
    return true;
}

kesto::lib3d::hard::Hardware& GlDeviceServices::GetHardware() {
    return *kesto::lib3d::hard::Manager::instance().current();
}

void GlDeviceServices::Draw(kesto::lib3d::node::Node& root,
                            const kesto::lib3d::node::Camera& camera) {
    kesto::lib3d::hard::Hardware& device = GetHardware();
    list_.clear();
    camera.setup_render_list(list_, &device);
    // Only parallel cameras mark the list as 2D; any other camera draws in 3D mode.
    list_.mode_2d = dynamic_cast<const kesto::lib3d::node::CameraParallel*>(&camera) != nullptr;
    root.render_to_list(list_, &camera);
    DrawList(list_);
}

void GlDeviceServices::DrawList(kesto::lib3d::hard::RenderList& list) {
    kesto::lib3d::hard::Hardware& device = GetHardware();
    kesto::lib3d::apply_presentation_viewport(device);
    device.render(list);
}

// Example: args {"--screenshot-at", "120:mid.png", "-x"} become {"-x"}, and a shot for frame 120
// writing mid.png is added. A value is rejected when the colon is missing, the part before it is
// not all digits, the frame is below 1, the path is empty, or the flag comes last with no value.
// On failure args are unchanged, but shots may already hold earlier entries.
bool GlDeviceServices::TakeFrameShots(std::vector<std::string>& args, std::vector<FrameShot>& shots,
                                      std::string* error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--screenshot-at") {
            rest.push_back(args[i]);
            continue;
        }
        const std::string value = i + 1 < args.size() ? args[++i] : std::string();
        const std::size_t colon = value.find(':');
        long frame = 0;
        const char* end = value.data() + (colon == std::string::npos ? value.size() : colon);
        const auto parsed = std::from_chars(value.data(), end, frame);
        if (colon == std::string::npos || parsed.ec != std::errc() || parsed.ptr != end ||
            frame < 1 || colon + 1 == value.size()) {
            if (error)
                *error = "--screenshot-at wants FRAME:FILE.png, as in 120:mid.png, not \"" + value +
                         "\"";
            return false;
        }
        shots.push_back({.frame = frame, .path = value.substr(colon + 1)});
    }
    args = std::move(rest);
    return true;
}

// A shot counts as failed only once its frame has been drawn and it is still unwritten; its
// message is appended to the limit's own error, one per line.
std::string GlDeviceServices::ScreenshotError() const {
    std::string error = limit_.screenshot_error();
    for (const FrameShot& shot : shots_)
        if (!shot.written && limit_.drawn() >= shot.frame)
            error += (error.empty() ? "" : "\n") + shot.path + ": cannot write the screenshot";
    return error;
}

void GlDeviceServices::EndFrame() {
    kesto::lib3d::hard::Hardware& device = GetHardware();
    // drawn() counts the frames already presented, so the shot for frame 120 is requested while
    // drawn() is 119. Capture frames take no shots. Each callback holds a reference into shots_,
    // so shots_ must not reallocate before it runs.
    if (ogl::GlHardware* gl = gl_device(); gl && !capture_next_)
        for (FrameShot& shot : shots_)
            if (shot.frame == limit_.drawn() + 1)
                gl->request_screenshot([&shot](const ogl::Screenshot& picture) {
                    shot.written = ogl::write_png(shot.path, picture);
                });
    limit_.before_present(gl_device(), capture_next_);
    device.stop_frame();
    // A capture frame skips after_present, so it neither counts as a drawn frame nor triggers the
    // exit.
    if (capture_next_) {
        capture_next_ = false;
        return;
    }
    limit_.after_present();
    if (limit_.finished() && application_)
        application_->Exit();
}

bool GlDeviceServices::WantsFullscreen() const {
    ogl::GlHardware* device = gl_device();
    return device && device->attributes().get_attribute("Fullscreen") == ogl::fullscreen_yes;
}

void GlDeviceServices::CaptureFinalFrame(TarbellApplication& application) {
    // The extra frame is drawn only when a final screenshot is configured and the limit is not yet
    // finished.
    if (limit_.options().screenshot.empty() || limit_.finished())
        return;
    capture_next_ = true;
    application.Render();
    // The flag is cleared here too, in case Render returned without reaching EndFrame.
    capture_next_ = false;
}

} // namespace tarbell
