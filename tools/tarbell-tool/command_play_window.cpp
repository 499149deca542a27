// tarbell-tool play-window: plays a level in a window with the mouse. The
// level is built as the headless player builds it (recording stand-ins for
// the HUD, sounds, tutorial and achievements), but with its pictures and a
// background, drawn every frame through the field camera; a left-button
// release on the field clicks. Closing the window ends it; --frames and
// --screenshot let scripts run it unattended.

#include "commands.h"

#include "level/field_pointer.h"
#include "level/level.h"
#include "level/headless/recording_services.h"

#include "scenery/level_scenery.h"

#include "gameplay/field_metrics.h"
#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"

#include "game/animation/animation_player.h"

#include "kesto/app/opengl/gl_application.h"
#include "kesto/gluck.h"
#include "kesto/input/input.h"
#include "kesto/lib3d/hard/opengl/gl_hardware.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/platform/sdl/sdl_platform.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/object.h"
#include "kesto/xml/stream_resource.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace tarbell::tool {
namespace {

using namespace kesto;

constexpr const char* kUsage =
    "FILE [--root DIR] [--seed N] [--size WxH] [--frames N] [--screenshot OUT.png]";
constexpr const char* kCameraFile = "data/default.camera";

struct PlayWindowArgs {
    std::string file;
    std::string root;
    std::uint32_t seed = 1;
    Vector2i size{960, 640};
    long frames = -1; // -1: until the window is closed
    std::string screenshot;
};

// Nullopt (after saying why) when the arguments are wrong.
std::optional<PlayWindowArgs> parse(std::span<char*> args) {
    PlayWindowArgs a;
    auto bad = [](const std::string& why) -> std::optional<PlayWindowArgs> {
        std::fprintf(stderr, "tarbell-tool play-window: %s\nusage: tarbell-tool play-window %s\n", why.c_str(),
                     kUsage);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--root" && has_value) {
            a.root = args[++i];
        } else if (arg == "--seed" && has_value) {
            if (!parse_number(args[++i], a.seed))
                return bad("--seed wants an integer 0-4294967295, not \"" + std::string(args[i]) + "\"");
        } else if (arg == "--size" && has_value) {
            if (!parse_size(args[++i], a.size))
                return bad("--size wants WIDTHxHEIGHT, as in 960x640, not \"" + std::string(args[i]) + "\"");
        } else if (arg == "--frames" && has_value) {
            if (!parse_number(args[++i], a.frames) || a.frames < 1)
                return bad("--frames wants a positive number, not \"" + std::string(args[i]) + "\"");
        } else if (arg == "--screenshot" && has_value) {
            a.screenshot = args[++i];
        } else if (a.file.empty() && !arg.starts_with("--")) {
            a.file = arg;
        } else {
            return bad("unexpected argument \"" + std::string(arg) + "\"");
        }
    }
    if (a.file.empty())
        return bad("no level file given");
    return a;
}

// The recording host, except that the pointer and the picture size are the
// window's, and the end of the level is told on standard output.
class WindowHost : public RecordingHost {
public:
    WindowHost(RecordingLog& log, WindowCreator& window) : RecordingHost(log), window_(window) {}

    Vector2f RenderSize() const override {
        const Vector2i size = window_.logical_size();
        return {float(size.x), float(size.y)};
    }

    // The mouse axes "Axis_X" and "Axis_Y", -1 at the left and top edges,
    // +1 at the right and bottom edges.
    Vector2f PointerAxes() const {
        input::Device* mouse = input::find_device("Mouse");
        if (!mouse)
            return {0, 0};
        return {float(mouse->value("Axis_X")), float(mouse->value("Axis_Y"))};
    }

    void OnLevelEndReport(Level& level, int score, bool won) override {
        RecordingHost::OnLevelEndReport(level, score, won);
        std::printf("end won=%s score=%d reason=%.*s\n", won ? "true" : "false", score,
                    int(LevelEndReasonName(level.EndResult().reason).size()),
                    LevelEndReasonName(level.EndResult().reason).data());
        std::fflush(stdout);
    }

private:
    WindowCreator& window_;
};

// The host handing the level its scenery (background, clouds, decorations,
// water), covering the window.
class PlayHost : public WindowHost {
public:
    PlayHost(RecordingLog& log, WindowCreator& window, const FieldMetrics& metrics, GameplayRandom& random)
        : WindowHost(log, window), metrics_(metrics), random_(random) {}

    std::unique_ptr<LevelScenery> CreateScenery(const LevelDecorations& decorations, Water& water) override {
        return tarbell::CreateLevelScenery(decorations, water,
                                           {.metrics = metrics_, .displaySize = RenderSize(), .random = &random_});
    }

private:
    FieldMetrics metrics_;
    GameplayRandom& random_;
};

// Reads the field camera file into root and returns its camera.
lib3d::node::Camera* load_camera(lib3d::node::Node& root) {
    bool loaded = false;
    if (auto stream = resource::create_resource(FilesystemString(kCameraFile))) {
        xml::StreamResource parser(std::move(stream));
        xml::Root wrapper(root, "Camera");
        loaded = parser.ParseObject(wrapper);
    }
    if (!loaded)
        throw GluckBadResource("tarbell-tool play-window", "load() failed", kCameraFile);
    for (const auto& child : root.children())
        if (auto* camera = dynamic_cast<lib3d::node::Camera*>(child.get()))
            return camera;
    throw GluckBadResource("tarbell-tool play-window", "Camera not found", kCameraFile);
}

