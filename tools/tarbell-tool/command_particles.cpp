// tarbell-tool particles: runs a particle system file in a still emitter at
// the origin and prints, per time step, how many particles live and where.
// Effect authors use it to tune periods, counts and lifetimes without the
// game; the tests use it to check the data.
//
// Output: one JSON object a line,
//   {"time":0.016667,"particles":3,"box":[x0,y0,z0,x1,y1,z1]}
// with the box around the living particles' positions ("box":null when none
// lives). The random generator starts from the same seed on every run, so
// two runs print the same lines.

#include "commands.h"
#include "kesto/lib3d/particles/emitter_core.h"
#include "kesto/resource/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tarbell::tool {
namespace {

using namespace kesto;
namespace particles = kesto::lib3d::particles;

constexpr const char* kUsage = "FILE [--seconds S] [--dt D] [--root DIR]";
// Enough for an hour at 1/1000 s; a longer run is surely a typing mistake.
constexpr double kMostSteps = 4e6;

struct ParticlesArgs {
    std::string file;
    double seconds = 2;
    double dt = 1.0 / 60.0;
    std::string root;
};

std::optional<ParticlesArgs> parse(std::span<char*> args) {
    ParticlesArgs a;
    auto bad = [](const std::string& why) -> std::optional<ParticlesArgs> {
        std::fprintf(stderr, "tarbell-tool particles: %s\nusage: tarbell-tool particles %s\n",
                     why.c_str(), kUsage);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--seconds" && has_value) {
            if (!parse_number(args[++i], a.seconds) || !(a.seconds > 0) ||
                !std::isfinite(a.seconds))
                return bad("--seconds wants a positive number, not \"" + std::string(args[i]) +
                           "\"");
        } else if (arg == "--dt" && has_value) {
            if (!parse_number(args[++i], a.dt) || !(a.dt > 0) || !std::isfinite(a.dt))
                return bad("--dt wants a positive number, not \"" + std::string(args[i]) + "\"");
        } else if (arg == "--root" && has_value) {
            a.root = args[++i];
        } else if (a.file.empty() && !arg.starts_with("--")) {
            a.file = arg;
        } else {
            return bad("unexpected argument \"" + std::string(arg) + "\"");
        }
    }
    if (a.file.empty())
        return bad("no particle system file given");
    if (a.seconds / a.dt > kMostSteps)
        return bad("--seconds / --dt makes more than 4000000 steps");
    return a;
}

void print_step(double time, const particles::EmitterCore& core) {
    int count = 0;
    Vector3f lo{0, 0, 0}, hi{0, 0, 0};
    for (const particles::Particle& p : core.particles()) {
        if (!p.alive)
            continue;
        if (count++ == 0) {
            lo = hi = p.position;
            continue;
        }
        lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y),
              std::min(lo.z, p.position.z)};
        hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y),
              std::max(hi.z, p.position.z)};
    }
    // The live count of the last update is what the emitter draws.
    count = core.live_count();
    if (count == 0) {
        std::printf("{\"time\":%.6g,\"particles\":0,\"box\":null}\n", time);
        return;
    }
    std::printf("{\"time\":%.6g,\"particles\":%d,\"box\":[%.6g,%.6g,%.6g,%.6g,%.6g,%.6g]}\n", time,
                count, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
}

int run(std::span<char*> raw) {
    const std::optional<ParticlesArgs> args = parse(raw);
    if (!args)
        return 2;
    std::ifstream in(args->file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "tarbell-tool particles: %s: cannot read the file\n",
                     args->file.c_str());
        return 1;
    }
    use_program_folder(args->root);
    resource::install_manager_factory(resource::game_manager);

    particles::seed_random(1);
    auto system = particles::parse_particle_system(bytes.str(), args->file);
    // A picture that does not decode fails here, as it would in the game.
    system->load_picture_now();

    particles::EmitterCore core;
    core.set_system(system);
    const long steps = std::lround(args->seconds / args->dt);
    for (long i = 1; i <= steps; ++i) {
        core.advance(static_cast<float>(args->dt), Matrix4::identity());
        print_step(double(i) * args->dt, core);
    }
    std::fflush(stdout);
    return 0;
}

const Registration registration({
    .name = "particles",
    .usage = kUsage,
    .summary =
        "run the particle system FILE in a still emitter for S seconds (default 2) in steps of D "
        "(default 1/60); one JSON line a step: time, living particles, box of their positions",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
