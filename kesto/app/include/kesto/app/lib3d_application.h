#pragma once
// The rendering layer of the application shell: the video mode, the cursor
// scene and the watch over resources still waiting for the device.
//
// Start-up chooses the video mode: the one stored in
// "%local_appdata%/<title>/videosettings.ini" (root "VideoSettings": the
// attribute "Adapter" names the device, the others are the mode), else each
// device's default mode in order; none that starts is a Gluck. The command
// line "-nofullscreen" forces windowed modes. What a device's attributes and
// default mode are is the device's business, reached through VideoModeHooks.
//
// Pending resources: every frame the registered finishers complete waiting
// device resources within a time budget (1 s, 0.1 s while loading) and
// report how many were waiting. The textures are one of them: while a
// background loader runs, textures shared without a loading mode read their
// pictures through it and count as waiting until they are decoded. After 1000 ms with something waiting the
// loading state begins (OnLoadingStarted, then OnLoadingProgress each frame
// with a 20 ms rest); when nothing waits any more it ends
// (OnLoadingFinished).
//
// The cursor scene: change_cursor loads "<path>.scene" and "<path>.anim"
// into the cursor root; its node "Cursor" follows the pointer. With the hold
// flag a left press plays the first half of the animation and stops there,
// the release plays the second half and stops at the end.

#include "kesto/animate/animation.h"
#include "kesto/animate/soul.h"
#include "kesto/app/application.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/logs/log.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kesto::lib3d::node {
class Camera;
}

namespace kesto::lib3d {

struct VideoModeHooks {
    // Sets the device's "Fullscreen" attribute to its windowed value.
    std::function<void(hard::Hardware&)> force_windowed;
    // The device's default mode; nothing when it has none.
    std::function<std::optional<hard::Mode>(hard::Hardware&)> default_mode;
    // The settings dialog for the command line "settings"; it stores its
    // choice in the video settings file, which is read again afterwards.
    std::function<void()> settings_dialog;
};

// The cursor scene's animation, advanced by the shell.
class CursorPlayer {
public:
    void set_animation(std::unique_ptr<animate::Animation> animation) {
        animation_ = std::move(animation);
    }
    animate::Animation* animation() const { return animation_.get(); }
    void advance(double dt) {
        if (animation_)
            animation_->advance_looped(dt);
    }
    void set_phase(double fraction) {
        if (animation_)
            animation_->set_phase(fraction);
    }
    double length() const { return animation_ ? animation_->length() : 0; }
    double speed() const { return animation_ ? animation_->speed() : 1; }

private:
    std::unique_ptr<animate::Animation> animation_;
};

namespace detail {
// Services the engine layer makes itself when asked to (the game makes its
// own beforehand). A base class, so they exist before the shell is built.
struct OwnServices {
    explicit OwnServices(bool create);
    ~OwnServices();
    std::unique_ptr<logs::LogCreator> log;
    std::unique_ptr<animate::Soul::Creator> souls;
};
} // namespace detail

class Application : private detail::OwnServices, public kesto::Application {
public:
    // Completes waiting resources while time_left() answers true; returns
    // how many were waiting when it was called.
    using PendingFinisher = std::function<int(const std::function<bool()>& time_left)>;

    static constexpr int kPendingThresholdMs = 1000;

    // The rendering devices must exist (hard::Manager). With create_services
    // the log, the animation registry and a resizable 512 x 384 window are
    // made here too.
    Application(platform::Platform& platform, std::string title, std::string command_line,
                bool create_services, VideoModeHooks hooks = {});
    ~Application() override;

    bool Update(double dt) override;
    bool Render() override { return false; }

    // Reads base + ".scene" into root and returns its first camera named
    // camera_name; with a player, base + ".anim" is read into it and bound
    // to root. GluckBadResource on any failure.
    node::Camera* load_root(node::Node& root, CursorPlayer* player, const std::string& base,
                            Atom camera_name);
    void change_cursor(const std::string& path, bool hold);

    void add_pending_finisher(PendingFinisher finisher);

    hard::Hardware* hardware() const;
    node::RootNode& cursor_root() { return cursor_root_; }
    node::Camera* cursor_camera() const { return cursor_camera_; }
    node::Node* cursor_node() const { return cursor_node_; }
    CursorPlayer& cursor_player() { return *cursor_player_; }
    const std::string& cursor_path() const { return cursor_path_; }
    double cursor_cycle() const { return cursor_cycle_; }
    bool is_loading() const { return loading_; }
    int largest_pending() const { return largest_pending_; }

    void on_mouse_button(int button, bool down) override;

private:
    void start_video_mode(const VideoModeHooks& hooks);
    void update_cursor(double dt);
    int finish_pending();
    void watch_pending(int pending);

    node::RootNode cursor_root_{Atom("lib3d::Application::cursor_root")};
    node::Camera* cursor_camera_ = nullptr;
    node::Node* cursor_node_ = nullptr;
    std::unique_ptr<CursorPlayer> cursor_player_ = std::make_unique<CursorPlayer>();
    std::string cursor_path_;
    bool cursor_hold_ = false;
    double cursor_hold_limit_ = 0;
    double cursor_cycle_ = 0;
    double cursor_accumulator_ = 0;

    std::vector<PendingFinisher> finishers_;
    int largest_pending_ = 0;
    bool loading_ = false;
    std::uint64_t pending_since_ = 0; // counter value; 0 when nothing waits
    int previous_loading_ = -1;       // the texture loading to restore; -1: unchanged
};

} // namespace kesto::lib3d
