// The scenery behind a level: which pieces each kind of level shows, the
// water following the level's water height, clouds and waves moving, and
// broken documents reported by name.

#include "gameplay/gameplay_random.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/scene/particles_emitter.h"
#include "kesto/lib3d/scene/sprite.h"
#include "level/water.h"
#include "scenery/decoration_asset.h"
#include "scenery/level_scenery.h"
#include "scenery/water_scene.h"
#include "scenery_fixture.h"

#include <cmath>
#include <filesystem>

namespace tarbell::scenery_test {
namespace {

using kesto::Atom;
using kesto::Vector3f;
using kesto::lib3d::node::Node;
using kesto::lib3d::node::Sprite;
using tarbell::DecorationsScenery;

// Sets only the asset name and the position. Every other field keeps DecorationPlacement's
// default.
DecorationPlacement Item(std::string asset, float x, float y) {
    DecorationPlacement p;
    p.assetName = std::move(asset);
    p.x = x;
    p.y = y;
    return p;
}

// The shipped data files the scenery reads, copied into the scratch folder.
void CopyShippedScenes(const tarbell::test::TempDir& dir) {
    // The shipped data folder sits two levels above the test data path. Only these four documents
    // are copied; pictures still come from the fixture's in-memory factory.
    const std::filesystem::path data =
        tarbell::test::test_data().parent_path().parent_path() / "data";
    for (const char* file : {"decorations/water.scene", "decorations/underwater.scene",
                             "decorations/water_bubbles.particles", "particles/bubbles.particles"})
        dir.write(std::string("data/") + file, tarbell::test::read_file(data / file));
}

class LevelSceneryTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        // The scene documents have to be in the scratch folder before any Build reads them.
        CopyShippedScenes(dir_);
    }

    // Each call replaces the level settings, the water and the scenery. The Water is built on the
    // same shared water-level value the decorations hold, and the scenery keeps a reference to
    // *water_.
    DecorationsScenery& Build(BackgroundType type, float waterLevel,
                              std::vector<DecorationPlacement> items = {}) {
        decorations_.backgroundType = type;
        decorations_.waterLevel = std::make_shared<float>(waterLevel);
        decorations_.placements = std::move(items);
        water_ = std::make_unique<Water>(decorations_.waterLevel, 1.0f);
        scenery_ = tarbell::CreateLevelScenery(decorations_, *water_,
                                               {.metrics = FieldMetrics{}, .random = &random_});
        scenery_->Attach(root_);
        // The cast assumes CreateLevelScenery builds a DecorationsScenery for these settings,
        // which is what every test here expects.
        return static_cast<DecorationsScenery&>(*scenery_);
    }
    // Returns null when no node of that name is attached under the root.
    Node* Find(const char* name) { return root_.find_node(Atom(name), true); }

    LevelDecorations decorations_;
    std::unique_ptr<Water> water_;
    GameplayRandom random_{7};
    std::unique_ptr<LevelScenery> scenery_;
};

// An asset name has to split into exactly three parts on '/' or '\' and belong to a known family
// to get a picture. For example, SkyIslandSymbol2 maps to sky_island2 and BigMoon3 maps to the
// untinted moon.
TEST(DecorationAsset, NamesOfThreePartsPickTheirPicture) {
    struct Case {
        const char* asset;
        const char* picture; // "" when nothing is shown
        bool tinted;
    } cases[] = {
        {"decorations/sky/SkyIslandSymbol2", "data/decorations/sky_island2", true},
        {"decorations/land/IslandSymbol1", "data/decorations/island1", true},
        {"decorations\\land-TreeSymbol12", "data/decorations/tree12", true},
        {"decorations/sky/Sun", "data/decorations/sun", true},
        {"decorations/sky/BigMoon3", "data/decorations/moon", false},
        {"decorations/TreeSymbol1", "", false},        // two parts
        {"decorations/land/x/TreeSymbol1", "", false}, // four parts
        {"decorations/land/Rock1", "", false},         // unknown family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        auto picture = tarbell::ClassifyDecorationAsset(c.asset);
        // An empty expected picture marks the cases that must give no result.
        if (!*c.picture) {
            EXPECT_FALSE(picture);
            continue;
        }
        // ASSERT ends this case before picture is dereferenced below.
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->picture, c.picture);
        EXPECT_EQ(picture->tinted, c.tinted);
    }
}

