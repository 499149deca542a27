// Bubbles, ice cubes, bottles, lightning, obstacles and fish.

#include "gameplay/balance.h"
#include "level/shape_kinds.h"
#include "level_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarbell::level_test {
namespace {

constexpr const char* kBubble = "shapes/field/c/SoapBubblePowerup/2";
constexpr const char* kDoubleBubble = "shapes/field/c/DoubleSoapBubblePowerup/2";
constexpr const char* kIce = "shapes/field/c/IceCubePowerup/0";
constexpr const char* kDoubleIce = "shapes/field/c/DoubleIceCubePowerup/0";
// Test comment: the plain-bonus bottle asset. A different path from the scoring test's TestBottle
// fallback.
constexpr const char* kBottle = "shapes/field/bonus/LifePowerup/0";
constexpr const char* kStone = "shapes/field/obstacle/Stone/3/land";
constexpr const char* kGrayStone = "shapes/field/obstacle/Stone/12/land";
constexpr const char* kIndestructible = "shapes/field/obstacle/Wall/0/indestructible";
constexpr const char* kRock = "shapes/field/obstacle/Rock/0/rock";

std::string Lightning(int colour) {
    return "shapes/field/c/LightningPowerup/" + std::to_string(colour);
}

class FishAndLightningTest : public LevelTest {
protected:
    // Unlike Alive, this also returns dead shapes that are still listed.
    std::vector<Shape*> OfKind(int kind) const {
        std::vector<Shape*> found;
        for (const auto& shape : level_->Shapes())
            if (shape->Kind() == kind)
                found.push_back(shape.get());
        return found;
    }
    // False both when the shape has left the level and when it is dead but still listed.
    bool Alive(std::string_view name) const {
        Shape* s = Named(name);
        return s && !s->IsDead();
    }
    // Files a click made elsewhere, as the end of a click does.
    void FinishClickAt(kesto::Vector2f at) {
        // Files the current click as if it had ended at `at`. The lightning and fish tests use
        // this to trigger the end-of-click checks without a real click.
        level().Clicks().current.clickX = at.x;
        level().Clicks().current.clickY = at.y;
        level().FileClick();
    }
    Fish& AddFish(const FishPath& path) {
        auto& fishes = level().Specials().fishes;
        // The fish is owned by the specials list through a unique_ptr, so the returned reference
        // stays valid as more fish are added.
        fishes.push_back(std::make_unique<Fish>(level().Context(), path));
        return *fishes.back();
    }
};

// ---- every kind's body and rules
// ------------------------------------------------------------------

TEST_F(FishAndLightningTest, EachKindHasItsBodyColourAndRules) {
    struct Case {
        const char* asset;
        int kind;
        bool coloured;
        const char* colourName;
        float inset;
        physics::BodyType body;
        float gravityScale;
    };
    // Kinds 0 (coloured), 2 (stone), 3 (indestructible), 4 (rock), 5 (lightning) and 6 (bottle). A
    // negative gravity scale makes bubbles rise, and the double bubble rises twice as hard.
    const Case cases[] = {
        {kBubble, 0, true, "Blue", 10, physics::BodyType::Dynamic, -1},
        {kDoubleBubble, 0, true, "Blue", 10, physics::BodyType::Dynamic, -2},
        {kIce, 0, true, "Red", 10, physics::BodyType::Static, 1},
        {kDoubleIce, 0, true, "Red", 10, physics::BodyType::Static, 1},
        {kBottle, 6, true, "Yellow", 18, physics::BodyType::Dynamic, 1},
        {"shapes/field/c/LightningPowerup/3", 5, true, "Purple", 10, physics::BodyType::Dynamic, 1},
        {kStone, 2, false, "Green", 13, physics::BodyType::Static, 1},
        {kGrayStone, 2, false, "Gray", 13, physics::BodyType::Static, 1},
        {kIndestructible, 3, false, "Gray", 3, physics::BodyType::Dynamic, 1},
        {kRock, 4, false, "Gray", -5, physics::BodyType::Dynamic, 1},
    };
    std::string items;
    // Lays the shapes out 80 apart along y = 300, named S0, S1 and so on, so each case can find
    // its own shape.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        items += ShapeItem("S" + std::to_string(i), cases[i].asset, 100.0f + 80.0f * i, 300);
    Load(LevelXml(Properties({}), Layer("Shapes", items)));
    ASSERT_EQ(level().Shapes().size(), std::size(cases)) << "a kind was dropped";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.asset);
        Shape* s = Named("S" + std::to_string(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Kind(), c.kind);
        EXPECT_EQ(s->IsKind(0), c.coloured);
        EXPECT_EQ(s->ColourName(), c.colourName);
        EXPECT_FLOAT_EQ(s->LinkInset(), c.inset);
        ASSERT_TRUE(s->has_body());
        EXPECT_EQ(s->get_body_type(), c.body);
        EXPECT_FLOAT_EQ(s->get_gravity_scale(), c.gravityScale);
        if (c.body == physics::BodyType::Dynamic) {
            // Each dynamic body has a mass of 0.1 and no inertia.
            EXPECT_NEAR(s->get_mass(), 0.1f, 1e-6f);
            EXPECT_FLOAT_EQ(s->get_inertia(), 0.0f);
        }
        ColouredShape* coloured = s->AsColoured();
        EXPECT_EQ(coloured != nullptr, c.coloured);
        if (coloured) {
            // Checks the bubble and ice flags against the asset name. Only the bottle carries
            // mana.
            EXPECT_EQ(coloured->IsBubble(), std::strstr(c.asset, "Bubble") != nullptr);
            EXPECT_EQ(coloured->IsIce(), std::strstr(c.asset, "Ice") != nullptr);
            EXPECT_FLOAT_EQ(coloured->ManaValue(), c.kind == 6 ? 15.0f : 0.0f);
        }
    }
}

