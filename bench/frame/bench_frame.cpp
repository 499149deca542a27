// One frame of a full level as the game screen runs it: a water level
// (data/levels/level02.xml) whose field holds 150 shapes, linked where
// they touch their colour, with its scenery (background, clouds,
// decorations, water strips) and the HUD of data/screens/game.scene. A
// frame is the level's update (physics, links, water, scenery, HUD) and
// the draw submission: the tree is walked into the render list and the
// list is ordered and handed item by item to the null device, so only the
// CPU side is timed. Pictures are flat stand-ins made in memory; scenes,
// animations, fonts and sizes come from the built data folder.
//
// The raw baseline moves as many positions, writes four corners per quad
// into a plain vertex array and sorts as many draw records by depth: what
// a frame of that many quads costs with nothing looked up or checked.

#include "kesto/lib3d/hard/null/null_hardware.h"

#include "frame_stage.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using frame_bench::Stage;
using namespace kesto::lib3d;

Stage& stage() {
    static Stage s([] { return std::make_unique<hard::null::NullHardware>(); }, false);
    return s;
}

void BM_GameFrame(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state) {
        s.Frame();
        benchmark::DoNotOptimize(s.list.items().data());
    }
    int alive = 0;
    for (const auto& shape : s.level->Shapes())
        alive += !shape->IsDead();
    state.counters["shapes"] = alive;
    state.counters["links"] = double(s.level->Links().LinkCount());
    state.counters["items"] = double(s.list.items().size());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// As many quads as the level's frame draws, with nothing looked up or
// checked: positions advanced, four corners written per quad, the draw
// records sorted by depth.
void BM_RawQuads(benchmark::State& state) {
    const int quads = std::max<int>(1, int(stage().list.items().size()));
    struct Body {
        float x, y, angle, half;
    };
    struct Draw {
        float depth;
        int first;
    };
    std::vector<Body> bodies;
    for (int i = 0; i < quads; ++i)
        bodies.push_back({float(i * 37 % 960), float(i * 53 % 640), 0.01f * i, 30});
    std::vector<float> vertices(std::size_t(quads) * 4 * 4);
    std::vector<Draw> draws(quads);
    for (auto _ : state) {
        for (int i = 0; i < quads; ++i) {
            Body& b = bodies[i];
            b.y -= 0.5f;
            b.angle += 0.01f;
            const float c = std::cos(b.angle) * b.half, s = std::sin(b.angle) * b.half;
            float* v = &vertices[std::size_t(i) * 16];
            v[0] = b.x - c + s, v[1] = b.y - s - c, v[2] = 0, v[3] = 0;
            v[4] = b.x + c + s, v[5] = b.y + s - c, v[6] = 1, v[7] = 0;
            v[8] = b.x + c - s, v[9] = b.y + s + c, v[10] = 1, v[11] = 1;
            v[12] = b.x - c - s, v[13] = b.y - s + c, v[14] = 0, v[15] = 1;
            draws[i] = {float((i * 7919) % 97), i * 4};
        }
        std::sort(draws.begin(), draws.end(),
                  [](const Draw& a, const Draw& b) { return a.depth < b.depth; });
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["quads"] = quads;
}
BENCHMARK(BM_RawQuads)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter(
        {{"game frame / raw quads", "BM_GameFrame", "BM_RawQuads"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
