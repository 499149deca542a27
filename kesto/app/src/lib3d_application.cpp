/*
 * Extends the base application for 3D scenes. OwnServices comes first among the bases, so the log
 * and soul services exist before the window; the constructor then picks a video mode and, when a
 * background loader runs, switches textures to async loading. Each Update moves the animated
 * cursor scene, gives the pending-work finishers a time budget, and turns the pending count into
 * loading start, progress and finish callbacks. load_root reads a .scene file into a node tree,
 * plus its .anim file when a player is given.
 */
#include "kesto/app/lib3d_application.h"

#include "kesto/gluck.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/logs/log.h"
#include "kesto/platform/command_line.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/loader.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/stream_resource.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace kesto::lib3d {

namespace {

constexpr const char* kLoadRoot = "kesto::lib3d::Application::load_root";
// Replaces a stored Fullscreen value when the command line asks for windowed mode.
constexpr const char* kWindowedValue = "No (Window mode)";

// The root element of the video settings file: every attribute is kept.
class VideoSettingsReader : public xml::ObjectANSI {
public:
    // A repeated attribute name keeps its last value.
    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        values[std::string(name)] = std::string(value);
        return true;
    }
    std::map<std::string, std::string> values;
};

struct StoredMode {
    std::string adapter;
    hard::Mode mode;
};

// Returns nullopt when the file is absent, does not parse, or throws Gluck, which is logged.
std::optional<StoredMode> read_video_settings(const std::string& title) {
    // A user file, outside the program's data: read it straight from disk.
    const FilesystemString path("%local_appdata%/" + title + "/videosettings.ini");
    std::ifstream file(path.str(), std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    VideoSettingsReader reader;
    try {
        if (!xml::parse_memory(bytes, "VideoSettings", reader, path.str()))
            return std::nullopt;
    } catch (const Gluck& error) {
        logs::log_if_exists(std::string(error.what()) + "\n");
        return std::nullopt;
    }
    StoredMode stored;
    // operator[] inserts an empty entry when Adapter is absent, and the erase removes it either
    // way, so Adapter never reaches the mode.
    stored.adapter = reader.values["Adapter"];
    reader.values.erase("Adapter");
    stored.mode = std::move(reader.values);
    return stored;
}

// Depth-first, in drawing order.
node::Camera* find_camera(node::Node& node, Atom name) {
    // Needs both a Camera node and the name; the first match in depth-first preorder wins.
    if (auto* camera = dynamic_cast<node::Camera*>(&node); camera && node.get_name() == name)
        return camera;
    for (const auto& child : node.children())
        if (node::Camera* found = find_camera(*child, name))
            return found;
    return nullptr;
}

} // namespace

// The log is created only if none exists, so an existing log is kept.
detail::OwnServices::OwnServices(bool create) {
    if (!create)
        return;
    if (!logs::log_exists())
        log = std::make_unique<logs::LogCreator>();
    souls = std::make_unique<animate::Soul::Creator>();
}

detail::OwnServices::~OwnServices() = default;

// create_services also decides whether a 512x384 resizable window is made.
Application::Application(platform::Platform& platform, std::string title, std::string command_line,
                         bool create_services, VideoModeHooks hooks)
    : detail::OwnServices(create_services),
      kesto::Application(platform, std::move(title), std::move(command_line),
                         create_services ? std::optional<OwnWindow>(OwnWindow{{512, 384}, true})
                                         : std::nullopt) {
    // Runs after the base has made the window, and throws if no device accepts a mode.
    start_video_mode(hooks);
    loading_ = false;
    // Pictures come through the background loader when one runs; the
    // textures still waiting for theirs are what the pending watch counts.
    if (resource::ActiveMultithreaded::exists()) {
        // The old default is kept so the destructor can restore it, which it does only when
        // previous_loading_ is non-negative.
        previous_loading_ = static_cast<int>(material::TextureRep::default_loading());
        material::TextureRep::set_default_loading(material::TextureRep::Loading::async);
    }
    // Texture finishing is always registered; add_pending_finisher adds more.
    add_pending_finisher(material::finish_pending_textures);
}

Application::~Application() {
    if (previous_loading_ >= 0)
        material::TextureRep::set_default_loading(static_cast<material::TextureRep::Loading>(previous_loading_));
    // The cursor scene's nodes go before the services they may use.
    cursor_player_.reset();
    cursor_root_.clear_children();
}