// ---- soap bubbles -------------------------------------------------------------------------------

TEST_F(FishAndLightningTest, BubblesRiseDoubleOnesTwiceAsFast) {
    Load(LevelXml(Properties({{"gravity", "10"}}),
                  Layer("Shapes", ShapeItem("Plain", Colour(0), 150, 300) +
                                      ShapeItem("One", kBubble, 450, 200) +
                                      ShapeItem("Two", kDoubleBubble, 750, 200))));
    EXPECT_EQ(static_cast<SoapBubble*>(Named("One"))->BubbleSprites(), 1u);
    EXPECT_EQ(static_cast<SoapBubble*>(Named("Two"))->BubbleSprites(), 2u);
    Simulate(0.5f);
    // Y grows upward, so the plain shape's fall is 300 - Y and a bubble's rise is Y - 200.
    float fell = 300 - Named("Plain")->Y();
    float one = Named("One")->Y() - 200;
    float two = Named("Two")->Y() - 200;
    EXPECT_GT(fell, 10.0f);
    // The single bubble rises as far as the plain shape falls, within 5%. The double rises twice
    // that, within 10%.
    EXPECT_NEAR(one, fell, fell * 0.05f);
    EXPECT_NEAR(two, 2 * fell, fell * 0.1f);
}

TEST_F(FishAndLightningTest, ABubbleThatLeavesTheTopDiesAfterTheGraceTime) {
    Load(LevelXml(Properties({{"gravity", "10"}}),
                  Layer("Shapes", ShapeItem("B", kDoubleBubble, 480, 300))));
    // After 3 s the double bubble is above 640 but still present. Within 1.3 s more it is gone.
    Simulate(3.0f);
    ASSERT_NE(Named("B"), nullptr);
    EXPECT_GT(Named("B")->Y(), 640.0f);
    Simulate(1.3f);
    EXPECT_EQ(Named("B"), nullptr);
}

TEST_F(FishAndLightningTest, ARemovedBubblePops) {
    // The blue bubble and the blue shape C are 70 apart, so they form a group.
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("B", kBubble, 300, 300) +
                                                      ShapeItem("C", Colour(2), 370, 300))));
    Step();
    EXPECT_EQ(ClickAt(300, 300).result, ClickResult::Removed);
    // Removing a group with a bubble plays the pop cue instead of the usual group cue.
    EXPECT_TRUE(services.log.Has("cue data/sounds/bubble_pop"));
    EXPECT_FALSE(services.log.Has("cue data/sounds/group_removed"));
}

// ---- ice cubes ----------------------------------------------------------------------------------

TEST_F(FishAndLightningTest, IceCubesNeverLinkWithEachOtherButWithOthers) {
    // I2 is 70 to the right of I1, and N is 70 above it.
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("I1", kIce, 300, 300) +
                                                      ShapeItem("I2", kDoubleIce, 370, 300) +
                                                      ShapeItem("N", Colour(0), 300, 370))));
    Step();
    const LinkGraph& links = level().Links();
    EXPECT_FALSE(links.AreLinked(*Named("I1"), *Named("I2")));
    EXPECT_TRUE(links.AreLinked(*Named("I1"), *Named("N")));
}

