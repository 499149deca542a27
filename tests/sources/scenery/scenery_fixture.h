#pragma once
// A scratch data folder read through the resource manager, pictures made in
// memory (every picture exists and has a size chosen by its name), and a
// scene root for the scenery to attach to.

#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace tarbell::scenery_test {

// A picture of the size its name asks for: clouds 256 x 128, anything else
// 64 x 64. Counts how often pictures are opened.
class SizedPicture : public kesto::lib3d::material::PictureSource {
public:
    SizedPicture(int width, int height) : width_(width), height_(height) {}
    bool is_ready() override { return true; }
    bool is_valid() const override { return true; }
    kesto::pictureformat::Picture take_picture() override {
        kesto::pictureformat::Picture p;
        p.format = kesto::pictureformat::format_bgra;
        p.levels.push_back(
            {width_, height_, std::vector<std::uint8_t>(std::size_t(width_) * height_ * 4, 0xff)});
        return p;
    }

private:
    int width_, height_;
};

class SceneryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kesto::lib3d::node::register_engine_node_types(); }
    void SetUp() override {
        opened_ = std::make_shared<std::map<std::string, int>>();
        auto opened = opened_;
        kesto::lib3d::material::set_picture_factory([opened](const kesto::FilesystemString& name) {
            ++(*opened)[name.str()];
            const bool cloud = name.str().find("cloud") != std::string::npos;
            return std::unique_ptr<kesto::lib3d::material::PictureSource>(
                new SizedPicture(cloud ? 256 : 64, cloud ? 128 : 64));
        });
        const std::string folder = dir_.str();
        kesto::resource::install_manager_factory([folder] {
            auto m = std::make_unique<kesto::resource::Manager>();
            m->add_source(
                kesto::resource::make_folder_source(kesto::FilesystemString(folder, false)));
            return m;
        });
        hardwares_.manager().add(std::make_unique<kesto::lib3d::hard::null::NullHardware>());
    }
    void TearDown() override {
        root_.clear_children();
        kesto::lib3d::material::set_picture_factory({});
        kesto::resource::install_manager_factory(&kesto::resource::default_manager);
    }
    int Opened(const std::string& picture) const {
        auto found = opened_->find(picture);
        return found == opened_->end() ? 0 : found->second;
    }

    tarbell::test::TempDir dir_;
    tarbell::test::LogCapture log_;
    kesto::animate::Soul::Creator souls_;
    kesto::lib3d::hard::ManagerCreator hardwares_;
    kesto::lib3d::node::RootNode root_{kesto::Atom("Root")};
    std::shared_ptr<std::map<std::string, int>> opened_;
};

} // namespace tarbell::scenery_test
