// The unlock notice with the shipped scene: title and badge filled in,
// notices queued one after another in one place, and each one leaving with
// its fade-out while the count of notices up or waiting goes back down.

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

bool Shown(const node::Node& notice) {
    return notice.is_visible();
}

TEST_F(Popups, ShowTheTitleAndBadgeOneAfterAnotherInOnePlaceAndLeaveAfterTheirFade) {
    auto stack = std::make_shared<int>(0);
    node::Node* first = achievement_popup::Show(root_, *rules_->Find("MassDiving"), stack, player_);
    node::Node* second = achievement_popup::Show(root_, *rules_->Find("Nerd"), stack, player_);
    EXPECT_EQ(*stack, 2);
    ASSERT_EQ(root_.children().size(), 2u);
    auto* label = dynamic_cast<node::Text*>(first->find_node(Atom("Label"), true));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_text(), u"Diving Team");
    EXPECT_NE(first->find_node(Atom("Picture"), true), nullptr);
    // The same place: the second waits, hidden, instead of stacking.
    EXPECT_EQ(second->get_position(), first->get_position());
    EXPECT_FALSE(Shown(*second));

    // One step is 0.1 s; a notice is up for 3.6 s.
    auto advance = [&](int steps) {
        for (int i = 0; i < steps; ++i)
            player_.Advance(0.1f);
    };
    advance(20); // two seconds in: the first is up, the second still waits
    EXPECT_TRUE(Shown(*first));
    EXPECT_FALSE(Shown(*second));
    node::Node* third = achievement_popup::Show(root_, *rules_->Find("Caviar"), stack, player_);
    EXPECT_EQ(third->get_position(), first->get_position());
    advance(20); // four seconds: the first has gone, the second is up
    EXPECT_EQ(*stack, 2);
    ASSERT_EQ(root_.children().size(), 2u);
    EXPECT_TRUE(Shown(*second));
    EXPECT_FALSE(Shown(*third));
    advance(40); // eight seconds: the third is up
    EXPECT_EQ(*stack, 1);
    ASSERT_EQ(root_.children().size(), 1u);
    EXPECT_TRUE(Shown(*third));
    advance(40);
    EXPECT_EQ(*stack, 0);
    EXPECT_TRUE(root_.children().empty());
    animate::Soul::update(0.0);
}

TEST_F(Popups, AWaitingNoticeComesUpWhenTheOneAheadIsDestroyed) {
    // A level left early takes its notices with it; one queued under another
    // parent must not wait for ever.
    auto stack = std::make_shared<int>(0);
    node::Node* first = achievement_popup::Show(root_, *rules_->Find("MassDiving"), stack, player_);
    node::Node* second = achievement_popup::Show(root_, *rules_->Find("Nerd"), stack, player_);
    player_.Advance(0.1f);
    first->detach(); // destroyed at once
    player_.Advance(0.1f);
    player_.Advance(0.1f);
    EXPECT_TRUE(Shown(*second));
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