TEST_F(FishAndLightningTest, ADoubleIceCubeLosesOneLayerPerRemoval) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(0), 230, 300) +
                                                      ShapeItem("I", kDoubleIce, 300, 300) +
                                                      ShapeItem("B", Colour(0), 370, 300) +
                                                      ShapeItem("Single", kIce, 600, 300) +
                                                      ShapeItem("C", Colour(0), 670, 300))));
    Step();
    auto* ice = static_cast<IceCube*>(Named("I"));
    EXPECT_FALSE(ice->CountsForMonster());
    EXPECT_EQ(ice->LayerSprites(), 2u);

    // Removes A and B but only strips one layer off the double cube.
    EXPECT_EQ(ClickAt(230, 300).result, ClickResult::Removed);
    EXPECT_FALSE(ice->IsDead());
    EXPECT_FALSE(Alive("A"));
    EXPECT_FALSE(Alive("B"));
    EXPECT_EQ(ice->LayersLeft(), 1);
    EXPECT_EQ(ice->LayerSprites(), 1u);
    // A and B are gone and the other shapes are 230 or more away, so the cube has no neighbours
    // left.
    EXPECT_TRUE(level().Links().Neighbours(*ice).empty());
    // The cube counts toward a monster only once its outer layer is gone.
    EXPECT_TRUE(ice->CountsForMonster());
    ASSERT_EQ(level().Clicks().history.size(), 1u);
    // Adds up the removed snapshots flagged as ice. The cube's lost layer is recorded exactly
    // once.
    int iceSnapshots = 0;
    for (const ShapeSnapshot& s : level().Clicks().history.front().removed)
        iceSnapshots += s.wasIce;
    EXPECT_EQ(iceSnapshots, 1);
    EXPECT_TRUE(services.log.Has("cue data/sounds/ice_meltdown"));

    // With one layer left, Kill now takes the cube.
    ice->Kill();
    EXPECT_TRUE(ice->IsDead());
    // A single cube goes with its first removal.
    EXPECT_EQ(ClickAt(600, 300).result, ClickResult::Removed);
    EXPECT_FALSE(Alive("Single"));
}

TEST_F(FishAndLightningTest, AWonLevelMeltsEveryLayerAtOnce) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("I", kDoubleIce, 300, 300))));
    // Melts every layer at once, so a single Kill then kills the double cube.
    Named("I")->OnLevelWon();
    Named("I")->Kill();
    EXPECT_TRUE(Named("I")->IsDead());
}

TEST_F(FishAndLightningTest, IceHangsInPlaceAndIsNeverOutside) {
    // The water rectangle covers the ice cube. A static body neither falls nor floats, and ice
    // never counts as outside.
    Load(LevelXml(Properties({{"gravity", "10"}}),
                  Layer("Shapes", ShapeItem("I", kIce, 480, 100)) +
                      Layer("Water", RectItem("WaterRectangle", {0, 0, 960, 300}))));
    Simulate(5.0f);
    ASSERT_NE(Named("I"), nullptr);
    EXPECT_FALSE(Named("I")->IsOutside());
    EXPECT_FLOAT_EQ(Named("I")->Y(), 100.0f);
}

// ---- bottles ------------------------------------------------------------------------------------

TEST_F(FishAndLightningTest, ABottleGivesManaAndCountsAsAPowerUp) {
    Load(LevelXml(Properties({{"levelEnergy", "50"}}),
                  Layer("Shapes", ShapeItem("Bottle", kBottle, 300, 300) +
                                      ShapeItem("Y", Colour(1), 370, 300))));
    Step();
    // The yellow bottle is 70 from Y, so they form a group of 2.
    EXPECT_EQ(ClickAt(370, 300).groupSize, 2);
    EXPECT_FALSE(Alive("Bottle"));
    // 15 from the bottle, then the tap's price.
    EXPECT_FLOAT_EQ(level().Mana().Get(), 50.0f + 15.0f - Balance::Instance().manaPerMonsterTap);
    ASSERT_EQ(level().Clicks().history.size(), 1u);
    EXPECT_EQ(level().Clicks().history.front().powerUps, 1);
    // The mana flies to the hud from the bottle's position.
    EXPECT_TRUE(services.log.Has("hud bottle from 300 300"));
    EXPECT_TRUE(services.log.Has("cue data/sounds/power_up"));
}

TEST_F(FishAndLightningTest, WithoutManaABottleShowsNoFlightButStillCounts) {
    // An energy of 0 turns the mana rule off. The bottle is still removed and counted as a
    // power-up, but no flight is shown.
    Load(LevelXml(Properties({{"levelEnergy", "0"}}),
                  Layer("Shapes", ShapeItem("Bottle", kBottle, 300, 300) +
                                      ShapeItem("Y", Colour(1), 370, 300))));
    Step();
    ClickAt(370, 300);
    EXPECT_FALSE(services.log.Has("hud bottle"));
    EXPECT_EQ(level().Clicks().history.front().powerUps, 1);
    EXPECT_TRUE(services.log.Has("cue data/sounds/power_up"));
}

