/*
 * Exercises the null hardware behind the hard layer: per-hardware data lookup, the Manager
 * singleton, the frame protocol, the transform stack and resource registration. In
 * FrameProtocolTest, start_frame returns false for any frame that must be skipped: while
 * minimised, while the device is lost, and on the frame that resets after a loss or a resize. The
 * lose and restore messages it logs are read through the LogCapture member, which each test clears
 * just before the step it checks.
 */
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/null/null_hardware.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace hard = kesto::lib3d::hard;
using hard::null::NullHardware;
using kesto::Matrix4;
using tarbell::test::LogCapture;

namespace {

struct TrueTypeTextData {};

// find_data throws a Gluck whose where() spells out the template arguments, the same string
// find_data_place returns. set_data returns a reference to the stored object, and that object is
// what find_data later finds. Data is kept per hardware, so another hardware finds nothing.
TEST(HardwareDependentObject, FindDataNamesTheTypeWhenMissing) {
    NullHardware hw;
    hard::HardwareDependentObject<hard::Manager, hard::VertexBuffer> buffers;
    try {
        buffers.find_data(&hw);
        FAIL() << "no exception";
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.description(), "Data not found");
        EXPECT_EQ(e.where(), "kesto::HardwareDependentObject<class kesto::lib3d::hard::Manager,"
                             "class kesto::lib3d::hard::VertexBuffer>::find_data");
    }
    EXPECT_EQ((hard::HardwareDependentObject<hard::Manager, hard::Texture>::find_data_place()),
              "kesto::HardwareDependentObject<class kesto::lib3d::hard::Manager,"
              "class kesto::lib3d::hard::Texture>::find_data");

    auto& made = buffers.set_data(&hw, hw.create_vertex_buffer());
    EXPECT_EQ(&buffers.find_data(&hw), &made);
    NullHardware other;
    EXPECT_EQ(buffers.try_find_data(&other), nullptr);
}

// Only one ManagerCreator may live at a time. When it goes out of scope the Manager is gone, and
// instance() throws.
TEST(Manager, CreatorRefusesASecondInstance) {
    EXPECT_FALSE(hard::Manager::exists());
    {
        hard::ManagerCreator creator;
        auto& hw = creator.manager().add(std::make_unique<NullHardware>());
        EXPECT_EQ(hard::Manager::instance().current(), &hw);
        try {
            hard::ManagerCreator second;
            FAIL() << "no exception";
        } catch (const kesto::Gluck& e) {
            EXPECT_EQ(e.description(), "hardwares already exist");
        }
    }
    EXPECT_FALSE(hard::Manager::exists());
    EXPECT_THROW(hard::Manager::instance(), kesto::Gluck);
}

class FrameProtocolTest : public ::testing::Test {
protected:
    // Every test starts from an 800×600 mode so that start_frame has a device to render to.
    void SetUp() override { ASSERT_TRUE(hw.set_mode({{"ResolutionX", "800"}, {"ResolutionY", "600"}})); }
    LogCapture log;
    NullHardware hw;
};

// Without a mode, start_frame throws instead of returning false.
TEST_F(FrameProtocolTest, NoModeIsAnError) {
    hw.stop_mode();
    try {
        hw.start_frame();
        FAIL() << "no exception";
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.description(), "DirectGraphics 9 reported the device is no more operational");
    }
}

// Each skipped frame logs its own line. Frames resume as soon as the window is restored.
TEST_F(FrameProtocolTest, MinimisedWindowSkipsFramesUntilRestored) {
    EXPECT_TRUE(hw.start_frame());
    hw.set_minimized(true);
    log.clear();
    EXPECT_FALSE(hw.start_frame());
    EXPECT_FALSE(hw.start_frame());
    EXPECT_EQ(log.text(), "Hardware::start_frame() : Cannot render in minimized mode\n"
                          "Hardware::start_frame() : Cannot render in minimized mode\n");
    hw.set_minimized(false);
    EXPECT_TRUE(hw.start_frame());
}

