// A shape's life: young, outside, dying; shakes; the water that drowns it.

#include "level_fixture.h"

#include "level/headless/play_session.h"
#include "level/water.h"

namespace tarbell::level_test {
namespace {

// Builds a Water layer whose rectangle covers x 0..960 and y 0..y. With a height of 300, a shape
// at y 100 is under water and one placed at y 400 is above the surface, so water fills the low end
// of y.
std::string WaterAt(float y) {
    return Layer("Water", RectItem("WaterRectangle", {0, 0, 960, y}));
}

// The timeline is checked from both sides. At 2.9 s the shape is still young and not outside. At
// 3.1 s it is outside, warning and shaking. At 4.1 s it is still alive.
TEST_F(LevelTest, AShapeUnderWaterDiesAfterTheGraceTimeButNotWhileYoung) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("S", Colour(0), 480, 100)) + WaterAt(300)));
    Shape* s = Named("S");
    // 2.9 s stays inside the young period; the 0.2 s that follows crosses its end.
    Simulate(2.9f);
    EXPECT_TRUE(s->IsYoung());
    EXPECT_FALSE(s->IsOutside());
    Simulate(0.2f);
    EXPECT_FALSE(s->IsYoung());
    EXPECT_TRUE(s->IsOutside());
    EXPECT_TRUE(s->IsWarning());
    EXPECT_TRUE(s->IsShaking());
    Simulate(1.0f);
    EXPECT_FALSE(s->IsDead());
    // It dies inside the world step of a frame within the next 0.2 s and
    // is removed by the same frame.
    int frames = 0;
    // The 12-frame cap makes a shape that never dies fail the test instead of looping forever.
    while (Named("S") && frames < 12) {
        Step();
        ++frames;
    }
    EXPECT_EQ(Named("S"), nullptr);
    // More than one frame shows that the shape did not die on the very first step after the extra
    // second.
    EXPECT_GT(frames, 1);
}

TEST_F(LevelTest, ComingBackInsideRestartsTheGraceTime) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("S", Colour(0), 480, 100)) + WaterAt(300)));
    Shape* s = Named("S");
    // 3 s of youth plus 1 s under water leaves roughly a second on the outside timer.
    Simulate(3.0f + 1.0f);
    EXPECT_GT(s->OutsideTime(), 0.9f);
    s->Place({480, 400}); // floats up above the surface
    // A single step above the surface is enough to zero the timer and clear the warning and the
    // shake.
    Step();
    EXPECT_FLOAT_EQ(s->OutsideTime(), 0.0f);
    EXPECT_FALSE(s->IsWarning());
    EXPECT_FALSE(s->IsShaking());
    s->Place({480, 100});
    // 1.1 s under water from a zeroed timer is the same span the first test survives. Had the
    // earlier second still counted, the shape would be past its grace time.
    Simulate(1.1f);
    EXPECT_FALSE(s->IsDead());
}

TEST_F(LevelTest, TheTopBandBelongsToTheHudOnlyInLevelsWithMana) {
    for (const char* energy : {"100", "0"}) {
        SCOPED_TRACE(energy);
        // Drops the level built in the previous pass before loading the next energy setting.
        level_.reset();
        Load(LevelXml(Properties({{"levelEnergy", energy}}),
                      Layer("Shapes", ShapeItem("S", Colour(0), 480, 600))));
        // 3.1 s lets the young period pass, since the first test shows a young shape is never
        // outside.
        Simulate(3.1f);
        // At y 600 the shape is outside only when levelEnergy is not "0".
        EXPECT_EQ(Named("S")->IsOutside(), std::string(energy) != "0");
    }
}

// With an offset of 40 and a screen 1040 wide, the left side lies between x -50 and -30, and the
// right side between 990 and 1010.
TEST_F(LevelTest, SidesFollowTheFieldOffset) {
    metrics.offsetX = 40;
    metrics.screenWidth = 1040; // 80 wider than the field
    services.host.renderSize = {1040, 640};
    // Without walls, shapes past a side stay there, so only the side bounds decide IsOutside.
    walls = false; // nothing may push the shapes back in
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("L", Colour(0), -30, 300) +
                                                      ShapeItem("R", Colour(1), 990, 300) +
                                                      ShapeItem("OutR", Colour(3), 1010, 300) +
                                                      ShapeItem("Out", Colour(2), -50, 300))));
    Simulate(3.1f);
    EXPECT_FALSE(Named("L")->IsOutside());
    EXPECT_FALSE(Named("R")->IsOutside());
    EXPECT_TRUE(Named("Out")->IsOutside());
    EXPECT_TRUE(Named("OutR")->IsOutside());
}

TEST_F(LevelTest, KillingADeadShapeDoesNothing) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(0), 200, 100) +
                                                      ShapeItem("B", Colour(0), 270, 100))));
    Step();
    Shape* a = Named("A");
    a->Kill();
    EXPECT_TRUE(a->IsDead());
    // Kill drops A's links at once, before the next Step takes the shape away.
    EXPECT_EQ(level().Links().LinkCount(), 0u);
    a->Kill();
    EXPECT_TRUE(a->IsDead());
    Step();
    // The second Kill had no further effect: after one step only B remains.
    EXPECT_EQ(level().Shapes().size(), 1u);
}