// ---- obstacles ----------------------------------------------------------------------------------

TEST_F(FishAndLightningTest, StonesAndIndestructibleShapesStayGrayRocksGo) {
    walls = false; // out of the field, and nothing to push them back
    Load(
        LevelXml(Properties({}), Layer("Shapes", ShapeItem("Stone", kStone, -200, 300) +
                                                     ShapeItem("Wall", kIndestructible, 1200, 300) +
                                                     ShapeItem("Rock", kRock, 480, -200))));
    // Kill has no effect on stones or indestructible shapes.
    Named("Stone")->Kill();
    Named("Wall")->Kill();
    EXPECT_FALSE(Named("Stone")->IsDead());
    EXPECT_FALSE(Named("Wall")->IsDead());
    // 4.3 s is long enough for the rock to leave the field and be removed. The stone and the wall
    // stay, even though they sit outside the field.
    Simulate(3.0f + 1.3f);
    EXPECT_TRUE(Alive("Stone"));
    EXPECT_TRUE(Alive("Wall"));
    EXPECT_EQ(Named("Rock"), nullptr);
}

TEST_F(FishAndLightningTest, StonesNeverLinkWithStonesAndNoObstacleJoinsAGroup) {
    // S1 and S2 are 70 apart. R is above S1, and Rock sits between R and R2.
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("S1", kStone, 300, 300) +
                                                      ShapeItem("S2", kGrayStone, 370, 300) +
                                                      ShapeItem("R", Colour(0), 300, 370) +
                                                      ShapeItem("Rock", kRock, 370, 370) +
                                                      ShapeItem("R2", Colour(0), 440, 370))));
    Step();
    const LinkGraph& links = level().Links();
    EXPECT_FALSE(links.AreLinked(*Named("S1"), *Named("S2")));
    EXPECT_TRUE(links.AreLinked(*Named("S1"), *Named("R")));
    EXPECT_TRUE(links.AreLinked(*Named("Rock"), *Named("R")));
    // The rock links both reds, but a group never passes through it.
    EXPECT_EQ(FindGroup(links, *Named("R")).size(), 1u);
    // Obstacles are not coloured, so clicking the rock or the stone does nothing.
    EXPECT_EQ(ClickAt(370, 370).result, ClickResult::NotColoured);
    EXPECT_EQ(ClickAt(300, 300).result, ClickResult::NotColoured);
}

// ---- lightning ----------------------------------------------------------------------------------

TEST_F(FishAndLightningTest, TheScoreTurnsTheNearestClickableShapeIntoLightning) {
    // The reds and blues are pairs. Lone, a single yellow, sits right at the click point.
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("R1", Colour(0), 200, 300) +
                                                      ShapeItem("R2", Colour(0), 270, 300) +
                                                      ShapeItem("B1", Colour(2), 600, 300) +
                                                      ShapeItem("B2", Colour(2), 670, 300) +
                                                      ShapeItem("Lone", Colour(1), 650, 380))));
    Step();
    // A score of exactly 2500 does not make lightning; the score must pass it.
    level().Score().Set(2500);
    FinishClickAt({650, 380});
    EXPECT_TRUE(OfKind(5).empty()) << "the score must pass 2500";
    EXPECT_EQ(level().NextLightningScore(), 2500);

    level().Score().Set(2501);
    Shape* old = Named("B2");
    // The blues are the only group near the click. B2 at (670, 300) is nearer than B1, so B2 is
    // replaced, and the threshold moves up by 2500.
    FinishClickAt({650, 380}); // "Lone" is nearer, but alone
    EXPECT_EQ(level().NextLightningScore(), 5000);
    ASSERT_EQ(OfKind(5).size(), 1u);
    Shape* made = OfKind(5)[0];
    EXPECT_TRUE(old->IsDead());
    EXPECT_EQ(made->Colour(), 2);
    EXPECT_FLOAT_EQ(made->X(), old->X());
    EXPECT_FLOAT_EQ(made->Y(), old->Y());
    // The lightning links to B1 and to Lone.
    EXPECT_TRUE(level().Links().AreLinked(*made, *Named("B1")));
    EXPECT_TRUE(level().Links().AreLinked(*made, *Named("Lone")));
    // The lightning's group is itself and B1. Lone is linked but not counted as part of the group.
    EXPECT_EQ(made->GroupSize(), 2);
    EXPECT_TRUE(services.log.Has("host hint bomb"));
    EXPECT_TRUE(services.log.Has("hud label bonus_lightning"));
    EXPECT_EQ(level().Clicks().history.front().removed.size(), 0u) << "a conversion scores nothing";
}

