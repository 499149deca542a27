// One frame of a water level's scenery: the clouds and wave strips move,
// the water follows its level, and every picture is handed to the render
// list; beside a raw baseline that moves the same number of positions and
// appends the same number of render items to a plain vector.
//
// Pictures are made in memory and drawn on the null device, so only the
// CPU side is measured.

#include "gameplay/gameplay_random.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/logs/log.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "level/water.h"
#include "scenery/level_scenery.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace tarbell;

namespace {

using namespace kesto;
using namespace kesto::lib3d;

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

// The water scene, as the shipped one is built: three strips of four tiles
// and the deep water behind and in front of them.
class SceneFiles : public resource::Source {
public:
    std::unique_ptr<resource::Resource> open(const FilesystemString& name) override {
        if (name.str().find("water.scene") == std::string::npos)
            return nullptr;
        std::string text =
            "<Scene><Sprite Name=\"Deep\" Src=\"deep\" Width=\"4096\" Height=\"900\"/>";
        for (int strip = 1; strip <= 3; ++strip) {
            text += "<Node Name=\"Water" + std::to_string(strip) + "\">";
            for (int tile = -1; tile <= 2; ++tile)
                text += "<Sprite Src=\"water\" Width=\"1024\" Height=\"128\" Anchor=\"0,1\" "
                        "Position=\"" +
                        std::to_string(tile * 1024) + ",0,0\"/>";
            text += "</Node>";
        }
        text += "<Sprite Name=\"Veil\" Src=\"veil\" Width=\"4096\" Height=\"900\"/><Node "
                "Name=\"Bubbles\"/></Scene>";
        return std::make_unique<resource::MemoryResource>(
            std::vector<std::uint8_t>(text.begin(), text.end()), name.str());
    }
};

constexpr int kDecorations = 8;
// Background, 4 clouds, the decorations, 12 tiles and 2 deep-water sprites.
constexpr int kPictures = 1 + 4 + kDecorations + 12 + 2;
constexpr int kMoving = 4 + 3 + 1; // clouds, strips, the water node

struct Stage {
    Stage() {
        logs::log().set_echo(false);
        node::register_engine_node_types();
        material::set_picture_factory([](const FilesystemString&) {
            return std::unique_ptr<material::PictureSource>(new FlatPicture);
        });
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(std::make_unique<SceneFiles>());
            return m;
        });
        hardwares.manager().add(std::make_unique<hard::null::NullHardware>());

        decorations.waterLevel = std::make_shared<float>(120.0f);
        const char* assets[] = {"decorations/sky/Sun",
                                "decorations/sky/SkyIslandSymbol1",
                                "decorations/sky/SkyIslandSymbol2",
                                "decorations/land/IslandSymbol1",
                                "decorations/land/IslandSymbol2",
                                "decorations/land/TreeSymbol1",
                                "decorations/land/TreeSymbol2",
                                "decorations/land/TreeSymbol1"};
        for (int i = 0; i < kDecorations; ++i)
            decorations.placements.push_back(
                {.x = 100.0f * i, .y = 200.0f + 30 * i, .assetName = assets[i]});
        water = std::make_unique<Water>(decorations.waterLevel, 1.0f);
        water->Configure(60, 3, 3, 0, true);
        scenery = tarbell::CreateLevelScenery(decorations, *water, {.random = &random});
        scenery->Attach(root);
    }
    logs::LogCreator log;
    hard::ManagerCreator hardwares;
    node::RootNode root{Atom("Root")};
    LevelDecorations decorations;
    GameplayRandom random{1};
    std::unique_ptr<Water> water;
    std::unique_ptr<LevelScenery> scenery;
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_SceneryFrame(benchmark::State& state) {
    Stage& s = stage();
    hard::RenderList list;
    for (auto _ : state) {
        s.water->Update(1.0f / 60);
        s.scenery->Update(1.0f / 60);
        list.clear();
        list.mode_2d = true;
        s.root.render_to_list(list, nullptr);
        benchmark::DoNotOptimize(list.items().data());
    }
    state.counters["items"] = double(list.items().size());
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_SceneryFrame)->Unit(benchmark::kMicrosecond);

// Raw baseline: the same number of positions moved and render items
// appended to a plain vector, with nothing looked up or checked.
void BM_RawMoveAndAppend(benchmark::State& state) {
    std::vector<Vector3f> positions(kMoving, Vector3f{100, 200, 30});
    std::vector<hard::RenderItem> items;
    items.reserve(kPictures);
    for (auto _ : state) {
        for (Vector3f& p : positions) {
            p.x -= 0.5f;
            if (p.x < -1024)
                p.x += 1024;
        }
        items.clear();
        for (int i = 0; i < kPictures; ++i) {
            hard::RenderItem item;
            item.world.m[0][3] = positions[i % kMoving].x;
            items.push_back(item);
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_RawMoveAndAppend)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
