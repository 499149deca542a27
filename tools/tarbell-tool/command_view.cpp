// tarbell-tool view: shows a scene in a window, the way a screen of the game
// would draw it, optionally for a number of frames with a screenshot of the
// last one. Scripts and the end-to-end tests drive it.

#include "commands.h"

#include "kesto/app/opengl/frame_limit.h"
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
#include "tutorial/tutorial_nodes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace tarbell::tool {
namespace {

using namespace kesto;

// One text serves both the error messages in parse and the registration's usage line, so the two
// always match; --frames and --screenshot are listed here but read by take_frame_limit_options,
// not by the loop in parse.
constexpr const char* kUsage =
    "SCENE [--root DIR] [--camera NAME] [--size WxH] [--frames N] [--screenshot OUT.png] "
    "[--print-input] [--stats] [--no-vsync]";

// Filled by parse and copied whole into the Viewer, which keeps it in args_ and builds its frame
// limit from args_.limit.
struct ViewArgs {
    std::string scene; // base name, without ".scene"
    std::string root;
    std::string camera = "Camera";
    Vector2i size{1024, 768};
    lib3d::FrameLimitOptions limit; // no frame limit: until the window is closed
    bool print_input = false;
    bool stats = false;
    bool vsync = true;
};

// Nullopt (after saying why) when the arguments are wrong.
std::optional<ViewArgs> parse(std::span<char*> raw) {
    ViewArgs a;
    auto bad = [](const std::string& why) -> std::optional<ViewArgs> {
        std::fprintf(stderr, "tarbell-tool view: %s\nusage: tarbell-tool view %s\n", why.c_str(), kUsage);
        return std::nullopt;
    };
    // The frame-limit options are taken from args before the loop below runs, because that loop
    // rejects any flag it does not know.
    std::vector<std::string> args(raw.begin(), raw.end());
    std::string error;
    if (auto limit = lib3d::take_frame_limit_options(args, &error))
        a.limit = std::move(*limit);
    else
        return bad(error);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A flag that needs a value but comes last fails has_value and falls through to the
        // unexpected-argument branch, so "view s --root" reports "--root" as unexpected.
        const bool has_value = i + 1 < args.size();
        if (arg == "--root" && has_value) {
            a.root = args[++i];
        } else if (arg == "--camera" && has_value) {
            a.camera = args[++i];
        } else if (arg == "--size" && has_value) {
            if (!parse_size(args[++i], a.size))
                return bad("--size wants WIDTHxHEIGHT, as in 1024x768, not \"" + std::string(args[i]) + "\"");
        } else if (arg == "--print-input") {
            a.print_input = true;
        } else if (arg == "--stats") {
            a.stats = true;
        } else if (arg == "--no-vsync") {
            a.vsync = false;
        } else if (a.scene.empty() && !arg.starts_with("--")) {
            a.scene = arg;
        } else {
            return bad("unexpected argument \"" + std::string(arg) + "\"");
        }
    }
    if (a.scene.empty())
        return bad("no scene given");
    // "menu.scene" becomes "menu", so either spelling works; the constructor builds "menu.anim"
    // from the base name.
    if (a.scene.ends_with(".scene"))
        a.scene.resize(a.scene.size() - 6);
    return a;
}

// One line per input event on stdout, flushed at once so that a script
// watching the output sees it while the window is still open:
//   input device=Mouse kind=1 control="Left Button" value=0 text=""
// The text is printed as ASCII with every other UTF-16 unit as \uXXXX.
class InputPrinter : public input::Listener {
public:
    void OnEvent(input::InputEvent& event) override {
        std::string text;
        for (char16_t unit : event.text) {
            if (unit >= 0x20 && unit < 0x7f && unit != '"' && unit != '\\') {
                text += char(unit);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(unit));
                text += escaped;
            }
        }
        std::printf("input device=%s kind=%d control=\"%s\" value=%g text=\"%s\"\n", event.device.c_str(),
                    int(event.kind), event.control.c_str(), event.value, text.c_str());
        std::fflush(stdout);
    }
};

class Viewer : public lib3d::GlApplication {
public:
    Viewer(platform::sdl::SdlPlatform& platform, const ViewArgs& args)
        : GlApplication(platform, "tarbell-tool view", "-nofullscreen",
                        {.client = args.size, .resizable = false, .vsync = args.vsync}),
          args_(args) {
        window().centre();
        // The animation player is handed to load_root only when SCENE.anim can be created;
        // otherwise the scene loads with no player.
        lib3d::CursorPlayer* player = nullptr;
        if (resource::create_resource(FilesystemString(args.scene + ".anim")))
            player = &player_;
        camera_ = load_root(root_, player, args.scene, Atom(args.camera));
        // The listener is added only with --print-input, and the destructor removes it under the
        // same test.
        if (args.print_input)
            input::Manager::instance().AddListener(&printer_);
    }