class LevelWindow : public lib3d::GlApplication, private input::Listener {
public:
    LevelWindow(platform::sdl::SdlPlatform& platform, const PlayWindowArgs& args)
        : GlApplication(platform, "tarbell-tool play-window", "-nofullscreen",
                        {.client = args.size, .resizable = false}),
          args_(args), random_(args.seed) {
        window().centre();
        camera_ = load_camera(root_);
        const FieldMetrics metrics = FieldMetrics::Read();
        host_.emplace(log_, window(), metrics, random_);
        LevelLoader loader = LevelLoader::OpenFile(args.file, metrics);
        LevelSetup setup;
        setup.metrics = metrics;
        setup.services.host = &*host_;
        setup.services.sounds = &sounds_;
        setup.services.achievements = &achievements_;
        setup.services.random = &random_;
        setup.services.animations = &animations_;
        setup.services.pictures = PictureMode::Required;
        // "data/levels/level01.xml" is the level "level01".
        std::string stem = loader.ResourceName().substr(loader.ResourceName().find_last_of("/\\") + 1);
        if (stem.ends_with(".xml"))
            stem.resize(stem.size() - 4);
        setup.entry.fileName = stem;
        level_ = CreateLevel(loader, setup);
        level_->Attach(root_);
        // The camera file gives only the visible area; unless it places the
        // camera itself, centre it on the screen, whose left edge is the
        // field's offset away from the field's origin.
        if (camera_->get_position() == Vector3f{0, 0, 0}) {
            if (auto* parallel = dynamic_cast<lib3d::node::CameraParallel*>(camera_))
                camera_->set_position({float(parallel->get_width() * 0.5) - level_->EffectiveOffsetX(),
                                       float(parallel->get_height() * 0.5), 0.0f});
        }
        input::Manager::instance().AddListener(this);
    }

    ~LevelWindow() override {
        if (input::Manager::find())
            input::Manager::instance().RemoveListener(this);
        level_.reset();
        root_.clear_children();
    }

    bool Update(double dt) override {
        if (finished())
            return false;
        dt = std::min(dt, 0.1);
        if (largest_pending() == 0)
            input::Manager::instance().Dispatch();
        level_->Update(float(dt));
        // Nobody reads what the stand-ins record here; keep it from growing.
        log_.Clear();
        return GlApplication::Update(dt);
    }

    bool Render() override {
        if (!finished())
            draw_frame(args_.frames > 0 && drawn_ + 1 == args_.frames);
        return true;
    }

    bool OnCloseRequest() override {
        if (!args_.screenshot.empty() && !shot_taken_)
            draw_frame(true);
        return true;
    }

    // The exit status once run() returned.
    int finish() const {
        if (!args_.screenshot.empty() && !shot_written_) {
            std::fprintf(stderr, "tarbell-tool play-window: %s: %s\n", args_.screenshot.c_str(),
                         shot_taken_ ? "cannot write the screenshot" : "no frame was drawn");
            return 1;
        }
        return 0;
    }

private:
    void OnEvent(input::InputEvent& event) override {
        if (level_ && IsFieldClick(event))
            level_->Click(PointerToField(level_->Metrics(), host_->PointerAxes(), host_->RenderSize()));
    }

    bool finished() const { return args_.frames > 0 && drawn_ >= args_.frames; }

    void draw_frame(bool screenshot) {
        if (largest_pending() > 0 || !camera_ || !begin_frame())
            return;
        draw(root_, *camera_);
        if (screenshot && !args_.screenshot.empty()) {
            if (auto* device = gl_hardware()) {
                shot_taken_ = true;
                device->request_screenshot([this](const lib3d::hard::opengl::Screenshot& shot) {
                    shot_written_ = lib3d::hard::opengl::write_png(args_.screenshot, shot);
                });
            }
        }
        end_frame();
        ++drawn_;
    }

    PlayWindowArgs args_;
    RecordingLog log_;
    RecordingSounds sounds_{log_};
    RecordingAchievements achievements_{log_};
    std::optional<PlayHost> host_;
    GameplayRandom random_;
    game::AnimationPlayer animations_;
    lib3d::node::RootNode root_{Atom("tarbell-tool play-window")};
    lib3d::node::Camera* camera_ = nullptr;
    std::unique_ptr<Level> level_;
    long drawn_ = 0;
    bool shot_taken_ = false;
    bool shot_written_ = false;
};

int run(std::span<char*> raw) {
    const std::optional<PlayWindowArgs> args = parse(raw);
    if (!args)
        return 2;
    use_program_folder(args->root);
    resource::install_manager_factory(resource::game_manager);
    lib3d::node::register_engine_node_types();
    // Errors are thrown as Gluck or GluckBadResource and reported by main().
    platform::sdl::SdlPlatform platform;
    LevelWindow window(platform, *args);
    window.run();
    return window.finish();
}

const Registration registration({
    .name = "play-window",
    .usage = kUsage,
    .summary = "play the level file FILE (a path on disk) in a window with the mouse, seeded with N (default 1); "
               "--frames N stops after N frames, --screenshot writes the last one as PNG",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
