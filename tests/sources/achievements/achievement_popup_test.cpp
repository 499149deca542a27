// The unlock notice with the shipped scene: title and badge filled in,
// notices stacking downwards by the field scale, and each one leaving with
// its fade-out while the count of notices on screen goes back down.

#include "achievements/achievement_collection.h"
#include "achievements/achievement_popup.h"
#include "game/animation/animation_player.h"
#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tarbell;

namespace {

using namespace kesto;
using namespace kesto::lib3d;

class FlatPicture : public material::PictureSource {
public:
    bool is_ready() override { return true; }
    bool is_valid() const override { return true; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0xff)});
        return p;
    }
};

class Popups : public ::testing::Test {
protected:
    static void SetUpTestSuite() { node::register_engine_node_types(); }
    void SetUp() override {
        material::set_picture_factory([](const FilesystemString&) {
            return std::unique_ptr<material::PictureSource>(new FlatPicture);
        });
        // The scene and its fonts as shipped; the font faces as the build copies them.
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(
                resource::make_folder_source(FilesystemString(TARBELL_SOURCE_DIR "/", false)));
            m->add_source(
                resource::make_folder_source(FilesystemString(TARBELL_BUILT_DATA_ROOT, false)));
            return m;
        });
        hardwares_.manager().add(std::make_unique<hard::null::NullHardware>());
        rules_->Find("MassDiving")->title = u"Diving Team";
        rules_->Find("MassDiving")->texture = "mass_diving";
        rules_->Find("Nerd")->title = u"Encore";
    }
    void TearDown() override {
        root_.clear_children();
        material::set_picture_factory({});
        resource::install_manager_factory(&resource::default_manager);
    }

    tarbell::test::LogCapture log_;
    animate::Soul::Creator souls_;
    hard::ManagerCreator hardwares_;
    node::RootNode root_{Atom("Interface")};
    game::AnimationPlayer player_;
    std::unique_ptr<AchievementCollection> rules_ = AchievementCollection::Bare();
};

TEST_F(Popups, ShowTheTitleAndBadgeStackDownwardsAndLeaveAfterTheirFade) {
    auto stack = std::make_shared<int>(0);
    const float scale = 0.5f;
    node::Node* first =
        achievement_popup::Show(root_, *rules_->Find("MassDiving"), stack, scale, player_);
    node::Node* second =
        achievement_popup::Show(root_, *rules_->Find("Nerd"), stack, scale, player_);
    EXPECT_EQ(*stack, 2);
    ASSERT_EQ(root_.children().size(), 2u);
    auto* label = dynamic_cast<node::Text*>(first->find_node(Atom("Label"), true));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), u"Diving Team");
    EXPECT_NE(first->find_node(Atom("Picture"), true), nullptr);
    EXPECT_FLOAT_EQ(second->get_position().y - first->get_position().y, -100.0f * scale);

    for (int i = 0; i < 20; ++i)
        player_.Advance(0.1f); // two seconds in: both still up
    node::Node* third =
        achievement_popup::Show(root_, *rules_->Find("Caviar"), stack, scale, player_);
    EXPECT_FLOAT_EQ(third->get_position().y - first->get_position().y, -200.0f * scale);
    for (int i = 0; i < 20; ++i)
        player_.Advance(0.1f);
    EXPECT_EQ(*stack, 1); // the first two have gone
    EXPECT_EQ(root_.children().size(), 1u);
    for (int i = 0; i < 30; ++i)
        player_.Advance(0.1f);
    EXPECT_EQ(*stack, 0);
    EXPECT_TRUE(root_.children().empty());
    animate::Soul::update(0.0);
}

TEST_F(Popups, TheInstalledHookShowsNoticesOnlyWhileALevelGivesAParent) {
    achievement_popup::Install();
    AchievementCollection::SetSoundHook(nullptr);
    rules_->Find("Nerd")->Unlock();
    EXPECT_TRUE(root_.children().empty());
    rules_->SetPopupParent(&root_);
    rules_->Find("Zebra")->Unlock();
    EXPECT_EQ(root_.children().size(), 1u);
    rules_->SetPopupParent(nullptr);
    AchievementCollection::SetPopupHook(nullptr);
    game::AnimationPlayer::Instance().Clear();
}

} // namespace