TEST_F(FishAndLightningTest, ADoubleIceCubeIsNeverReplacedByLightning) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("I", kDoubleIce, 300, 300) +
                                                      ShapeItem("R", Colour(0), 370, 300) +
                                                      ShapeItem("R2", Colour(0), 440, 300))));
    Step();
    // The double cube groups with both reds, making a group of 3.
    ASSERT_EQ(Named("I")->GroupSize(), 3);
    level().Score().Set(2600);
    // The click is on the cube, but a double cube is skipped, so R at 370, the next nearest,
    // becomes lightning.
    FinishClickAt({300, 300});
    ASSERT_EQ(OfKind(5).size(), 1u);
    EXPECT_TRUE(Alive("I"));
    EXPECT_FALSE(Alive("R"));
    EXPECT_FLOAT_EQ(OfKind(5)[0]->X(), 370.0f);
}

TEST_F(FishAndLightningTest, NoLightningFromTheScoreWhenDisabledOrAtNight) {
    // Either property stops the score from making lightning, even at 9000.
    for (auto property :
         {std::pair{"disableLightning", "1"}, std::pair{"backgroundType", "BackgroundNight"}}) {
        SCOPED_TRACE(property.first);
        level_.reset();
        Load(LevelXml(Properties({property}),
                      Layer("Shapes", ShapeItem("R1", Colour(0), 200, 300) +
                                          ShapeItem("R2", Colour(0), 270, 300))));
        Step();
        level().Score().Set(9000);
        FinishClickAt({200, 300});
        EXPECT_TRUE(OfKind(5).empty());
    }
}

TEST_F(FishAndLightningTest, LightningStrikesItsGroupTheLinkedGroupsAndRocksButNoStone) {
    // L, A, B and B2 run 70 apart along y = 300. The rock sits above A, the stone below it, and
    // Far is out of reach.
    Load(LevelXml(
        Properties({}),
        Layer("Shapes",
              ShapeItem("L", Lightning(0), 300, 300) + ShapeItem("A", Colour(0), 370, 300) +
                  ShapeItem("B", Colour(2), 440, 300) + ShapeItem("B2", Colour(2), 510, 300) +
                  ShapeItem("Rock", kRock, 370, 230) + ShapeItem("Stone", kStone, 370, 370) +
                  ShapeItem("Far", Colour(0), 800, 300))));
    Step();
    ASSERT_TRUE(level().Links().AreLinked(*Named("A"), *Named("Stone")));
    // A belongs to L's group. Clicking it starts the wave and turns input off until the wave ends.
    EXPECT_EQ(ClickAt(370, 300).result, ClickResult::Lightning);
    EXPECT_FALSE(level().IsInputEnabled());
    EXPECT_TRUE(services.log.Has("cue data/sounds/lightning_strike"));
    LightningWave* wave = level().Specials().wave.get();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->TargetCount(), 5u); // L, A, B, B2 and the rock
    EXPECT_TRUE(static_cast<LightningShape*>(Named("L"))->IsUsed());

    // The first bolts start after 0.5 s and strike 0.7 s later.
    Simulate(1.15f);
    for (const char* name : {"L", "A", "B", "B2", "Rock"})
        EXPECT_TRUE(Alive(name)) << name;
    // The click is filed only when the wave finishes.
    EXPECT_EQ(level().Clicks().FinishedClicks(), 0);
    Simulate(0.3f);
    for (const char* name : {"L", "A", "B", "B2", "Rock"})
        EXPECT_FALSE(Alive(name)) << name;
    EXPECT_TRUE(Alive("Stone"));
    EXPECT_TRUE(Alive("Far"));
    EXPECT_EQ(level().Specials().wave, nullptr);
    EXPECT_TRUE(level().IsInputEnabled());
    ASSERT_EQ(level().Clicks().FinishedClicks(), 1);
    const ClickRecord& record = level().Clicks().history.front();
    EXPECT_EQ(record.lightnings, 1);
    EXPECT_EQ(record.removed.size(), 4u); // the rock is killed, not removed in a group
}

