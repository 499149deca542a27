#pragma once
// A particle test context: the engine's node types, a resource manager over
// a scratch folder the test fills, pictures made up from their names
// ("256x128" is a 256 x 128 picture; a name containing "missing" does not
// decode), a null hardware as the current device and a soul registry.

#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/particles/emitter_core.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace particles_test {

using namespace kesto;
using namespace kesto::lib3d;
using particles::EmitterCore;
using particles::EventType;
using particles::Particle;
using particles::ParticleSystem;

class MadeUpPicture : public material::PictureSource {
public:
    explicit MadeUpPicture(const std::string& name) {
        auto slash = name.find_last_of('/');
        std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
        valid_ = std::sscanf(base.c_str(), "%dx%d", &w_, &h_) == 2 &&
                 name.find("missing") == std::string::npos;
    }
    bool is_ready() override { return true; }
    bool is_valid() const override { return valid_; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({w_, h_, std::vector<std::uint8_t>(std::size_t(w_) * h_ * 4, 0x80)});
        return p;
    }

private:
    int w_ = 0, h_ = 0;
    bool valid_ = false;
};

class ParticlesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { node::register_engine_node_types(); }

    void SetUp() override {
        particles::seed_random(12345);
        material::set_picture_factory([](const FilesystemString& name) {
            return std::unique_ptr<material::PictureSource>(new MadeUpPicture(name.str()));
        });
        const std::string folder = dir_.str();
        resource::install_manager_factory([folder] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(resource::make_folder_source(FilesystemString(folder, false)));
            return m;
        });
        hardware_ = &static_cast<hard::null::NullHardware&>(
            hardwares_.manager().add(std::make_unique<hard::null::NullHardware>()));
    }
    void TearDown() override {
        root_.clear_children();
        material::set_picture_factory({});
        resource::install_manager_factory(&resource::default_manager);
    }

    // A system from the text of its file.
    static std::shared_ptr<ParticleSystem> system(std::string_view xml) {
        return particles::parse_particle_system(xml, "test.particles");
    }
    // A core running the system with its accumulator at 0.
    static EmitterCore core_of(std::string_view xml) {
        EmitterCore core;
        core.set_system(system(xml));
        core.set_accumulator(0);
        return core;
    }
    node::Node* load_scene(std::string_view xml) {
        return node::create_from_memory(Atom("Loaded"), &root_, xml, "test.scene");
    }
    // Lets every soul run one frame.
    static void step(double dt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            animate::Soul::update(dt);
    }
    // The list a 2D screen fills, then drawn by the null hardware.
    hard::RenderList& draw() {
        list_.clear();
        list_.mode_2d = true;
        root_.render_to_list(list_, nullptr);
        hardware_->render(list_);
        return list_;
    }

    tarbell::test::TempDir dir_;
    tarbell::test::LogCapture log_;
    animate::Soul::Creator souls_;
    hard::ManagerCreator hardwares_;
    hard::null::NullHardware* hardware_ = nullptr;
    node::RootNode root_{Atom("Root")};
    hard::RenderList list_;
};

} // namespace particles_test