// A day level keeps its four clouds. A night level has none and is tinted (0.2, 0.2, 0.4). A water
// level below zero gives no WaterNode. An underwater level gets the underwater scene with bubbles
// instead of the wave strips.
TEST_F(LevelSceneryTest, DayNightAndUnderwaterPickTheirPieces) {
    struct Case {
        BackgroundType type;
        float water;
        const char* background;
        Vector3f tint;
        std::size_t clouds;
        bool surface;    // the wave strips
        bool underwater; // the underwater scene
    } cases[] = {
        {BackgroundType::Day, -50, "data/decorations/main_bg", {1, 1, 1}, 4, false, false},
        {BackgroundType::Day, 120, "data/decorations/main_bg", {1, 1, 1}, 4, true, false},
        {BackgroundType::Night,
         -50,
         "data/decorations/main_bg_night",
         {0.2f, 0.2f, 0.4f},
         0,
         false,
         false},
        {BackgroundType::Night,
         0,
         "data/decorations/main_bg_night",
         {0.2f, 0.2f, 0.4f},
         0,
         false,
         false},
        {BackgroundType::Underwater,
         120,
         "data/decorations/main_bg_underwater",
         {1, 1, 1},
         0,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << ", water " << c.water);
        // Clears the previous case's nodes so that Find cannot pick up a stale WaterNode.
        root_.clear_children();
        DecorationsScenery& s =
            Build(c.type, c.water,
                  {Item("decorations/sky/Sun", 100, 500), Item("decorations/sky/Moon", 800, 500)});
        ASSERT_NE(s.Background(), nullptr);
        EXPECT_EQ(s.BackgroundPicture(), c.background);
        EXPECT_EQ(s.Background()->get_color(), c.tint);
        EXPECT_EQ(s.Background()->get_position().z, 50.0f);
        EXPECT_EQ(s.Clouds().size(), c.clouds);
        Node* water = Find("WaterNode");
        // WaterNode exists whenever either the surface strips or the underwater scene is shown.
        EXPECT_EQ(water != nullptr, c.surface || c.underwater);
        EXPECT_EQ(Find("Water1") != nullptr, c.surface);
        if (c.surface) {
            // Night darkens the water too, a little less than the rest.
            auto* strip = dynamic_cast<Sprite*>(Find("Water1")->child(0));
            ASSERT_TRUE(strip);
            // The night water tint (0.3, 0.32, 0.55) is lighter in every channel than the night
            // background tint (0.2, 0.2, 0.4).
            const Vector3f water =
                c.type == BackgroundType::Night ? Vector3f{0.3f, 0.32f, 0.55f} : Vector3f{1, 1, 1};
            EXPECT_EQ(strip->get_color(), water);
        }
        if (c.underwater)
            EXPECT_TRUE(dynamic_cast<kesto::lib3d::node::ParticlesEmitter*>(Find("Bubbles")));
        // The sun takes the tint, the moon never does.
        ASSERT_EQ(s.Items().size(), 2u);
        EXPECT_EQ(s.Items()[0].node->get_color(), c.tint);
        EXPECT_EQ(s.Items()[1].node->get_color(), (Vector3f{1, 1, 1}));
    }
}

