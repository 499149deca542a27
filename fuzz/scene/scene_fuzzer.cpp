// Scene files over arbitrary bytes: every engine node type registered, the
// document read into a node, then the tree cloned and drawn into a render
// list on the null device. Pictures are made up from their names and the
// only files that exist are a small atlas and a particle file, so a run
// never touches the disk.

#include "kesto/gluck.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/logs/log.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace kesto;
using namespace kesto::lib3d;

// "pics/12x8" is a 12 x 8 picture; anything else does not decode. Sizes are
// kept small so a hostile name cannot ask for a huge allocation.
class MadeUpPicture : public material::PictureSource {
public:
    explicit MadeUpPicture(const std::string& name) {
        auto slash = name.find_last_of('/');
        std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
        valid_ = std::sscanf(base.c_str(), "%dx%d", &w_, &h_) == 2 && w_ > 0 && h_ > 0 && w_ <= 256 &&
                 h_ <= 256;
    }
    bool is_ready() override { return true; }
    bool is_valid() const override { return valid_; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({w_, h_, std::vector<std::uint8_t>(std::size_t(w_) * h_ * 4, 0x7f)});
        return p;
    }

private:
    int w_ = 0, h_ = 0;
    bool valid_ = false;
};

class FixedFiles : public resource::Source {
public:
    std::unique_ptr<resource::Resource> open(const FilesystemString& name) override {
        std::string_view text;
        if (name.str() == "tiny.atlas")
            text = R"(<Atlas TextureSrc="pics/64x32"><Frame Name="eye" X="10" Y="4" Width="8" Height="6"/>)"
                   R"(<Frame Name="dot" Rect="0,0,4,4"/></Atlas>)";
        else if (name.str() == "sparks.particles")
            text = "<ParticleSystem/>";
        else if (name.str() == "child.scene")
            text = R"(<Scene><Image Src="pics/4x4"/></Scene>)";
        else
            return nullptr;
        return std::make_unique<resource::MemoryResource>(
            std::vector<std::uint8_t>(text.begin(), text.end()), name.str());
    }
};

struct World {
    World() {
        log.set_echo(false);
        node::register_engine_node_types();
        material::set_picture_factory([](const FilesystemString& name) {
            return std::unique_ptr<material::PictureSource>(new MadeUpPicture(name.str()));
        });
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(std::make_unique<FixedFiles>());
            return m;
        });
        hardware = &hardwares.manager().add(std::make_unique<hard::null::NullHardware>());
    }
    logs::LogCreator creator;
    logs::Log& log = logs::log();
    hard::ManagerCreator hardwares;
    hard::Hardware* hardware = nullptr;
    hard::RenderList list;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    node::RootNode root(Atom("Root"));
    node::Node* scene = nullptr;
    try {
        scene = node::create_from_memory(Atom("Fuzz"), &root,
                                         std::string_view(reinterpret_cast<const char*>(data), size),
                                         "fuzz.scene");
    } catch (const Gluck&) {
        return 0;
    }
    try {
        std::unique_ptr<node::Node> copy = scene->clone();
        world.list.clear();
        root.render_to_list(world.list, nullptr);
        copy->render_to_list(world.list, nullptr);
        world.hardware->render(world.list);
    } catch (const Gluck&) {
        // Bad values found while drawing (an atlas frame index out of range)
        // are reported as errors, never as crashes.
    }
    return 0;
}
