#pragma once
// The game's window on the GL device: the rendering devices, the window and
// the input devices (made in the engine's order), and the display that
// draws into the window's presentation rectangle.
//
// It also keeps the frame limit of "--frames N" / "--screenshot OUT.png":
// once N frames are presented it asks the application to end through its
// normal exit and draws nothing more. "--screenshot-at N:OUT.png" (any
// number of them) writes the N-th presented frame on the way.

#include "display.h"
#include "kesto/app/opengl/frame_limit.h"
#include "kesto/app/opengl/gl_application.h"
#include "kesto/lib3d/hard/render_list.h"
#include "tarbell_application.h"

#include <memory>
#include <string>
#include <vector>

namespace kesto::platform::sdl {
class SdlPlatform;
}

namespace tarbell {

class GlDeviceServices : public DeviceServices, public Display {
public:
    GlDeviceServices(kesto::platform::sdl::SdlPlatform& platform,
                     kesto::lib3d::FrameLimitOptions limit);
    ~GlDeviceServices() override;

    // The GL device's video-mode rules for the program's title.
    static kesto::lib3d::VideoModeHooks VideoHooks(const std::string& title,
                                                   const std::string& command_line);

    // The application the frame limit ends; set once it exists.
    void AttachApplication(TarbellApplication& application) { application_ = &application; }
    // After the loop: when a screenshot was asked for and the frames did not
    // run out, draws the screen once more and writes it.
    void CaptureFinalFrame(TarbellApplication& application);
    std::string ScreenshotError() const;

    // A picture of the N-th presented frame (1 is the first).
    struct FrameShot {
        long frame = 0;
        std::string path;
        bool written = false;
    };
    // Takes every "--screenshot-at N:PATH" out of args. False, with the
    // reason in *error, when one is malformed.
    static bool TakeFrameShots(std::vector<std::string>& args, std::vector<FrameShot>& shots,
                               std::string* error);
    void SetFrameShots(std::vector<FrameShot> shots) { shots_ = std::move(shots); }

    Display& GetDisplay() override { return *this; }

    bool BeginFrame() override;
    kesto::lib3d::hard::Hardware& GetHardware() override;
    void Draw(kesto::lib3d::node::Node& root, const kesto::lib3d::node::Camera& camera) override;
    void DrawList(kesto::lib3d::hard::RenderList& list) override;
    void EndFrame() override;
    bool WantsFullscreen() const override;

private:
    kesto::lib3d::detail::GlServices services_;
    kesto::lib3d::FrameLimit limit_;
    TarbellApplication* application_ = nullptr;
    kesto::lib3d::hard::RenderList list_;
    bool capture_next_ = false;
    std::vector<FrameShot> shots_;
};

} // namespace tarbell