// Six placements give five items, because the two-part TreeSymbol1 is dropped. Sky islands sit
// near z 40, land pieces near 30 and the sun at 49.5. Within the sky group and within the land
// group, the later item gets the smaller z.
TEST_F(LevelSceneryTest, DecorationsStackTowardsTheField) {
    DecorationPlacement turned = Item("decorations/land/TreeSymbol2", 300, 90);
    turned.angle = -0.5f;
    turned.scaleX = -1.0f;
    turned.scaleY = 1.5f;
    DecorationsScenery& s =
        Build(BackgroundType::Day, -50,
              {Item("decorations/sky/SkyIslandSymbol1", 200, 450),
               Item("decorations/land/IslandSymbol1", 500, 60), turned,
               Item("decorations/sky/SkyIslandSymbol2", 700, 400),
               Item("decorations/TreeSymbol1", 10, 10), Item("decorations/sky/Sun", 80, 560)});
    ASSERT_EQ(s.Items().size(), 5u);
    // The first sky island is at 39.99 and the second at 39.98; the land island is at 29.8 and the
    // tree at 29.6.
    const float depths[] = {39.99f, 29.8f, 29.6f, 39.98f, 49.5f};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(s.Items()[i].node->get_position().z, depths[i], 1e-4f) << i;
    EXPECT_EQ(s.Items()[2].picture, "data/decorations/tree2");
    // x and y are taken as given; z is checked against the depth table above.
    EXPECT_EQ(s.Items()[2].node->get_position(),
              (Vector3f{300, 90, s.Items()[2].node->get_position().z}));
    // The angle becomes a rotation about z. scaleX -1 mirrors the tree, and z scale stays 1.
    EXPECT_EQ(s.Items()[2].node->get_rotation(), (Vector3f{0, 0, -0.5f}));
    EXPECT_EQ(s.Items()[2].node->get_scale(), (Vector3f{-1, 1.5f, 1}));
}

TEST_F(LevelSceneryTest, TheWaterFollowsAChangingWaterLevel) {
    Build(BackgroundType::Day, 100);
    // Down for 1 s, up by 60 in 2 s, high for 1 s, down in 2 s.
    water_->Configure(60, 1, 1, 0, true);
    // The starting y of 100.5 is trunc(100) + 0.5.
    Node* node = Find("WaterNode");
    Node* bubbles = Find("Bubbles");
    ASSERT_TRUE(node && bubbles);
    EXPECT_EQ(node->get_position().y, 100.5f);
    float highest = 0;
    // 360 frames at 1/60 s cover the 6 s cycle of 1 + 2 + 1 + 2 seconds.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        water_->Update(1.0f / 60);
        scenery_->Update(1.0f / 60);
        const float level = water_->Level();
        highest = std::max(highest, level);
        // The water node follows trunc(level) + 0.5 within one unit, and its x never moves.
        ASSERT_NEAR(node->get_position().y, std::trunc(level) + 0.5f, 1.0f) << "frame " << frame;
        ASSERT_EQ(node->get_position().x, 0.0f);
        // The bubbles sit at -max(72, level): level 100 gives -100, and any level below 72 gives
        // -72.
        ASSERT_NEAR(bubbles->get_position().y, -std::max(72.0f, level), 1.0f) << "frame " << frame;
    }
    // The peak is the starting 100 plus the configured rise of 60.
    EXPECT_NEAR(highest, 160.0f, 0.01f);
    // After the full cycle the water is back near its start.
    EXPECT_NEAR(node->get_position().y, 100.5f, 1.0f);
}

