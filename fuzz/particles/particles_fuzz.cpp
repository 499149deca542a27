// Feeds arbitrary bytes to the particle system reader. A file may be refused
// (a Gluck naming it) but must never crash, hang or read out of bounds; an
// accepted one is run for a few steps and turned into quads, with pictures
// made up from their names ("16x8" decodes, anything else does not and must
// be reported with the picture's name).
#include "kesto/gluck.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/particles/emitter_core.h"
#include "kesto/logs/log.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/filesystem_string.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace kesto;

class MadeUpPicture : public lib3d::material::PictureSource {
public:
    explicit MadeUpPicture(const std::string& name) {
        char rest = 0;
        valid_ = std::sscanf(name.c_str(), "%dx%d%c", &w_, &h_, &rest) == 2 && w_ > 0 && h_ > 0 &&
                 w_ <= 64 && h_ <= 64;
    }
    bool is_ready() override { return true; }
    bool is_valid() const override { return valid_; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({w_, h_, std::vector<std::uint8_t>(std::size_t(w_) * h_ * 4, 0xff)});
        return p;
    }

private:
    int w_ = 0, h_ = 0;
    bool valid_ = false;
};

struct Context {
    Context() {
        kesto::logs::log().set_echo(false);
        lib3d::material::set_picture_factory([](const FilesystemString& name) {
            return std::unique_ptr<lib3d::material::PictureSource>(new MadeUpPicture(name.str()));
        });
    }
    kesto::logs::LogCreator log;
    lib3d::hard::null::NullHardware hardware;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Context* context = new Context();
    namespace particles = lib3d::particles;
    const std::string name = "fuzz.particles";
    std::shared_ptr<particles::ParticleSystem> system;
    try {
        system = particles::parse_particle_system(
            std::string_view(reinterpret_cast<const char*>(data), size), name);
    } catch (const GluckBadResource& e) {
        if (e.resource() != name || e.where() != particles::kLoadPlace)
            __builtin_trap(); // a refusal must name the file
        return 0;
    }
    const auto& c = system->settings;
    if (c.max_particles < 0 || c.emission_count < 0 || c.frames < 0)
        __builtin_trap(); // accepted a negative count
    if (c.max_particles > 4096)
        return 0; // valid, but too slow to run many of
    try {
        particles::EmitterCore core;
        core.set_system(system);
        particles::QuadArrays quads;
        const Matrix4 world = Matrix4::translation({10, 20, 0});
        for (int i = 0; i < 6; ++i) {
            core.advance(0.1f, world);
            system->load_texture(context->hardware);
            core.build_quads(quads, i % 2 == 0, Matrix4::rotation_x(0.5f));
            if (quads.quad_count > core.live_count())
                __builtin_trap();
        }
    } catch (const GluckBadResource& e) {
        if (e.resource() != FilesystemString(c.texture).str() ||
            e.where() != particles::kTexturePlace)
            __builtin_trap(); // a bad picture must be named
    }
    return 0;
}
