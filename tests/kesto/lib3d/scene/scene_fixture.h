#pragma once
// A scene test context: the engine's node types registered, the resource
// manager reading tests/data/scene, pictures made up from their names
// ("pics/64x32" is a 64 x 32 picture; a name containing "broken" does not
// decode), the fonts the build lays beside the tests, and a null hardware as
// the current device.

#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scene_test {

using namespace kesto;
using namespace kesto::lib3d;

class MadeUpPicture : public material::PictureSource {
public:
    explicit MadeUpPicture(const std::string& name) {
        auto slash = name.find_last_of('/');
        std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
        valid_ = std::sscanf(base.c_str(), "%dx%d", &w_, &h_) == 2 && name.find("broken") == std::string::npos;
    }
    bool is_ready() override { return true; }
    bool is_valid() const override { return valid_; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({w_, h_, std::vector<std::uint8_t>(std::size_t(w_) * h_ * 4, 0x80)});
        return p;
    }
    std::string error() const override { return "made-up picture name"; }

private:
    int w_ = 0, h_ = 0;
    bool valid_ = false;
};

class SceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { node::register_engine_node_types(); }

    void SetUp() override {
        material::set_picture_factory([](const FilesystemString& name) {
            return std::unique_ptr<material::PictureSource>(new MadeUpPicture(name.str()));
        });
        const std::string folder = (tarbell::test::test_data() / "scene").string();
        resource::install_manager_factory([folder] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(resource::make_folder_source(FilesystemString(folder, false)));
            // The font faces the build copies beside the program ("data/fonts/").
            m->add_source(resource::make_folder_source(FilesystemString("%app_path%")));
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

    // Loads a document into a fresh node under the root.
    node::Node* load(std::string_view xml) {
        return node::create_from_memory(Atom("Loaded"), &root_, xml, "test.scene");
    }
    node::Node* find(node::Node* under, const char* name) { return under->find_node(Atom(name), true); }

    tarbell::test::LogCapture log_;
    hard::ManagerCreator hardwares_;
    hard::null::NullHardware* hardware_ = nullptr;
    node::RootNode root_{Atom("Root")};
};

} // namespace scene_test