TEST_F(FishAndLightningTest, LightningChainsAndStrikesEachShapeOnce) {
    // L1 - A - L2 - B - C in a row: C is reached only through L2.
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("L1", Lightning(0), 200, 300) +
                                                      ShapeItem("A", Colour(0), 270, 300) +
                                                      ShapeItem("L2", Lightning(2), 340, 300) +
                                                      ShapeItem("B", Colour(2), 410, 300) +
                                                      ShapeItem("C", Colour(1), 480, 300))));
    Step();
    std::vector<Shape*> targets{Named("L1"), Named("A"), Named("L2"), Named("B"), Named("C")};
    // Each step goes from one shape to its targets not yet reached. In a chain, that gives four
    // single-target steps.
    std::vector<LightningStep> steps = PlanLightningSteps(level().Context(), *Named("L1"), targets);
    ASSERT_EQ(steps.size(), 4u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].from, targets[i]);
        EXPECT_EQ(steps[i].to, std::vector<Shape*>{targets[i + 1]});
    }

    // Clicking L1 starts a wave over all five shapes. L2 is used along the way, so the record
    // shows 2 lightnings and all five are removed.
    ClickAt(200, 300);
    ASSERT_NE(level().Specials().wave, nullptr);
    EXPECT_EQ(level().Specials().wave->TargetCount(), 5u);
    Simulate(2.0f);
    for (const char* name : {"L1", "A", "L2", "B", "C"})
        EXPECT_FALSE(Alive(name)) << name;
    const ClickRecord& record = level().Clicks().history.front();
    EXPECT_EQ(record.lightnings, 2);
    EXPECT_EQ(record.removed.size(), 5u);
}

TEST_F(FishAndLightningTest, TheWaveBranchesInOneStepFromEachShape) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("L", Lightning(0), 300, 300) +
                                                      ShapeItem("E", Colour(0), 370, 300) +
                                                      ShapeItem("W", Colour(0), 230, 300) +
                                                      ShapeItem("N", Colour(3), 300, 370) +
                                                      ShapeItem("NN", Colour(3), 300, 440))));
    Step();
    std::vector<Shape*> targets{Named("L"), Named("E"), Named("W"), Named("N"), Named("NN")};
    // E, W and N are all L's neighbours, so the first step hits all three at once. NN is reached
    // only from N.
    std::vector<LightningStep> steps = PlanLightningSteps(level().Context(), *Named("L"), targets);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].from, Named("L"));
    EXPECT_EQ(steps[0].to.size(), 3u);
    EXPECT_EQ(steps[1].from, Named("N"));
    EXPECT_EQ(steps[1].to, std::vector<Shape*>{Named("NN")});
}

TEST_F(FishAndLightningTest, ABoltWhoseTargetIsGoneStrikesNothingButTheWaveEnds) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("L", Lightning(0), 300, 300) +
                                                      ShapeItem("A", Colour(0), 370, 300) +
                                                      ShapeItem("Rock", kRock, 230, 300))));
    Step();
    ClickAt(300, 300);
    // The rock is killed and deleted while its bolt is in flight. The wave still finishes, the
    // click is filed and input comes back.
    Named("Rock")->Kill();
    Step(); // the rock is deleted
    Simulate(2.0f);
    EXPECT_EQ(level().Specials().wave, nullptr);
    EXPECT_EQ(level().Clicks().FinishedClicks(), 1);
    EXPECT_TRUE(level().IsInputEnabled());
}

// ---- fish ---------------------------------------------------------------------------------------

TEST_F(FishAndLightningTest, FishComeAtTheFirstClickThenEveryIntervalWithJitter) {
    for (bool water : {false, true}) {
        SCOPED_TRACE(water ? "water" : "arc");
        level_.reset();
        entry.type = water ? "water" : "day";
        random.Seed(water ? 77 : 5);
        // A probabilityFishSpawn of 8 is the base number of clicks between fish.
        Load(LevelXml(Properties({{"probabilityFishSpawn", "8"}}), ""));
        // At 0, the first filed click brings a fish.
        EXPECT_EQ(level().NextFishClick(), 0);

        // A copy of the generator replays the draws in order: height, direction, speed, then the
        // arc's phase and lift, then the jitter. The state check below shows no other draws
        // happen.
        GameplayRandom replay = random;
        FinishClickAt({0, 0});
        ASSERT_EQ(level().Specials().fishes.size(), 1u);
        const Fish& fish = *level().Specials().fishes[0];
        const float h = replay.DrawUniform();
        const int r = replay.Draw();
        const float s = replay.DrawUniform();
        const float direction = r % 2 ? -1.0f : 1.0f;
        // The height falls between 150 and 450.
        EXPECT_FLOAT_EQ(fish.Y(), h * 300 + 150);
        EXPECT_EQ(fish.IsArcMode(), !water);
        if (water) {
            // In water, the speed is 80 to 100, and the fish starts at -100 or 1060 depending on
            // direction.
            EXPECT_FLOAT_EQ(fish.Speed(), (s * 20 + 80) * direction);
            EXPECT_FLOAT_EQ(fish.X(), direction > 0 ? -100.0f : 1060.0f);
        } else {
            // In arc mode, the speed is 150 to 200, the phase -100 to 100, the lift -200 to 20,
            // and the fish starts at -200 or 1160.
            EXPECT_FLOAT_EQ(fish.Speed(), (s * 50 + 150) * direction);
            EXPECT_FLOAT_EQ(fish.Phase(), replay.DrawUniform() * 200 - 100);
            EXPECT_FLOAT_EQ(fish.Lift(), replay.DrawUniform() * 220 - 200);
            EXPECT_FLOAT_EQ(fish.X(), direction > 0 ? -200.0f : 1160.0f);
        }
        // The jitter of 0, 1 or 2, minus 1, puts the next fish 7 to 9 clicks away.
        const int next = 8 + replay.Draw() % 3 - 1;
        EXPECT_EQ(level().NextFishClick(), next);
        EXPECT_EQ(random.State(), replay.State());

        // The next fish comes with the click filed when `next` are filed.
        while (level().Clicks().FinishedClicks() < next) {
            FinishClickAt({0, 0});
            ASSERT_EQ(level().Specials().fishes.size(), 1u) << level().Clicks().FinishedClicks();
        }
        FinishClickAt({0, 0});
        EXPECT_EQ(level().Specials().fishes.size(), 2u);
        // The following interval is counted on from `next` and is again 7 to 9 clicks.
        EXPECT_GE(level().NextFishClick(), next + 7);
        EXPECT_LE(level().NextFishClick(), next + 9);
    }
}

