// The scenery of every shipped level, built from the data folder the build
// lays beside the program (pictures included), and the preloaded sets
// against the same folder.

#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"
#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/resource/resource.h"
#include "level/water.h"
#include "scenery/level_scenery.h"
#include "scenery/preloaded_pictures.h"
#include "scenery/water_scene.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tarbell;

namespace {

using namespace kesto;

// Reads the real data folder beside the program, with no picture factory of its own, so every
// picture is loaded from a shipped file.
class ShippedSceneryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lib3d::node::register_engine_node_types(); }
    void SetUp() override {
        // Resources come only from TARBELL_BUILT_DATA_ROOT for the length of each test.
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(
                resource::make_folder_source(FilesystemString(TARBELL_BUILT_DATA_ROOT, false)));
            return m;
        });
        hardwares_.manager().add(std::make_unique<lib3d::hard::null::NullHardware>());
    }
    void TearDown() override {
        root_.clear_children();
        // Puts the default manager back so that later tests stop reading the built folder.
        resource::install_manager_factory(&resource::default_manager);
    }

    tarbell::test::LogCapture log_;
    animate::Soul::Creator souls_;
    lib3d::hard::ManagerCreator hardwares_;
    lib3d::node::RootNode root_{Atom("Root")};
};

TEST_F(ShippedSceneryTest, EveryLevelsSceneryLoadsMovesAndDrawsItsPictures) {
    const FieldMetrics metrics = FieldMetrics::Read();
    const std::filesystem::path levels =
        std::filesystem::path(TARBELL_BUILT_DATA_ROOT) / "data/levels";
    int seen = 0;
    // Only .xml files count as levels. The final check on seen catches an empty or wrong folder.
    for (const auto& entry : std::filesystem::directory_iterator(levels)) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string file = "data/levels/" + entry.path().filename().string();
        SCOPED_TRACE(file);
        ++seen;
        root_.clear_children();
        LevelLoader loader = LevelLoader::Open(file, metrics);
        std::unique_ptr<LevelDecorations> decorations = loader.TakeDecorations();
        // The water is scaled by the same metrics the loader used.
        Water water(decorations->waterLevel, metrics.scale);
        GameplayRandom random(3);
        auto scenery = tarbell::CreateLevelScenery(
            *decorations, water,
            {.metrics = metrics, .displaySize = {1024, 768}, .random = &random});
        scenery->Attach(root_);
        // 60 frames at 1/30 s run two seconds, updating both the scenery and the Soul animations.
        for (int frame = 0; frame < 60; ++frame) {
            scenery->Update(1.0f / 30);
            animate::Soul::update(1.0 / 30);
        }
        auto& s = static_cast<tarbell::DecorationsScenery&>(*scenery);
        // Every picture the scenery made is there and has a size.
        EXPECT_GT(s.Background()->get_size().x, 0.0f);
        // A size above zero shows that the picture file was found and read.
        for (const auto& cloud : s.Clouds())
            EXPECT_GT(cloud.node->get_size().x, 0.0f);
        for (const auto& item : s.Items())
            EXPECT_GT(item.node->get_size().x, 0.0f) << item.picture;
        if (tarbell::WaterScene* view = s.WaterView())
            for (auto* wave : view->Waves())
                EXPECT_EQ(tarbell::WaterScene::DrawnWidth(*wave), 1024.0f);

        // The 2D render list has to hold at least the background, every cloud and every item.
        lib3d::hard::RenderList list;
        list.mode_2d = true;
        root_.render_to_list(list, nullptr);
        EXPECT_GE(list.items().size(), 1u + s.Clouds().size() + s.Items().size());
    }
    EXPECT_GT(seen, 0);
}

TEST_F(ShippedSceneryTest, ThePreloadedSetsFindTheShippedFiles) {
    tarbell::PreloadedPictures application(tarbell::PreloadedPictures::Set::Application,
                                           PictureMode::Required);
    // Same count as with the scratch-folder pictures, now checked against the shipped files.
    EXPECT_EQ(application.HeldCount(), 7u);
    // What a level may need at any click; files still missing from the data
    // are left out here and reported by the count.
    tarbell::PreloadedPictures game(tarbell::PreloadedPictures::Set::GameScreen,
                                    PictureMode::Optional);
    // Optional mode leaves out missing files, so only a lower bound is checked.
    EXPECT_GE(game.HeldCount(), 10u);
}

} // namespace
