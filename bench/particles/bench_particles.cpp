// Advancing and drawing particles: 10 emitters of 500 living particles each,
// every frame aged, moved and faded by their event keys and turned into one
// vertex buffer per emitter, beside a raw baseline: a plain loop over the
// same Particle structs doing the same arithmetic with the key values written
// into the code, filling the same arrays.
//
// The system is a typical glow: a fade-in and fade-out alpha, a growing
// size, a velocity, gravity and a spin. Everything runs on the null device,
// so only the CPU side is measured.

#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/particles/emitter_core.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace kesto;
using namespace kesto::lib3d;
using particles::EmitterCore;
using particles::Particle;
using particles::QuadArrays;

constexpr int kEmitters = 10;
constexpr int kParticles = 500;
constexpr float kDt = 1.0f / 60;

constexpr const char* kSystem = R"(<ParticleSystem MaxParticles="500" EmissionCount="500">
  <StartOrigin Base="0,0,0" RandomMin="-20,-20,0" RandomMax="20,20,0"/>
  <StartSize Base="16,16"/>
  <AlphaEvent Time="0" Value="0"/>
  <AlphaEvent Time="500" Value="1"/>
  <AlphaEvent Time="1000" Value="0"/>
  <SizeEvent Time="0" Value="16,16"/>
  <SizeEvent Time="1000" Value="32,32"/>
  <VelocityEvent Value="30,10,0"/>
  <GravityEvent Value="0,-20,0"/>
  <TorqueEvent Value="45"/>
</ParticleSystem>)";

struct Emitters {
    Emitters() {
        auto system = particles::parse_particle_system(kSystem, "bench.particles");
        cores.resize(kEmitters);
        for (EmitterCore& core : cores) {
            core.set_system(system);
            core.advance(kDt, Matrix4::identity()); // all 500 born
        }
        quads.resize(kEmitters);
        for (int i = 0; i < kEmitters; ++i)
            buffers.push_back(hardware.create_vertex_buffer());
    }
    hard::null::NullHardware hardware;
    std::vector<EmitterCore> cores;
    std::vector<QuadArrays> quads;
    std::vector<std::unique_ptr<hard::VertexBuffer>> buffers;
};

void BM_Emitters(benchmark::State& state) {
    Emitters e;
    for (auto _ : state) {
        for (int i = 0; i < kEmitters; ++i) {
            e.cores[i].advance(kDt, Matrix4::identity());
            e.cores[i].build_quads(e.quads[i], true, Matrix4::identity());
            e.buffers[i]->update(e.quads[i].arrays());
        }
        benchmark::DoNotOptimize(e.quads.data());
    }
    state.SetItemsProcessed(state.iterations() * kEmitters * kParticles);
}
BENCHMARK(BM_Emitters);

// The same work with the key values written into the loop.
void raw_update(std::vector<Particle>& slots, float dt) {
    for (Particle& p : slots) {
        if (!p.alive)
            continue;
        p.age += dt;
        const float a = p.age < 500 ? p.age / 500 : 1 - (p.age - 500) / 500;
        p.alpha = a;
        const float s = 16 + 16 * (p.age / 1000);
        p.size = {s, s};
        p.position.y += -20 * dt;
        p.angle += 45 * dt;
        p.position.x += 30 * dt;
        p.position.y += 10 * dt;
    }
}

void raw_quads(const std::vector<Particle>& slots, QuadArrays& out) {
    out.positions.resize(slots.size() * 18);
    out.colours.resize(slots.size() * 24);
    out.uvs.resize(slots.size() * 12);
    float* pos = out.positions.data();
    float* col = out.colours.data();
    float* uv = out.uvs.data();
    int quads = 0;
    for (const Particle& p : slots) {
        if (!p.alive)
            continue;
        const float hx = p.size.x / 2, hy = p.size.y / 2;
        const float r = p.angle * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
        const float cx[4] = {-hx, -hx, hx, hx}, cy[4] = {-hy, hy, hy, -hy};
        static const int order[6] = {0, 1, 2, 2, 3, 0};
        static const float uvs[12] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0};
        for (int k : order) {
            *pos++ = cs * cx[k] - sn * cy[k] + p.position.x;
            *pos++ = sn * cx[k] + cs * cy[k] + p.position.y;
            *pos++ = p.position.z;
            *col++ = p.colour.x;
            *col++ = p.colour.y;
            *col++ = p.colour.z;
            *col++ = p.alpha;
        }
        for (float v : uvs)
            *uv++ = v;
        ++quads;
    }
    out.quad_count = quads;
}

void BM_RawLoop(benchmark::State& state) {
    Emitters e;
    std::vector<std::vector<Particle>> slots;
    for (const EmitterCore& core : e.cores)
        slots.push_back(core.particles());
    for (auto _ : state) {
        for (int i = 0; i < kEmitters; ++i) {
            raw_update(slots[i], kDt);
            raw_quads(slots[i], e.quads[i]);
            e.buffers[i]->update(e.quads[i].arrays());
        }
        benchmark::DoNotOptimize(e.quads.data());
    }
    state.SetItemsProcessed(state.iterations() * kEmitters * kParticles);
}
BENCHMARK(BM_RawLoop);

} // namespace

BENCHMARK_MAIN();
