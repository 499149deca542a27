#pragma once
// The stage the whole-frame benchmarks share: a water level
// (data/levels/level02.xml) whose field holds 150 shapes, linked where they
// touch their colour, with its scenery and the HUD of
// data/screens/game.scene, drawn on the device it is given. Frame() is the
// level's update and the draw submission: the tree walked into the render
// list and the list handed to the device. Pictures are flat stand-ins made
// in memory; scenes, animations, fonts and sizes come from the built data
// folder.

#include "game/animation/animation_player.h"
#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"
#include "gameplay/level_parameters.h"
#include "hud/game_hud.h"
#include "hud/player_progress.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/logs/log.h"
#include "kesto/text.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "level/headless/recording_services.h"
#include "level/level.h"
#include "level/shape.h"
#include "scenery/level_scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tarbell;

namespace frame_bench {

using namespace kesto;
using namespace kesto::lib3d;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kShapes = 150;
constexpr int kSettleFrames = 120;

class FlatPicture : public material::PictureSource {
public:
    bool is_ready() override { return true; }
    bool is_valid() const override { return true; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0x7f)});
        return p;
    }
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_frame: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped water level with its shapes layer replaced by a grid of
// kShapes shapes in five colours (columns alternate, so neighbours in a
// column link) and the shape count raised to match.
inline std::string FullLevel() {
    std::string text = ReadText(std::string(TARBELL_SOURCE_DATA) + "/levels/level02.xml");
    const char* colours[] = {"red/Normal/0", "yellow/Normal/1", "blue/Normal/2", "purple/Normal/3",
                             "orange/Normal/4"};
    std::string items;
    for (int i = 0; i < kShapes; ++i) {
        const int column = i % 15, row = i / 15;
        items += "<Item Name=\"S" + std::to_string(i) + "\"><Position><X>" +
                 std::to_string(40 + column * 60) + "</X><Y>" + std::to_string(590 - row * 55) +
                 "</Y></Position><asset_name>shapes/field/" + colours[column % 5] +
                 "</asset_name></Item>";
    }
    const std::string open = "<Layer Name=\"Shapes\">";
    const std::size_t start = text.find(open);
    const std::size_t end = text.find("</Layer>", start);
    if (start == std::string::npos || end == std::string::npos) {
        std::fprintf(stderr, "bench_frame: level02.xml has no Shapes layer\n");
        std::exit(1);
    }
    text.replace(start, end - start, open + "<Items>" + items + "</Items>");
    const std::string count = "maxShapeCount\"><string>";
    if (std::size_t at = text.find(count); at != std::string::npos) {
        at += count.size();
        text.replace(at, text.find('<', at) - at, std::to_string(kShapes));
    }
    return text;
}

// The game screen's host: the HUD on the screen's named nodes, the scenery
// covering the design screen.
class ScreenHost : public RecordingHost {
public:
    ScreenHost(RecordingLog& log, node::Node& screen, node::Node& field,
               game::AnimationPlayer& animations, tarbell::PlayerProgress& player,
               const FieldMetrics& metrics, GameplayRandom& random)
        : RecordingHost(log), screen_(screen), field_(field), animations_(animations),
          player_(player), metrics_(metrics), random_(random) {}

    std::unique_ptr<LevelHud> CreateHud(node::Node&, const LevelParameters& parameters) override {
        tarbell::HudSetup setup;
        setup.screenRoot = &screen_;
        setup.field = &field_;
        setup.animations = &animations_;
        setup.player = &player_;
        setup.scale = metrics_.scale;
        setup.text = [](std::string_view key) { return kesto::to_wide(key); };
        return std::make_unique<tarbell::GameHud>(setup, parameters);
    }
    std::unique_ptr<LevelScenery> CreateScenery(const LevelDecorations& decorations,
                                                Water& water) override {
        return tarbell::CreateLevelScenery(
            decorations, water, {.metrics = metrics_, .displaySize = {1024, 768}, .random = &random_});
    }

private:
    node::Node& screen_;
    node::Node& field_;
    game::AnimationPlayer& animations_;
    tarbell::PlayerProgress& player_;
    FieldMetrics metrics_;
    GameplayRandom& random_;
};

struct Stage {
    // make_device builds the device that draws the frame (once the log and
    // the hardware manager exist); framed_device: see framed.
    Stage(const std::function<std::unique_ptr<hard::Hardware>()>& make_device, bool framed_device)
        : framed(framed_device) {
        logs::log().set_echo(false);
        FilesystemString::set_program_path(std::string(TARBELL_BUILT_ROOT) + "/tarbell");
        FilesystemString::rebuild_macro_table();
        resource::install_manager_factory(resource::default_manager);
        node::register_engine_node_types();
        material::set_picture_factory([](const FilesystemString&) {
            return std::unique_ptr<material::PictureSource>(new FlatPicture);
        });
        std::unique_ptr<hard::Hardware> hardware = make_device();
        if (!hardware) {
            std::fprintf(stderr, "bench_frame: no rendering device\n");
            std::exit(1);
        }
        device = hardware.get();
        hardwares.manager().add(std::move(hardware));

        camera = new node::CameraParallel(Atom("Camera"), &root);
        camera->set_size(1024, 768);
        screen = node::create_from_resource(Atom("Game"), &root,
                                            FilesystemString("data/screens/game.scene"));
        field = screen->find_node(Atom("Field"), true);
        if (!field)
            field = new node::Node(Atom("Field"), screen);

        const FieldMetrics metrics = FieldMetrics::Read();
        host = std::make_unique<ScreenHost>(services.log, *screen, *field, animations, player,
                                            metrics, random);
        LevelLoader loader(FullLevel(), "data/levels/level02.xml", metrics);
        LevelSetup setup;
        setup.metrics = metrics;
        setup.services = services.Services(PictureMode::Required);
        setup.services.host = host.get();
        setup.services.random = &random;
        setup.services.animations = &animations;
        setup.entry.fileName = "level02";
        level = CreateLevel(loader, setup);
        field->set_position({-512.0f + level->EffectiveOffsetX(), -384.0f, 20.0f});
        level->Attach(*field);
        for (int i = 0; i < kSettleFrames; ++i)
            Frame();
    }
    ~Stage() {
        level.reset();
        root.clear_children();
    }

    // False when the device would not open a frame (nothing was drawn).
    bool Frame() {
        animations.Advance(kDt);
        level->Update(kDt);
        services.log.Clear();
        if (framed) {
            if (!device->start_frame())
                return false;
            device->start_scene(nullptr);
        }
        list.clear();
        camera->setup_render_list(list, device);
        list.mode_2d = true;
        root.render_to_list(list, camera);
        device->render(list);
        return true;
    }

    logs::LogCreator log;
    hard::ManagerCreator hardwares;
    hard::Hardware* device = nullptr;
    // Whether Frame() opens a frame and a scene on the device before drawing
    // (a real device needs it; the null device's timing leaves it out).
    bool framed = false;
    node::RootNode root{Atom("Root")};
    node::CameraParallel* camera = nullptr;
    node::Node* screen = nullptr;
    node::Node* field = nullptr;
    GameplayRandom random{7};
    game::AnimationPlayer animations;
    tarbell::MemoryProgress player{LevelManager(), 42};
    RecordingServices services;
    std::unique_ptr<ScreenHost> host;
    std::unique_ptr<Level> level;
    hard::RenderList list;
};

} // namespace frame_bench