TEST_F(LevelTest, ShakesJitterAroundTheShapeAndEnd) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(0), 200, 100))));
    Step();
    Shape* a = Named("A");
    a->Shake(ShakeKind::InvalidClick);
    EXPECT_TRUE(a->IsShaking());
    // A Hint arriving during the InvalidClick shake does not start a new one.
    a->Shake(ShakeKind::Hint); // ignored while shaking
    float furthest = 0;
    // Over 30 frames the largest offset of the sprite from (200, 100) must be non-zero and no more
    // than 4.
    for (int i = 0; i < 30; ++i) {
        Step();
        kesto::Vector2f p = a->SpritePosition();
        furthest = std::max({furthest, std::fabs(p.x - 200), std::fabs(p.y - 100)});
    }
    EXPECT_GT(furthest, 0.0f);
    EXPECT_LE(furthest, 3.0f + 1.0f); // amplitude 3, whole pixels
    // After 0.6 s more the shake has ended.
    Simulate(0.6f);
    EXPECT_FALSE(a->IsShaking());
}

// Rising water belongs to the level that runs: the loader's description,
// and a second level made from it, start from the file's height.
TEST_F(LevelTest, TwoLevelsFromOneLoaderEachStartWithTheFilesWater) {
    LevelLoader loader(LevelXml(Properties({{"waterLevelRaise", "60"}, {"waterUpTransitionTime", "10"}}),
                                WaterAt(200)),
                       kLevelName, metrics);
    // Each call builds a fresh Level from the same loader, so both levels start from one shared
    // description.
    auto make = [&] {
        LevelSetup setup;
        setup.metrics = metrics;
        setup.services = services.Services(PictureMode::Optional);
        setup.services.random = &random;
        setup.services.animations = &animations;
        setup.world = Walls();
        return CreateLevel(loader, setup);
    };
    kesto::lib3d::node::RootNode firstRoot, secondRoot;
    std::unique_ptr<Level> first = make();
    first->Attach(firstRoot);
    // The base height is read from the loader's description before any level has updated.
    const float base = *loader.Description().parameters.waterLevel;
    EXPECT_GT(base, 0.0f);
    // 300 frames of 1/60 s make 5 s, half of the 10 s transition: 60 × 5 / 10 = 30 above base.
    for (int frame = 0; frame < 300; ++frame)
        first->Update(1.0f / 60.0f);
    EXPECT_NEAR(first->GetWater().Level(), base + 30.0f, 0.01f); // 60 over 10 s, for 5 s
    // The running level's rise leaves the loader's description at the file's height.
    EXPECT_FLOAT_EQ(*loader.Description().parameters.waterLevel, base);
    EXPECT_FLOAT_EQ(*loader.Description().decorations->waterLevel, base);

    std::unique_ptr<Level> second = make();
    second->Attach(secondRoot);
    EXPECT_FLOAT_EQ(second->GetWater().Level(), base);
    EXPECT_FLOAT_EQ(second->GetWater().Base(), base);
    second.reset();
    first.reset();
}

TEST(Water, RisesOrCyclesFromItsBase) {
    auto level = std::make_shared<float>(100.0f);
    Water cycle(level, 1.0f);
    // The expected values rise and fall at 25 per second: half a second into the rise gives 100 +
    // 12.5 = 112.5.
    cycle.Configure(50, /*up*/ 3, /*down*/ 4, /*transition*/ 0, true);
    struct Step {
        float dt, expected;
    };
    // Down 4 s, 2 s up, 3 s high, 2 s down, then round again.
    for (Step s : {Step{1, 100}, Step{3.5f, 112.5f}, Step{1.5f, 150}, Step{3, 150}, Step{1, 125},
                   Step{1.5f, 125}, Step{0.5f, 100}}) {
        cycle.Update(s.dt);
        EXPECT_FLOAT_EQ(*level, s.expected);
    }

    auto rising = std::make_shared<float>(100.0f);
    Water up(rising, 1.0f);
    up.Configure(60, 0, 0, 10, true);
    // Rising 60 over 10 s, 5 s adds 30, giving 130.
    up.Update(5);
    EXPECT_FLOAT_EQ(*rising, 130.0f);
    // 100 s more would climb far past the cap, so the level stops at 230 with scale 1.0.
    up.Update(100);
    EXPECT_FLOAT_EQ(*rising, 230.0f); // never above 230 x scale

    auto still = std::make_shared<float>(100.0f);
    Water hidden(still, 1.0f);
    // With the last argument false, Update leaves the shared level at 100 however much time
    // passes.
    hidden.Configure(60, 0, 0, 10, false); // underwater: no surface to move
    hidden.Update(5);
    EXPECT_FLOAT_EQ(*still, 100.0f);
}

} // namespace
} // namespace tarbell::level_test
