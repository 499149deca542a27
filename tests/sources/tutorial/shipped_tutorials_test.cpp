// The shipped tutorials, loaded from the built data folder the way the game
// loads them: every file reads, every hint scene loads with its pictures and
// fonts, every text is in the strings file, every box stays on the screen,
// and every level tutorial belongs to a level.

#include "game/animation/animation_player.h"
#include "game/text_service.h"
#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/resource/resource.h"
#include "tutorial/tutorial.h"
#include "tutorial/tutorial_nodes.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace kesto;
using kesto::lib3d::node::Node;

constexpr Rectf kScreen{-512, -384, 1024, 768}; // the design screen, centred

void Walk(Node& node, const std::function<void(Node&)>& visit) {
    visit(node);
    for (const auto& child : node.children())
        Walk(*child, visit);
}

class ShippedTutorials : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        lib3d::node::register_engine_node_types();
        tarbell::RegisterTutorialNodeTypes();
    }
    void SetUp() override {
        lib3d::material::set_picture_factory({});
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(
                resource::make_folder_source(FilesystemString(TARBELL_BUILT_DATA_ROOT, false)));
            return m;
        });
        hardwares_.manager().add(std::make_unique<lib3d::hard::null::NullHardware>());
        texts_ = game::LoadTextService(FilesystemString("data/strings.xml"));
    }
    void TearDown() override {
        animations_.Clear();
        layer_.clear_children();
        resource::install_manager_factory(&resource::default_manager);
    }

    animate::Soul::Creator souls_;
    lib3d::hard::ManagerCreator hardwares_;
    AnimationPlayer animations_;
    lib3d::node::RootNode layer_{Atom("InterfaceLayer")};
    std::unique_ptr<game::TextServiceImpl> texts_;
};

TEST_F(ShippedTutorials, EveryHintLoadsReadsWellAndStaysOnTheScreen) {
    const std::filesystem::path source = TARBELL_SOURCE_DATA "/tutorials";
    int tutorials = 0;
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        if (entry.path().extension() != ".tutorial")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++tutorials;
        if (name != "mana_danger" && name != "bomb")
            EXPECT_TRUE(std::filesystem::exists(TARBELL_SOURCE_DATA "/levels/" + name + ".xml"))
                << "a tutorial named after no level";
        auto tutorial =
            tarbell::Tutorial::Load(FilesystemString("data/tutorials/" + name + ".tutorial"),
                                    layer_, {.animations = &animations_, .texts = texts_.get()});
        ASSERT_NE(tutorial, nullptr);
        ASSERT_GT(tutorial->HintCount(), 0u);
        for (std::size_t i = 0; i < tutorial->HintCount(); ++i) {
            SCOPED_TRACE(i);
            int boxes = 0;
            Walk(*tutorial->HintScene(i), [&](Node& node) {
                if (auto* text = dynamic_cast<lib3d::node::Text*>(&node)) {
                    EXPECT_NE(text->get_text(), game::kTextNotFound) << text->get_text_id();
                    EXPECT_FALSE(text->get_text().empty());
                    EXPECT_NE(text->get_font_rep(), nullptr);
                }
                if (auto* sprite = dynamic_cast<lib3d::node::Sprite*>(&node)) {
                    const Vector2f size = sprite->get_size();
                    EXPECT_GT(size.x * size.y, 0.0f) << sprite->get_name().str();
                }
                if (auto* box = dynamic_cast<tarbell::TutorialNode*>(&node)) {
                    ++boxes;
                    const Rectf r = box->WorldBox();
                    EXPECT_GE(r.left, kScreen.left);
                    EXPECT_LE(r.right(), kScreen.right());
                    EXPECT_GE(r.bottom, kScreen.bottom);
                    EXPECT_LE(r.top(), kScreen.top());
                    // The text fits inside its box.
                    auto* text = dynamic_cast<lib3d::node::Text*>(box->Content());
                    ASSERT_NE(text, nullptr);
                    Rectf t = text->get_text_rect();
                    const Vector3f at = text->get_position();
                    const Rectf inner = box->Box();
                    EXPECT_GE(at.x + t.left, inner.left);
                    EXPECT_LE(at.x + t.right(), inner.right());
                    EXPECT_GE(at.y + t.bottom, inner.bottom);
                    EXPECT_LE(at.y + t.top(), inner.top());
                }
            });
            EXPECT_EQ(boxes, 1);
        }
    }
    EXPECT_GE(tutorials, 8);
}

} // namespace