TEST_F(FishAndLightningTest, FishSwimStraightOrLeapAndLeaveAtTheFarSide) {
    Load(LevelXml(Properties({}), ""));
    Fish& straight = AddFish({.x = 900, .y = 300, .speed = 100});
    Fish& arc =
        AddFish({.x = 300, .y = 0, .speed = -150, .arcMode = true, .phase = 20, .lift = -50});
    Step(0.5f);
    // The straight fish moves 100 * 0.5 = 50 to the right.
    EXPECT_FLOAT_EQ(straight.X(), 950.0f);
    EXPECT_FLOAT_EQ(straight.Y(), 300.0f);
    // u = 300 - 75 = 225 and h = 245. The arc's y is 2h - 0.002h² - 50 = 319.95, and its angle is
    // the atan of the slope 2 - 0.004h.
    const float u = 300 - 0.5f * 150, h = u + 20;
    EXPECT_FLOAT_EQ(arc.X(), u);
    EXPECT_FLOAT_EQ(arc.Y(), 2 * h - 0.002f * h * h - 50);
    EXPECT_FLOAT_EQ(arc.Angle(), std::atan(2 - 0.004f * h));
    ASSERT_NE(straight.Sprite(), nullptr);
    EXPECT_FLOAT_EQ(straight.Sprite()->get_scale().x, -1.0f) << "a fish going right is mirrored";
    EXPECT_FLOAT_EQ(straight.Sprite()->get_position().z, 20.0f);

    // Right: gone past 1060; left: gone past -100.
    Step(1.2f);
    Step(0.01f);
    EXPECT_EQ(level().Specials().fishes.size(), 1u);
    EXPECT_EQ(level().Specials().fishes[0].get(), &arc);
    Step(1.0f);
    Step(0.01f);
    EXPECT_TRUE(level().Specials().fishes.empty());
}

TEST_F(FishAndLightningTest, FishEatAllButIceStonesAndIndestructibleShapes) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("Red", Colour(0), 200, 273) +
                                                      ShapeItem("Stone", kStone, 350, 273) +
                                                      ShapeItem("Ice", kIce, 500, 273) +
                                                      ShapeItem("Wall", kIndestructible, 650, 273) +
                                                      ShapeItem("Rock", kRock, 800, 273))));
    // The mouth sits 33 ahead of the fish and 27 below its y, which is why the shapes were placed
    // at 273.
    Fish& fish = AddFish({.x = 0, .y = 300, .speed = 400});
    EXPECT_FLOAT_EQ(fish.Mouth().x, 33.0f);
    EXPECT_FLOAT_EQ(fish.Mouth().y, 273.0f);
    // At a speed of 400, the mouth passes Red at 200 within 0.5 s and passes the rock by 3 s.
    Simulate(0.5f);
    EXPECT_EQ(Named("Red"), nullptr);
    Simulate(2.5f);
    EXPECT_EQ(Named("Rock"), nullptr);
    EXPECT_TRUE(Alive("Stone"));
    EXPECT_TRUE(Alive("Ice"));
    EXPECT_TRUE(Alive("Wall"));
    // Red and Rock are the only two eaten.
    EXPECT_EQ(level().Specials().shapesEaten, 2);
    EXPECT_EQ(Named("Stone")->EvolveTarget(), nullptr) << "the fish has gone";
    EXPECT_TRUE(level().Specials().fishes.empty());
}