TEST_F(LevelSceneryTest, BubblesShowOnlyInWaterDeepEnough) {
    struct Case {
        float level;
        bool shown;
        float y; // relative to the water node
    } cases[] = {{10, false, -72}, {25, true, -72}, {50, true, -72}, {150, true, -150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        root_.clear_children();
        Build(BackgroundType::Day, c.level);
        Node* bubbles = Find("Bubbles");
        ASSERT_TRUE(bubbles);
        EXPECT_EQ(bubbles->is_visible(), c.shown);
        EXPECT_EQ(bubbles->get_position(), (Vector3f{0, c.y, 1.5f}));
    }
}

// Clouds move left by speed × dt. A cloud that has gone more than its own width past x = 0 is put
// back at 960 + width.
TEST_F(LevelSceneryTest, CloudsDriftLeftAndComeBackFromTheRight) {
    DecorationsScenery& s = Build(BackgroundType::Day, -50);
    ASSERT_EQ(s.Clouds().size(), 4u);
    // The same seed draws the same sky.
    GameplayRandom again{7};
    // Replaying seed 7 matches only while the clouds take the first draws of random_, four per
    // cloud in this order. With u = 0.5, a cloud would get h 330, x 480, speed 37.5 and depth 48.
    for (const DecorationsScenery::Cloud& cloud : s.Clouds()) {
        const float h = again.DrawUniform() * 440 + 110, x = again.DrawUniform() * 960;
        const float speed = again.DrawUniform() * 25 + 25, depth = again.DrawUniform() * 2 + 47;
        EXPECT_EQ(cloud.node->get_position(), (Vector3f{x, std::trunc(h), depth}));
        EXPECT_EQ(cloud.speed, speed);
    }
    // The copy shares the node pointer, so first.node still sees the scenery's updates.
    const DecorationsScenery::Cloud first = s.Clouds()[0];
    const float x0 = first.node->get_position().x;
    scenery_->Update(0.5f);
    EXPECT_NEAR(first.node->get_position().x, x0 - 0.5f * first.speed, 1e-3f);
    // Past the left edge by more than its width (256): back at the right.
    first.node->set_position({-257, 300, 48});
    // -257 is one unit beyond the cloud's 256 width. The cloud wraps to 1216 and then moves by
    // this update's 0.1 × speed.
    scenery_->Update(0.1f);
    EXPECT_NEAR(first.node->get_position().x, 960 + 256 - 0.1f * first.speed, 1e-3f);
}

// Each of the three wave strips is drawn 1024 wide and scrolls at its own speed of 30, 52 or 74.
// Its x wraps within [-1024, 0].
TEST_F(LevelSceneryTest, WavesScrollAtTheirOwnSpeedsWithoutASeam) {
    DecorationsScenery& s = Build(BackgroundType::Day, 200);
    ASSERT_TRUE(s.WaterView());
    const auto& waves = s.WaterView()->Waves();
    ASSERT_EQ(waves.size(), 3u);
    std::vector<float> start;
    for (Node* wave : waves) {
        EXPECT_EQ(tarbell::WaterScene::DrawnWidth(*wave), 1024.0f);
        start.push_back(wave->get_position().x);
    }
    const float speeds[] = {30, 52, 74};
    // 400 updates of 0.1 s make 40 s.
    for (int frame = 0; frame < 40 * 10; ++frame)
        scenery_->Update(0.1f);
    for (std::size_t i = 0; i < waves.size(); ++i) {
        SCOPED_TRACE(i);
        const float x = waves[i]->get_position().x;
        EXPECT_GE(x, -1024.0f);
        EXPECT_LE(x, 0.0f);
        // 40 s at its speed, taken modulo the strip's width.
        const float expected = std::fmod(start[i] - 40.0f * speeds[i], 1024.0f);
        // Compares modulo 1024 because the wrap may have happened any number of times. For
        // example, start 0 at speed 30 gives -1200, and fmod turns that into -176.
        EXPECT_NEAR(std::fmod(x - expected, 1024.0f), 0.0f, 0.05f);
    }
}

TEST_F(LevelSceneryTest, TheBackgroundCoversAWideDisplay) {
    struct Case {
        kesto::Vector2f display;
    } cases[] = {{{960, 640}}, {{1024, 768}}, {{1366, 768}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.x);
        root_.clear_children();
        FieldMetrics metrics;
        // A coefficient other than 1 checks that the background still covers the display.
        metrics.backgroundCoefficient = 1.07f;
        decorations_.waterLevel = std::make_shared<float>(-50.0f);
        decorations_.backgroundType = BackgroundType::Day;
        // Built directly, without a Water, so that the display size can be set.
        DecorationsScenery s(decorations_, nullptr,
                             {.metrics = metrics, .displaySize = c.display, .random = &random_});
        s.Attach(root_);
        const Sprite& bg = *s.Background();
        // half is the sprite's drawn half-width, and the square picture makes it the half-height
        // too. Centred at 683 on a 1366 display, the scale would need to be at least 683 / 32 ≈
        // 21.35.
        const float half = 0.5f * 64 * bg.get_scale().x; // the test's pictures are 64 x 64
        EXPECT_LE(bg.get_position().x - half, 0.0f);
        EXPECT_GE(bg.get_position().x + half, c.display.x);
        EXPECT_LE(bg.get_position().y - half, 0.0f);
        EXPECT_GE(bg.get_position().y + half, c.display.y);
    }
}

TEST_F(LevelSceneryTest, ABrokenWaterSceneNamesTheFileAndElement) {
    // A Wave element with no content in place of the shipped water scene.
    dir_.write("data/decorations/water.scene", "<Scene><Wave Name=\"Water1\"/></Scene>");
    try {
        Build(BackgroundType::Day, 100);
        ADD_FAILURE() << "attached";
    } catch (const kesto::GluckBadResource& e) {
        // The resource only has to contain the path, not equal it.
        EXPECT_NE(e.resource().find("data/decorations/water.scene"), std::string::npos)
            << e.resource();
    }
    EXPECT_NE(log_.text().find("Wave"), std::string::npos) << log_.text();
}

TEST_F(LevelSceneryTest, ABrokenDecorationDocumentNamesTheFileAndItem) {
    // The level document up to the opening of the SkyDecorations items, with a 960 × 640 boundary
    // rectangle. broken.xml adds an item with no Position, and cut.xml stops here, unclosed.
    const std::string head =
        R"(<Level><CustomProperties><Property Name="backgroundType">BackgroundNight</Property></CustomProperties>
           <Layers><Layer Name="Boundaries"><Items><Item Name="BoundariesRectangle">
           <Position><X>0</X><Y>0</Y></Position><Width>960</Width><Height>640</Height></Item></Items></Layer>
           <Layer Name="SkyDecorations"><Items>)";
    dir_.write("data/decorations/good.xml",
               head + R"(<Item Name="TheMoon"><Position><X>800</X><Y>100</Y></Position>
           <asset_name>decorations/sky/Moon</asset_name></Item></Items></Layer></Layers></Level>)");
    dir_.write("data/decorations/broken.xml",
               head + R"(<Item Name="LostMoon"><asset_name>decorations/sky/Moon</asset_name>
           </Item></Items></Layer></Layers></Level>)");
    dir_.write("data/decorations/cut.xml", head);

    auto good = tarbell::LoadDecorationsScenery("data/decorations/good.xml", {.random = &random_});
    good->Attach(root_);
    ASSERT_EQ(good->Items().size(), 1u);
    // The Y of 540 matches 640 − 100, the boundary height minus the document's Y. The moon sits at
    // the same 49.5 depth as the sun in the stacking test.
    EXPECT_EQ(good->Items()[0].node->get_position(), (Vector3f{800, 540, 49.5f}));
    EXPECT_EQ(good->BackgroundPicture(), "data/decorations/main_bg_night");

    struct Case {
        const char* file;
        // An empty string is found in any text, so those cases check only the resource name.
        const char* logged; // the element at fault, in the log or the message
    } cases[] = {{"data/decorations/broken.xml", "LostMoon"},
                 {"data/decorations/cut.xml", ""},
                 {"data/decorations/absent.xml", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log_.clear();
        try {
            // absent.xml is never written, so it tests a missing file.
            tarbell::LoadDecorationsScenery(c.file, {.random = &random_});
            ADD_FAILURE() << "loaded";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.resource(), c.file);
            const std::string said = log_.text() + e.what();
            EXPECT_NE(said.find(c.logged), std::string::npos) << said;
        }
    }
}

} // namespace
} // namespace tarbell::scenery_test