// The first start_frame after the loss only loses resources. The second loses them again, resets
// and restores, yet still skips its frame, and the third renders. The render target saw both
// losses and the single restore.
TEST_F(FrameProtocolTest, LostDeviceLosesThenResetRestores) {
    auto vb = hw.create_vertex_buffer();
    float positions[] = {1, 2, 3};
    ASSERT_TRUE(vb->update({.positions = positions}));
    hw.create_render_target(kesto::Atom("shadow"), 64, 64);
    auto* target = static_cast<hard::null::NullRenderTarget*>(hw.find_render_target(kesto::Atom("shadow")));

    hw.simulate_device_loss();
    log.clear();
    EXPECT_FALSE(hw.start_frame()); // lost
    EXPECT_TRUE(vb->contents_lost());
    EXPECT_EQ(log.text(), "Hardware::lose_resources()\n");
    EXPECT_FALSE(hw.start_frame()); // can be reset
    EXPECT_EQ(log.text(), "Hardware::lose_resources()\nHardware::lose_resources()\n"
                          "Hardware::restore_resources()\n");
    EXPECT_EQ(target->lose_count, 2);
    EXPECT_EQ(target->restore_count, 1);
    EXPECT_TRUE(hw.start_frame());

    // The owner refills on next use.
    EXPECT_TRUE(vb->contents_lost());
    ASSERT_TRUE(vb->update({.positions = positions}));
    EXPECT_FALSE(vb->contents_lost());
}

// A resize costs exactly one lose/restore pair and one skipped frame, and the new width is in
// effect afterwards.
TEST_F(FrameProtocolTest, ResizeResetsOnceAndSkipsOneFrame) {
    EXPECT_TRUE(hw.start_frame());
    hw.set_client_size({640, 480});
    log.clear();
    EXPECT_FALSE(hw.start_frame());
    EXPECT_EQ(log.text(), "Hardware::lose_resources()\nHardware::restore_resources()\n");
    EXPECT_EQ(hw.get_width(), 640);
    EXPECT_TRUE(hw.start_frame());
}

// While resets fail, every frame is skipped and the reset is tried again. Once a reset succeeds,
// that frame is still skipped and the next one renders.
TEST_F(FrameProtocolTest, FailedResetTriesAgainNextFrame) {
    hw.set_client_size({640, 480});
    hw.set_reset_fails(true);
    EXPECT_FALSE(hw.start_frame());
    EXPECT_FALSE(hw.start_frame());
    hw.set_reset_fails(false);
    EXPECT_FALSE(hw.start_frame());
    EXPECT_TRUE(hw.start_frame());
}

// Popping past the bottom leaves the identity in place instead of emptying the stack.
TEST(Hardware, TransformStackKeepsItsBottom) {
    NullHardware hw;
    EXPECT_EQ(hw.get_transform(), Matrix4::identity());
    hw.push_transform(Matrix4::translation({1, 0, 0}));
    hw.multiply_transform(Matrix4::translation({0, 2, 0}));
    EXPECT_EQ(hw.get_transform().get_translation(), (kesto::Vector3f{1, 2, 0}));
    hw.pop_transform();
    hw.pop_transform(); // one too many is harmless
    EXPECT_EQ(hw.get_transform(), Matrix4::identity());
}

// Each created resource registers with the hardware and unregisters on destruction, so the count
// drops when the index buffer's scope ends.
TEST(Hardware, ResourcesUnregisterWhenDestroyed) {
    NullHardware hw;
    auto a = hw.create_texture(4, 4, 0, 1);
    {
        auto b = hw.create_index_buffer();
        EXPECT_EQ(hw.resources().size(), 2u);
    }
    EXPECT_EQ(hw.resources().size(), 1u);
    EXPECT_TRUE(a->has_alpha());
}

} // namespace