TEST_F(FishAndLightningTest, TappingAFishCostsManaAndRemovesIt) {
    Load(LevelXml(Properties({}), ""));
    AddFish({.x = 400, .y = 300, .speed = 100});
    // A tap 200 to the right misses and costs nothing.
    EXPECT_FALSE(level().TapFish(600, 300));
    EXPECT_FLOAT_EQ(level().Mana().Get(), 100.0f);
    // One unit inside the edges of a box of kWidth by kHeight, centred on the fish, still counts
    // as a hit.
    EXPECT_TRUE(level().TapFish(400 + Fish::kWidth / 2 - 1, 300 - Fish::kHeight / 2 + 1));
    EXPECT_TRUE(level().Specials().fishes.empty());
    EXPECT_FLOAT_EQ(level().Mana().Get(), 100.0f - Balance::Instance().manaPerFishTap);
    EXPECT_TRUE(services.log.Has("cue data/sounds/lightning_strike"));
    Simulate(1.0f); // the farewell plays out and takes the sprite along
    // After the farewell, no node named Fish is left under the scene root.
    EXPECT_EQ(root.find_node(kesto::Atom("Fish"), true), nullptr);
}

// ---- the whole: every kind, seeded
// ----------------------------------------------------------------

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    // Folds a value into the hash by xor, then a multiply that wraps modulo 2^64, so the order of
    // the values matters.
    return (hash ^ value) * 1099511628211ull;
}
std::uint64_t Bits(float v) {
    // Takes the float's raw bits, so a position counts as equal only if it is bit for bit the
    // same.
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST_F(FishAndLightningTest, PlayWithEveryKindIsReproducible) {
    const std::string shapes =
        ShapeItem("R1", Colour(0), 200, 200) + ShapeItem("R2", Colour(0), 270, 200) +
        ShapeItem("L", Lightning(0), 340, 200) + ShapeItem("B", kBubble, 600, 150) +
        ShapeItem("BB", kDoubleBubble, 670, 150) + ShapeItem("I", kIce, 480, 400) +
        ShapeItem("II", kDoubleIce, 550, 400) + ShapeItem("Bottle", kBottle, 400, 100) +
        ShapeItem("S", kStone, 100, 300) + ShapeItem("W", kIndestructible, 800, 300) +
        ShapeItem("Rock", kRock, 700, 300);
    const std::string cannons =
        Layer("Cannons", CannonItem("Cannon1", 1, {100, 500, 760, 100}) +
                             RectItem("DefaultDestination", {100, 0, 760, 300}));
    // Resets the level, the animations and the seed, so both runs start from the same state.
    auto run = [&]() {
        level_.reset();
        animations.Clear();
        random.Seed(4242);
        // A cannon fills the field up to 30 shapes, with bubbles and rocks among them. A fish
        // spawn value of 1 makes fish come about every click.
        Load(LevelXml(Properties({{"maxShapeCount", "30"},
                                  {"gravity", "10"},
                                  {"probabilitySoapBubblePowerup", "10"},
                                  {"probabilityRock", "10"},
                                  {"probabilityFishSpawn", "1"}}),
                      Layer("Shapes", shapes) + cannons));
        Simulate(3.0f);
        // Each round clicks the first live coloured shape that has a group of 2 or more. In round
        // 3 it also taps the first fish, if there is one.
        for (int round = 0; round < 5; ++round) {
            for (const auto& shape : level().Shapes())
                if (!shape->IsDead() && shape->IsKind(0) && shape->GroupSize() >= 2) {
                    ClickAt(shape->X(), shape->Y());
                    break;
                }
            if (round == 3 && !level().Specials().fishes.empty()) {
                const Fish& fish = *level().Specials().fishes.front();
                level().TapFish(fish.X(), fish.Y());
            }
            Simulate(2.0f);
        }
        // The hash covers every shape's kind and position, the fish, the score, the mana and the
        // generator's state. Any divergence between the runs changes it.
        std::uint64_t hash = 14695981039346656037ull;
        for (const auto& shape : level().Shapes()) {
            hash = Mix(hash, static_cast<std::uint64_t>(shape->Kind()));
            hash = Mix(hash, Bits(shape->X()));
            hash = Mix(hash, Bits(shape->Y()));
        }
        for (const auto& fish : level().Specials().fishes) {
            hash = Mix(hash, Bits(fish->X()));
            hash = Mix(hash, Bits(fish->Y()));
        }
        hash = Mix(hash, static_cast<std::uint64_t>(level().Score().Get()));
        hash = Mix(hash, Bits(level().Mana().Get()));
        hash = Mix(hash, random.State());
        return hash;
    };
    const std::uint64_t first = run();
    // Confirms the run really clicked, so the two equal hashes mean more than two idle runs.
    EXPECT_GT(level().Clicks().FinishedClicks(), 0);
    EXPECT_EQ(run(), first);
}

} // namespace
} // namespace tarbell::level_test
