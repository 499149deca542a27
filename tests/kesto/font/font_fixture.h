#pragma once
// A font test context: a scratch data folder holding copies of the DejaVu
// faces under the names the game uses ("data/fonts/dejavusans.ttf",
// "data/fonts/dejavusans-bold.ttf") and whatever a test writes, looked up
// before the source tree's own data/ (so the shipped descriptions load as
// they are); pictures made up from their names ("fonts/64x32" is a 64 x 32
// picture); the engine's node types; a null hardware as the current device.

#include "kesto/font/font.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/node/node.h"
#include "test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace font_test {

using namespace kesto;

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes a data file (name relative to the data root, like "data/fonts/x.font").
    void write(const std::string& name, std::string_view bytes) { folder_.write(name, bytes); }
    std::shared_ptr<font::GenericFontRep> load(const std::string& name) {
        return font::GenericFontRep::share(FilesystemString(name));
    }
    // The exception a call raises (fails the test when it raises none).
    static GluckBadResource bad_resource(const std::function<void()>& call);
    static Gluck gluck(const std::function<void()>& call);

    // Loads a scene document into a fresh node under the root.
    lib3d::node::Node* load_scene(std::string_view xml);

    tarbell::test::TempDir folder_;
    tarbell::test::LogCapture log_;
    lib3d::hard::ManagerCreator hardwares_;
    lib3d::hard::null::NullHardware* hardware_ = nullptr;
    lib3d::node::RootNode root_{Atom("Root")};
};

// Bytes of a file on disk.
std::string read_bytes(const std::string& path);

} // namespace font_test