hard::Hardware* Application::hardware() const {
    return hard::Manager::exists() ? hard::Manager::instance().current() : nullptr;
}

void Application::start_video_mode(const VideoModeHooks& hooks) {
    hard::Manager& devices = hard::Manager::instance();
    const bool windowed = platform::wants_windowed(command_line());
    // Each device is forced windowed before any mode is chosen.
    if (windowed && hooks.force_windowed)
        for (const auto& device : devices.hardwares())
            hooks.force_windowed(*device);

    auto stored = read_video_settings(title());
    if (platform::is_settings_command(command_line())) {
        if (hooks.settings_dialog)
            hooks.settings_dialog();
        else
            logs::log_if_exists("Starter.ini not found\n");
        // Read again because the dialog may have written the file.
        stored = read_video_settings(title());
    }

    if (stored) {
        // A file without a Fullscreen key is left as it is.
        if (windowed && stored->mode.count("Fullscreen"))
            stored->mode["Fullscreen"] = kWindowedValue;
        for (const auto& device : devices.hardwares())
            if (device->get_name() == stored->adapter && device->set_mode(stored->mode)) {
                devices.set_current(device.get());
                return;
            }
    }
    for (const auto& device : devices.hardwares()) {
        // Without a default_mode hook an empty Mode is tried; a hook returning nullopt skips that
        // device.
        std::optional<hard::Mode> mode =
            hooks.default_mode ? hooks.default_mode(*device) : std::optional<hard::Mode>(hard::Mode{});
        if (mode && device->set_mode(*mode)) {
            devices.set_current(device.get());
            return;
        }
    }
    throw Gluck("kesto::lib3d::Application::Application", "Could not create desired videomode");
}

// base has no extension: "data/cursor" reads "data/cursor.scene" and, with a player,
// "data/cursor.anim".
node::Camera* Application::load_root(node::Node& root, CursorPlayer* player, const std::string& base,
                                     Atom camera_name) {
    const std::string scene = base + ".scene";
    bool loaded = false;
    // A resource that cannot be opened leaves loaded false and ends in the "load() failed" error
    // below.
    if (auto stream = resource::create_resource(FilesystemString(scene))) {
        try {
            xml::StreamResource parser(std::move(stream));
            xml::Root wrapper(root, "Scene");
            loaded = parser.ParseObject(wrapper);
        } catch (const GluckBadResource&) {
            throw;
        } catch (const Gluck& error) {
            // Malformed XML is this file failing to load; a node type's own
            // errors keep their place and text.
            if (error.where() != "kesto::xml::StreamResourceImpl::ParseObject")
                throw;
            logs::log_if_exists(std::string(error.what()) + "\n");
        }
    }
    if (!loaded)
        throw GluckBadResource(kLoadRoot, "load() failed", scene);
    node::Camera* camera = find_camera(root, camera_name);
    if (!camera)
        throw GluckBadResource(kLoadRoot, "Camera not found", scene);
    if (player) {
        const std::string anim = base + ".anim";
        auto animation = animate::load_animation(FilesystemString(anim));
        if (!animation)
            throw GluckBadResource(kLoadRoot, "load() failed", anim);
        // The animation is bound to the tree before the player takes ownership of it.
        animation->bind(root, true);
        player->set_animation(std::move(animation));
    }
    return camera;
}

void Application::change_cursor(const std::string& path, bool hold) {
    // An unchanged path returns early, so hold is not updated either.
    if (path == cursor_path_)
        return;
    cursor_path_ = path;
    cursor_camera_ = nullptr;
    cursor_node_ = nullptr;
    cursor_player_ = std::make_unique<CursorPlayer>();
    cursor_root_.clear_children();
    cursor_hold_ = hold;
    // An empty path leaves the cursor scene empty, with no camera or node.
    if (!path.empty()) {
        cursor_camera_ = load_root(cursor_root_, cursor_player_.get(), path, Atom("Camera"));
        cursor_node_ = cursor_root_.find_node(Atom("Cursor"), true);
        if (!cursor_node_)
            throw GluckBadResource("kesto::lib3d::Application::change_cursor", "Cursor node not found",
                                   path + ".scene");
    }
    const double speed = cursor_player_->speed();
    // The cycle is in seconds: length 2 at speed 0.5 gives 4, and speed 0 gives 0.
    cursor_cycle_ = speed != 0 ? cursor_player_->length() / speed : 0;
}