    ~Viewer() override {
        // find() is checked first, so no input manager is created or used during teardown if there
        // is none by then.
        if (args_.print_input && input::Manager::find())
            input::Manager::instance().RemoveListener(&printer_);
        player_.set_animation(nullptr);
        root_.clear_children();
    }

    bool Update(double dt) override {
        if (limit_.finished())
            return false;
        // Capped so that a stall, say 2 s, moves the animation on by only 0.1 s.
        dt = std::min(dt, 0.1);
        // Input is dispatched only when largest_pending() is 0, the same condition draw_frame
        // needs before it draws.
        if (largest_pending() == 0)
            input::Manager::instance().Dispatch();
        player_.advance(dt);
        // Once the frame limit is finished, Update returns false before anything else runs.
        return GlApplication::Update(dt);
    }

    bool Render() override {
        if (!limit_.finished())
            draw_frame(false);
        return true;
    }

    bool OnCloseRequest() override {
        // Closed before a frame count ran out: the picture on screen now is
        // the last frame.
        if (!limit_.options().screenshot.empty() && !limit_.finished())
            draw_frame(true);
        return true;
    }

    // The exit status once run() returned.
    int finish() {
        if (args_.stats) {
            const long drawn = limit_.drawn();
            // Time runs from the first to the last presented frame, so fps counts intervals: 61
            // frames over 1.0 s give fps=60.0; with 0 or 1 frame, seconds and fps print as 0.
            const double seconds = drawn > 1 ? double(last_frame_ - first_frame_) * seconds_per_tick() : 0;
            std::printf("stats frames=%ld seconds=%.3f fps=%.1f vsync=%s\n", drawn, seconds,
                        seconds > 0 ? double(drawn - 1) / seconds : 0.0, presents_with_vsync() ? "yes" : "no");
            std::fflush(stdout);
        }
        // A failed screenshot makes the exit status 1 even when stats were printed.
        if (const std::string error = limit_.screenshot_error(); !error.empty()) {
            std::fprintf(stderr, "tarbell-tool view: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

private:
    void draw_frame(bool last) {
        // Frames skipped here are not presented and leave drawn() and the tick counters unchanged.
        if (largest_pending() > 0 || !camera_ || !begin_frame())
            return;
        draw(root_, *camera_);
        // last tells the frame limit that this is the final frame, which OnCloseRequest passes for
        // a window closed early.
        limit_.before_present(gl_hardware(), last);
        end_frame();
        last_frame_ = platform().counter();
        // When drawn() is still 0, this is the first presented frame, and its tick count becomes
        // the start of the stats interval.
        if (limit_.drawn() == 0)
            first_frame_ = last_frame_;
        limit_.after_present();
    }

    ViewArgs args_;
    // Initialised from args_.limit, so args_ must stay declared above limit_.
    lib3d::FrameLimit limit_{args_.limit};
    lib3d::node::RootNode root_{Atom("tarbell-tool view")};
    lib3d::CursorPlayer player_;
    lib3d::node::Camera* camera_ = nullptr;
    InputPrinter printer_;
    std::uint64_t first_frame_ = 0, last_frame_ = 0;
};

// Exit status 2 for bad arguments, otherwise finish's 0 or 1. The program folder, resource manager
// and node types are set up before the Viewer, whose constructor loads the scene.
int run(std::span<char*> raw) {
    const std::optional<ViewArgs> args = parse(raw);
    if (!args)
        return 2;
    use_program_folder(args->root);
    resource::install_manager_factory(resource::game_manager);
    lib3d::node::register_engine_node_types();
    tarbell::RegisterTutorialNodeTypes(); // hint scenes
    platform::sdl::SdlPlatform platform;
    Viewer viewer(platform, *args);
    viewer.run();
    return viewer.finish();
}

// Constructed during static initialisation, which adds "view" to the table that main searches.
const Registration registration({
    .name = "view",
    .usage = kUsage,
    .summary = "show SCENE.scene (with SCENE.anim when there is one) in a window; --frames N "
               "stops after N frames, --screenshot writes the last one as PNG",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
