// Filling and ordering the render list for a screen of 2,000 sprites, beside
// a raw baseline: the same items copied into a plain vector and sorted with
// std::sort by the same keys (depth key ascending, then texture and vertex
// buffer descending).
//
// The scene is what a busy level looks like: sprites from two atlases at
// depths between 1 and 20, everything on the null device so only the CPU
// side is measured.

#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/logs/log.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kesto;
using namespace kesto::lib3d;

constexpr int kSprites = 2000;

class FlatPicture : public material::PictureSource {
public:
    bool is_ready() override { return true; }
    bool is_valid() const override { return true; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 0x7f)});
        return p;
    }
};

// Two atlases of 16 frames each, served from memory.
class AtlasFiles : public resource::Source {
public:
    std::unique_ptr<resource::Resource> open(const FilesystemString& name) override {
        if (name.str() != "a.atlas" && name.str() != "b.atlas")
            return nullptr;
        std::string text = "<Atlas TextureSrc=\"pics/" + name.str().substr(0, 1) + "\">";
        for (int i = 0; i < 16; ++i)
            text += "<Frame Name=\"f" + std::to_string(i) + "\" Rect=\"" + std::to_string(i % 4 * 64) + "," +
                    std::to_string(i / 4 * 64) + ",60,60\"/>";
        text += "</Atlas>";
        return std::make_unique<resource::MemoryResource>(std::vector<std::uint8_t>(text.begin(), text.end()),
                                                          name.str());
    }
};

struct Stage {
    Stage() {
        logs::log().set_echo(false);
        node::register_engine_node_types();
        material::set_picture_factory(
            [](const FilesystemString&) { return std::unique_ptr<material::PictureSource>(new FlatPicture); });
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(std::make_unique<AtlasFiles>());
            return m;
        });
        hardwares.manager().add(std::make_unique<hard::null::NullHardware>());

        camera = new node::CameraParallel(Atom("Camera"), &root);
        camera->set_position({512, 384, 0});
        for (int i = 0; i < kSprites; ++i) {
            auto* s = new node::Sprite(Atom(), &root);
            s->set_atlas(FilesystemString(i % 2 ? "a.atlas" : "b.atlas"));
            s->set_frame(Atom("f" + std::to_string(i % 16)));
            s->set_position({float(i * 37 % 1024), float(i * 91 % 768), float(1 + i % 20)});
            s->set_transparency(i % 3 == 0 ? 0.25 : 0.0);
            sprites.push_back(s);
        }
    }
    logs::LogCreator log;
    hard::ManagerCreator hardwares;
    node::RootNode root{Atom("Root")};
    node::CameraParallel* camera = nullptr;
    std::vector<node::Sprite*> sprites;
};

Stage& stage() {
    static Stage s;
    return s;
}

void fill(hard::RenderList& list) {
    Stage& s = stage();
    list.clear();
    s.camera->setup_render_list(list, nullptr);
    list.mode_2d = true;
    s.root.render_to_list(list, s.camera);
}

// Still sprites: the vertex data is built once; each frame walks the tree,
// adds one item per sprite and orders the list (taking the last frame's
// order, since nothing that keys the sort changed).
void BM_FillAndSortStill(benchmark::State& state) {
    hard::RenderList list;
    fill(list);
    for (auto _ : state) {
        fill(list);
        hard::prepare_render_order(list);
        benchmark::DoNotOptimize(list.sort_entries().data());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_FillAndSortStill)->Unit(benchmark::kMicrosecond);

// Still sprites but one, which changes depth every frame: the list cannot
// take its order from the last frame and sorts in full.
void BM_FillAndSortOneDepthChanging(benchmark::State& state) {
    hard::RenderList list;
    fill(list);
    node::Sprite* sprite = stage().sprites[999]; // a transparent one: its depth keys the sort
    const Vector3f start = sprite->get_position();
    bool shifted = false;
    for (auto _ : state) {
        shifted = !shifted;
        sprite->set_position({start.x, start.y, shifted ? start.z + 0.5f : start.z});
        fill(list);
        hard::prepare_render_order(list);
        benchmark::DoNotOptimize(list.sort_entries().data());
    }
    sprite->set_position(start);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_FillAndSortOneDepthChanging)->Unit(benchmark::kMicrosecond);

// Every sprite moves every frame: quads are rebuilt and uploaded too.
void BM_FillAndSortMoving(benchmark::State& state) {
    hard::RenderList list;
    float step = 0;
    for (auto _ : state) {
        step += 1;
        for (auto* s : stage().sprites) {
            Vector3f p = s->get_position();
            s->set_position({p.x, std::fmod(p.y + step, 768.0f), p.z});
        }
        fill(list);
        hard::prepare_render_order(list);
        benchmark::DoNotOptimize(list.sort_entries().data());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_FillAndSortMoving)->Unit(benchmark::kMicrosecond);

// Raw baseline: the same 2,000 items copied into a plain vector, keyed and
// sorted with std::sort by the same keys, nothing else.
void BM_RawVectorSort(benchmark::State& state) {
    hard::RenderList list;
    fill(list);
    const std::vector<hard::RenderItem> source = list.items();
    const float camera_z = list.camera_position().z;
    struct Entry {
        float key;
        const hard::Texture* texture;
        const hard::VertexBuffer* buffer;
        std::uint32_t index;
    };
    std::vector<hard::RenderItem> items;
    std::vector<Entry> entries;
    items.reserve(source.size());
    entries.reserve(source.size());
    for (auto _ : state) {
        items.assign(source.begin(), source.end());
        entries.clear();
        for (std::uint32_t i = 0; i < items.size(); ++i) {
            const auto& it = items[i];
            float key = it.is_transparent() ? 1.0f / (std::abs(it.world.m[2][3] - camera_z) + 1.0f) : -1.0f;
            entries.push_back({key, it.first_texture(), it.vertex_buffer, i});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.key != b.key)
                return a.key < b.key;
            if (a.texture != b.texture)
                return a.texture > b.texture;
            return a.buffer > b.buffer;
        });
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_RawVectorSort)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::run_with_ratios(
        argc, argv,
        {{"render list, still sprites / raw sort", "BM_FillAndSortStill", "BM_RawVectorSort"},
         {"render list, one depth changing / raw sort", "BM_FillAndSortOneDepthChanging",
          "BM_RawVectorSort"},
         {"render list, moving sprites / raw sort", "BM_FillAndSortMoving", "BM_RawVectorSort"}});
}
