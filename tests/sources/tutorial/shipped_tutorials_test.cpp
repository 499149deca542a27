// The shipped tutorials, loaded from the built data folder the way the game
// loads them: every file reads, every hint scene loads with its pictures and
// fonts, every text is in the strings file, every box stays on the screen,
// and every level tutorial belongs to a level.

#include "game/animation/animation_player.h"
#include "game/text_service.h"
#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"
#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/resource/resource.h"
#include "level/headless/recording_services.h"
#include "level/level.h"
#include "level/link_graph.h"
#include "level/shape.h"
#include "tutorial/level_tutorial.h"
#include "tutorial/tutorial.h"
#include "tutorial/tutorial_nodes.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace tarbell;

namespace {

using namespace kesto;
using kesto::lib3d::node::Node;

// Left and bottom at the corner, width and height after them, so the screen spans x from -512 to
// 512 and y from -384 to 384, with top above bottom.
constexpr Rectf kScreen{-512, -384, 1024, 768}; // the design screen, centred

// Visits a node before its children, depth first.
void Walk(Node& node, const std::function<void(Node&)>& visit) {
    visit(node);
    for (const auto& child : node.children())
        Walk(*child, visit);
}

class ShippedTutorials : public ::testing::Test {
protected:
    // Node types are registered once for the suite, before any hint scene is read.
    static void SetUpTestSuite() {
        lib3d::node::register_engine_node_types();
        tarbell::RegisterTutorialNodeTypes();
    }
    void SetUp() override {
        lib3d::material::set_picture_factory({});
        // Every resource load in these tests reads from the built data folder; the null renderer
        // and the strings file are set up before any tutorial loads.
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(
                resource::make_folder_source(FilesystemString(TARBELL_BUILT_DATA_ROOT, false)));
            return m;
        });
        hardwares_.manager().add(std::make_unique<lib3d::hard::null::NullHardware>());
        texts_ = game::LoadTextService(FilesystemString("data/strings.xml"));
    }
    // Animations and the layer's children are cleared before the default resource manager factory
    // comes back, so no node outlives its resources.
    void TearDown() override {
        animations_.Clear();
        layer_.clear_children();
        resource::install_manager_factory(&resource::default_manager);
    }

    animate::Soul::Creator souls_;
    lib3d::hard::ManagerCreator hardwares_;
    game::AnimationPlayer animations_;
    lib3d::node::RootNode layer_{Atom("InterfaceLayer")};
    std::unique_ptr<game::TextServiceImpl> texts_;
};

TEST_F(ShippedTutorials, EveryHintLoadsReadsWellAndStaysOnTheScreen) {
    // Tutorials are listed from the source folder but loaded from built data by relative path, so
    // each source file must also have been built.
    const std::filesystem::path source = TARBELL_SOURCE_DATA "/tutorials";
    int tutorials = 0;
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        if (entry.path().extension() != ".tutorial")
            continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++tutorials;
        // mana_danger and bomb are shown through the profile, not by a level, so only they are
        // spared the level-file check.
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
                // Each hint needs exactly one box, inside the screen, whose content is a Text
                // node.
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
                    // The text rectangle is relative to the text's position, so it is offset by
                    // that position before being compared with the inner box.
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

// The first level's tutorial is reachable in play: a player who clicks
// away the welcome and then pops groups (those with a monster first) sees
// every hint before the level is won.
class ShippedLevelTutorial : public ShippedTutorials,
                             public RecordingHost,
                             public tarbell::ProfileHintCounters {
protected:
    // Base classes are built before members, so RecordingHost receives only a reference to log_ at
    // this point.
    ShippedLevelTutorial() : RecordingHost(log_) {}
    std::unique_ptr<LevelTutorial> CreateTutorial(const std::string& file) override {
        auto made = tarbell::CreateLevelTutorial(
            file, *level_, layer_, {.animations = &animations_, .texts = texts_.get()}, this);
        slot_ = made.get();
        return made;
    }
    // Refusing every hint keeps profile hints out of the run, so only the level's own tutorial
    // plays.
    bool TakeHint(std::string_view) override { return false; }

    // The largest group holding a monster, else the largest group.
    Shape* Choose() {
        Shape* best = nullptr;
        std::pair<bool, std::size_t> bestKey{false, 0};
        for (const auto& shape : level_->Shapes()) {
            if (shape->IsDead() || !shape->IsKind(0))
                continue;
            std::vector<Shape*> group = FindGroup(level_->Links(), *shape);
            const bool monster = std::any_of(group.begin(), group.end(),
                                             [](const Shape* m) { return m->Kind() == 1; });
            std::pair<bool, std::size_t> key{monster, group.size()};
            if (group.size() >= 2 && (!best || key > bestKey)) {
                best = shape.get();
                bestKey = key;
            }
        }
        return best;
    }

    RecordingLog log_;
    GameplayRandom random_{7};
    std::unique_ptr<Level> level_;
    tarbell::LevelTutorialSlot* slot_ = nullptr;
};

TEST_F(ShippedLevelTutorial, TheFirstLevelShowsEveryHintOnTheWayToTheWin) {
    const FieldMetrics metrics = FieldMetrics::Read();
    LevelLoader loader = LevelLoader::Open("data/levels/level01.xml", metrics);
    LevelSetup setup;
    setup.metrics = metrics;
    setup.services.host = this;
    setup.services.random = &random_;
    setup.services.animations = &animations_;
    setup.services.pictures = PictureMode::Optional;
    // The entry's file name is what selects the level01 tutorial.
    setup.entry.fileName = "level01";
    level_ = CreateLevel(loader, setup);
    level_->Attach(layer_);
    ASSERT_NE(slot_->Current(), nullptr);
    tarbell::Tutorial& tutorial = *slot_->Current();
    EXPECT_TRUE(tutorial.IsShowing());
    EXPECT_TRUE(slot_->BlocksGameActions());

    std::size_t furthest = 0;
    int held = 0;
    const float dt = 1.0f / 30;
    // At most 3600 frames, two minutes at 30 frames a second; a click comes on frames 44, 89 and
    // so on, every 45th frame, one and a half seconds apart.
    for (int frame = 0; frame < 30 * 120 && !level_->IsEnded(); ++frame) {
        level_->Update(dt);
        if (frame % 45 != 44)
            continue;
        if (Shape* target = Choose()) {
            level_->Click(target->Position());
            held += level_->LastClick().result == ClickResult::Blocked;
        }
        // Records the highest hint position reached, since by the end the tutorial may have moved
        // past it or finished.
        furthest = std::max(furthest, tutorial.Position());
    }
    EXPECT_TRUE(level_->IsWon());
    EXPECT_GE(held, 1);                            // the welcome took a click
    EXPECT_GE(furthest + 1, tutorial.HintCount()); // the last hint came up
    EXPECT_TRUE(tutorial.IsFinished());            // and the win put it away
    // The level goes first, while the fixture's layer and animations still exist.
    level_.reset();
}

} // namespace