void Application::add_pending_finisher(PendingFinisher finisher) {
    finishers_.push_back(std::move(finisher));
}

void Application::on_mouse_button(int button, bool down) {
    kesto::Application::on_mouse_button(button, down);
    // Only button 0 drives the cursor's press animation.
    if (button != 0)
        return;
    // With a 4-second cycle, a press plays from 0 until 2 seconds have passed and then holds at
    // phase 0.5; a release plays on until the accumulator reaches 4 and then holds at phase 1.
    if (down) {
        cursor_accumulator_ = 0;
        cursor_hold_limit_ = cursor_cycle_ / 2;
    } else {
        cursor_accumulator_ = cursor_cycle_ / 2;
        cursor_hold_limit_ = cursor_cycle_;
    }
}

void Application::update_cursor(double dt) {
    if (cursor_hold_) {
        cursor_accumulator_ += dt;
        if (cursor_accumulator_ <= cursor_hold_limit_)
            cursor_player_->advance(dt);
        else // a cursor without animation rests at its start
            cursor_player_->set_phase(cursor_cycle_ > 0 ? cursor_hold_limit_ / cursor_cycle_ : 0);
    } else {
        cursor_player_->advance(dt);
    }

    auto* camera = dynamic_cast<node::CameraParallel*>(cursor_camera_);
    // Positioning needs a parallel camera, a Cursor node and a window.
    if (!camera || !cursor_node_ || !WindowCreator::find())
        return;
    const Vector2i size = window().logical_size();
    if (size.x <= 0 || size.y <= 0)
        return;
    const Vector2i pointer = window().to_logical(platform().cursor_position());
    // Centre-origin mapping with y up: pointer (600, 150) in 800x600 gives nx 0.75 and ny 0.25, so
    // x is a quarter of the camera width and y a quarter of its height; z is kept.
    const double nx = double(pointer.x) / size.x;
    const double ny = double(pointer.y) / size.y;
    const Vector3f old = cursor_node_->get_position();
    const Vector3f now{float((nx - 0.5) * camera->get_width()), float((0.5 - ny) * camera->get_height()),
                       old.z};
    if (now.x != old.x || now.y != old.y)
        cursor_node_->set_position(now);
}

int Application::finish_pending() {
    // The budget is 0.1 seconds while loading and 1 second otherwise, and all finishers share one
    // clock, so later ones get what is left.
    const double budget = loading_ ? 0.1 : 1.0;
    const std::uint64_t start = platform().counter();
    // In ticks: 0.1 seconds at frequency 1,000,000 is 100,000.
    const std::uint64_t limit = std::uint64_t(budget * double(platform().frequency()));
    const std::function<bool()> time_left = [&] { return platform().counter() - start < limit; };
    int pending = 0;
    for (auto& finisher : finishers_)
        pending += finisher(time_left);
    return pending;
}

void Application::watch_pending(int pending) {
    const std::uint64_t now = platform().counter();
    if (!loading_ && pending > 0) {
        // A pending_since_ of 0 means no wait is being timed, so a counter reading of 0 is stored
        // as 1.
        if (pending_since_ == 0) {
            pending_since_ = now == 0 ? 1 : now;
        } else {
            const double waited_ms = double(now - pending_since_) * seconds_per_tick() * 1000.0;
            if (waited_ms > kPendingThresholdMs) {
                loading_ = true;
                OnLoadingStarted();
            }
        }
    }
    largest_pending_ = std::max(largest_pending_, pending);
    if (loading_ && largest_pending_ > 0) {
        // Progress is measured against the largest count seen: largest 40 and pending 10 give
        // 0.75.
        OnLoadingProgress(double(largest_pending_ - pending) / largest_pending_);
        platform().sleep_ms(20);
    }
    // A count that falls to zero before the threshold resets the watch without any loading
    // callbacks.
    if (largest_pending_ > 0 && pending == 0) {
        pending_since_ = 0;
        if (loading_) {
            loading_ = false;
            OnLoadingFinished();
        }
        largest_pending_ = 0;
    }
}

bool Application::Update(double dt) {
    update_cursor(dt);
    watch_pending(finish_pending());
    if (animate::Soul::registry_exists())
        animate::Soul::update(dt);
    // Always true, so this class never asks to close through Update.
    return true;
}

} // namespace kesto::lib3d
