// The running level: what CreateLevel and Attach make of a file, cannons,
// the idle watch, the click and its end.

#include "level_fixture.h"

#include "level/field_pointer.h"
#include "level/shape_factory.h"

#include "kesto/gluck.h"
#include "physics/world.h"
#include "test_support.h"

#include <cmath>

namespace tarbell::level_test {
namespace {

// Two colour-0 shapes 70 apart on the same row form a clickable group of two.
const std::string kPair = ShapeItem("R1", Colour(0), 200, 100) + ShapeItem("R2", Colour(0), 270, 100);

TEST_F(LevelTest, CreateLevelPlacesShapesInFileOrderAndDropsWhatItCannotMake) {
    // Logging is captured during the load, which reports the item it could not make.
    tarbell::test::LogCapture log;
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(2), 100, 50) +
                                                     ShapeItem("Junk", "shapes/field", 300, 50) +
                                                     ShapeItem("Rock", "a/b/c/d/0/rock", 400, 50) +
                                                     ShapeItem("B", Colour(4), 500, 60))),
         false);
    // "Junk" names no kind and is dropped; the rock is a gray rock.
    ASSERT_EQ(level().Shapes().size(), 3u);
    // Shapes keep file order without the dropped item: A, then Rock, then B.
    const Shape& a = *level().Shapes()[0];
    const Shape& b = *level().Shapes()[2];
    EXPECT_EQ(level().Shapes()[1]->get_name(), kesto::Atom("Rock"));
    EXPECT_EQ(a.get_name(), kesto::Atom("A"));
    EXPECT_EQ(a.Colour(), 2);
    // Positions come back in field units, so the flip done by ShapeItem is undone.
    EXPECT_FLOAT_EQ(a.X(), 100);
    EXPECT_FLOAT_EQ(a.Y(), 50);
    EXPECT_EQ(b.Colour(), 4);
    EXPECT_TRUE(b.IsYoung());
    ASSERT_TRUE(a.has_body());
    EXPECT_EQ(a.get_body_type(), physics::BodyType::Dynamic);
    // Each placed shape is expected to have a dynamic body with mass 0.1 and radius 35.
    EXPECT_FLOAT_EQ(a.get_mass(), 0.1f);
    EXPECT_FLOAT_EQ(a.get_radius(), 35.0f);
}

// Uniform gravity of 7 pulls along -y with attraction off. A GravityPoint item zeroes uniform
// gravity and turns on attraction at its own position.
TEST_F(LevelTest, GravityIsUniformOrAPointNeverBoth) {
    Load(LevelXml(Properties({{"gravity", "7"}}), ""), false);
    EXPECT_EQ(level().World().get_gravity(), (kesto::Vector2f{0, -7}));
    EXPECT_FALSE(level().World().is_attraction_on());

    std::string point = "<Item Name=\"GravityPoint\"><Position><X>480</X><Y>240</Y></Position>"
                        "<CustomProperties><Property Name=\"gravity\"><string>3</string></Property>"
                        "</CustomProperties></Item>";
    // The level is reset so that the next Load starts from an empty level_.
    level_.reset();
    Load(LevelXml(Properties({{"gravity", "7"}}), Layer("Boundaries", point)), false);
    EXPECT_EQ(level().World().get_gravity(), (kesto::Vector2f{0, 0}));
    EXPECT_TRUE(level().World().is_attraction_on());
    // The item's editor Y of 240 becomes field y 640 - 240 = 400.
    EXPECT_EQ(level().World().get_attraction_point(), (kesto::Vector2f{480, 400}));
    EXPECT_FLOAT_EQ(level().World().get_attraction_strength(), 3.0f);
}

TEST_F(LevelTest, FirstFishComesWithTheFirstClickUnlessThereAreNone) {
    struct Case {
        const char* interval;
        int next;
    };
    // A fish interval of -1 gives -1 (no fish). Any other interval given, whether 0, 8 or 2.9,
    // gives 0: the first click.
    for (Case c : {Case{"-1", -1}, Case{"0", 0}, Case{"8", 0}, Case{"2.9", 0}}) {
        SCOPED_TRACE(c.interval);
        level_.reset();
        Load(LevelXml(Properties({{"probabilityFishSpawn", c.interval}}), ""), false);
        EXPECT_EQ(level().NextFishClick(), c.next);
    }
}

TEST_F(LevelTest, UnderwaterBackgroundMakesAnUnderwaterLevel) {
    Load(LevelXml(Properties({{"backgroundType", "BackgroundUnderwater"}}), ""), false);
    EXPECT_NE(dynamic_cast<UnderwaterLevel*>(&level()), nullptr);
    level_.reset();
    Load(LevelXml(Properties({{"backgroundType", "BackgroundNight"}}), ""), false);
    EXPECT_EQ(dynamic_cast<UnderwaterLevel*>(&level()), nullptr);
}

// maxShapeCount 10 asks for launches without any cannon item. Loading must then throw
// GluckBadResource, naming the level file and saying "no cannon".
TEST_F(LevelTest, ALevelThatLaunchesWithoutCannonsIsRefusedByName) {
    try {
        Load(LevelXml(Properties({{"maxShapeCount", "10"}}), ""), false);
        FAIL() << "no error";
    } catch (const kesto::GluckBadResource& e) {
        EXPECT_EQ(e.resource(), kLevelName);
        EXPECT_NE(e.description().find("no cannon"), std::string::npos) << e.description();
    }
}

// Load attaches by default, which enables input, binds the HUD's mana bar, asks the host for the
// level's tutorial, clears the HUD log and starts achievements.
TEST_F(LevelTest, AttachSetsUpHudTutorialLinksLayerAndMana) {
    services.host.withTutorial = true;
    Load(LevelXml(Properties({{"levelEnergy", "40"}}), ""));
    EXPECT_TRUE(level().IsInputEnabled());
    EXPECT_FLOAT_EQ(level().Mana().Get(), 40.0f);
    ASSERT_NE(services.host.hud, nullptr);
    EXPECT_FLOAT_EQ(services.host.hud->mana, 40.0f); // the mana bar is bound
    EXPECT_TRUE(services.log.Has("host tutorial data/tutorials/test.tutorial"));
    EXPECT_TRUE(services.log.Has("hud clear log"));
    EXPECT_TRUE(services.log.Has("achievements started"));
    EXPECT_NE(root.find_node(kesto::Atom("LinksLayer"), true), nullptr);
    Simulate(0.5f);
    // Half a second of updates is expected to reach the tutorial's timer.
    EXPECT_NEAR(services.host.tutorial->timer, 0.5f, 1e-4f);

    // Endless mana starts full; a level without mana binds no bar.
    level_.reset();
    services.host.endlessMana = true;
    Load(LevelXml(Properties({{"levelEnergy", "40"}}), ""));
    // With endless mana, the level starts at 100 even though the file sets 40.
    EXPECT_FLOAT_EQ(level().Mana().Get(), 100.0f);
    level_.reset();
    services.host.endlessMana = false;
    Load(LevelXml(Properties({{"levelEnergy", "0"}, {"disableAchievements", "1"}}), ""));
    // The log is cleared after loading, so only the effects of Notify are checked. A level without
    // mana binds no bar, and disableAchievements silences achievements.
    services.log.Clear();
    level().Mana().Notify();
    EXPECT_FALSE(services.log.Has("hud mana"));
    EXPECT_FALSE(services.log.Has("achievements"));
}

// ---- cannons ---------------------------------------------------------------------------------

TEST_F(LevelTest, CannonsAreChosenInProportionToTheirWeights) {
    Load(LevelXml(Properties({{"maxShapeCount", "5"}}),
                  Layer("Cannons", RectItem("DefaultDestination", {400, 300, 10, 10}) +
                                       CannonItem("CannonA", 1, {100, 500, 10, 10}) +
                                       CannonItem("CannonB", 3, {800, 500, 10, 10}))));
    CannonBank& bank = *level().Bank();
    // The weights are 1 and 3, for a total of 4.
    EXPECT_FLOAT_EQ(bank.TotalWeight(), 4.0f);
    int first = 0;
    // This walks every draw from 0 to kMax. Expecting 8192 choices of cannon 0 means a range of
    // 32768 draws, a quarter of which go to the weight-1 cannon.
    for (int draw = 0; draw <= GameplayRandom::kMax; ++draw)
        first += bank.Choose(draw) == 0;
    EXPECT_EQ(first, 8192); // draws up to a quarter of the range
    // The lowest draw picks the first cannon and the highest picks the last.
    EXPECT_EQ(bank.Choose(0), 0u);
    EXPECT_EQ(bank.Choose(GameplayRandom::kMax), 1u);
}

TEST_F(LevelTest, ALaunchDrawsStartTargetKindAndColourInOrder) {
    random.Seed(7);
    Load(LevelXml(Properties({{"maxShapeCount", "5"}, {"threeColors", "1"}}),
                  Layer("Cannons", RectItem("Target", {400, 300, 60, 40}) +
                                       RectItem("DefaultDestination", {0, 0, 1, 1}) +
                                       CannonItem("Cannon", 1, {100, 500, 50, 80}, "Target"))));
    // expect replays the level's draws from the same state in the same order. Final state equality
    // then proves both the number and the order of draws made by SpawnShape.
    GameplayRandom expect(random.State());
    expect.Draw(); // the bank's choice
    // v is drawn before u, so the first uniform draw sets y and the second sets x.
    float v = expect.DrawUniform(), u = expect.DrawUniform();
    // The start is a uniform point inside the cannon's 50 x 80 area.
    kesto::Vector2f start{100 + 50 * u, 500 + 80 * v};
    v = expect.DrawUniform();
    u = expect.DrawUniform();
    kesto::Vector2f target{400 + 60 * u, 300 + 40 * v};
    expect.Draw();
    // threeColors limits the colour to draw % 3.
    int colour = expect.Draw() % 3;
    expect.Draw();

    level().SpawnShape();
    ASSERT_EQ(level().Shapes().size(), 1u);
    const Shape& shape = *level().Shapes()[0];
    EXPECT_FLOAT_EQ(shape.X(), start.x);
    EXPECT_FLOAT_EQ(shape.Y(), start.y);
    EXPECT_EQ(shape.Colour(), colour);
    EXPECT_EQ(random.State(), expect.State());
    kesto::Vector2f pixels = shape.get_linear_velocity();
    kesto::Vector2f d = target - start;
    EXPECT_NEAR(std::hypot(pixels.x, pixels.y), 800.0f, 0.01f);
    // A cross product near zero means the velocity is parallel to target - start. The magnitude
    // check above fixes the speed at 800.
    EXPECT_NEAR(pixels.x * d.y - pixels.y * d.x, 0.0f, 0.5f); // aimed at the target
    EXPECT_NE(shape.Sprite(), nullptr);
}

TEST_F(LevelTest, UnderwaterLaunchesAreAQuarterAsFast) {
    Load(LevelXml(Properties({{"maxShapeCount", "5"}, {"backgroundType", "BackgroundUnderwater"}}),
                  Layer("Cannons", RectItem("DefaultDestination", {400, 300, 0, 0}) +
                                       CannonItem("Cannon", 1, {100, 300, 0, 0}))));
    level().SpawnShape();
    ASSERT_EQ(level().Shapes().size(), 1u);
    kesto::Vector2f v = level().Shapes()[0]->get_linear_velocity();
    // The cannon's zero-size area starts at (100, 300) and aims straight at (400, 300), giving +x
    // at 200, a quarter of 800.
    EXPECT_NEAR(v.x, 200.0f, 0.01f);
    EXPECT_NEAR(v.y, 0.0f, 0.01f);
}

TEST_F(LevelTest, CooldownSpacesLaunchesAndTheShapeCountCapsThem) {
    Load(LevelXml(Properties({{"maxShapeCount", "3"}}),
                  Layer("Cannons", RectItem("DefaultDestination", {400, 300, 10, 10}) +
                                       CannonItem("Cannon", 1, {100, 500, 10, 10}))));
    std::vector<std::size_t> counts;
    // Each frame is 0.05 s. A launch at 0.05 s sees only 0.05 s and 0.10 s pass by the next two
    // frames, so the next launch comes at 0.20 s. The third follows in the same way, and the cap
    // of 3 stops any more.
    for (int frame = 0; frame < 12; ++frame) {
        Step(0.05f);
        counts.push_back(level().Shapes().size());
    }
    // One launch, then 0.125 s of nothing: the next at the fourth frame.
    std::vector<std::size_t> expected{1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    EXPECT_EQ(counts, expected);
}

TEST_F(LevelTest, NothingIsLaunchedWithMaxShapeCountZero) {
    // Properties defaults maxShapeCount to 0, and a cannon alone does not override it.
    Load(LevelXml(Properties({}), Layer("Cannons", RectItem("DefaultDestination", {400, 300, 10, 10}) +
                                                       CannonItem("Cannon", 1, {100, 500, 10, 10}))));
    Simulate(1.0f);
    EXPECT_TRUE(level().Shapes().empty());
}

// The spare counter starts at 20 and drops once per finished click; the
// launch that finds it at exactly 0 (in a level with mana and a goal) draws a
// new one of 12-18 between the bank's choice and the shape's own draws.
TEST_F(LevelTest, TheSpareCounterRedrawsAtZeroBetweenTheChoiceAndTheLaunch) {
    struct Case {
        const char* name;
        const char* energy;
        const char* goal;
        bool redraws;
    };
    // Only the case with both mana and a goal redraws. The other two each lack one of them.
    for (const Case& c : {Case{"mana and goal", "50", "3", true}, Case{"no goal", "50", "0", false},
                          Case{"no mana", "0", "3", false}}) {
        SCOPED_TRACE(c.name);
        level_.reset();
        random.Seed(11);
        Load(LevelXml(Properties({{"maxShapeCount", "5"}, {"levelEnergy", c.energy}, {"starCountGoal", c.goal}}),
                      Layer("Cannons", RectItem("DefaultDestination", {400, 300, 10, 10}) +
                                           CannonItem("Cannon", 1, {100, 500, 10, 10}))));
        CannonBank& bank = *level().Bank();
        EXPECT_EQ(bank.Spare(), CannonBank::kInitialSpare);
        // Lowering the counter once per initial unit brings it to exactly 0.
        for (int click = 0; click < CannonBank::kInitialSpare; ++click)
            bank.LowerSpare();
        ASSERT_EQ(bank.Spare(), 0);

        GameplayRandom expect(random.State());
        expect.Draw(); // the bank's choice
        // draw % 7 + 12 lies between 12 and 18; for example, a draw of 20 gives 20 % 7 + 12 = 18.
        // Without a redraw, the counter stays at 0.
        int spare = c.redraws ? expect.Draw() % 7 + 12 : 0;
        // Seven draws follow: two for the start, two for the target, then one each for kind,
        // colour and bonus.
        for (int draw = 0; draw < 7; ++draw) // start, target, kind, colour, bonus
            expect.Draw();
        level().SpawnShape();
        ASSERT_EQ(level().Shapes().size(), 1u);
        EXPECT_EQ(bank.Spare(), spare);
        EXPECT_EQ(random.State(), expect.State());

        // Below zero nothing is drawn again.
        if (!c.redraws) {
            // Lowering once more gives -1, and a step of 0.2 s must leave it there without a new
            // draw.
            bank.LowerSpare();
            Step(0.2f);
            EXPECT_EQ(bank.Spare(), -1);
        }
    }
}

// ---- idle watch -------------------------------------------------------------------------------

TEST_F(LevelTest, AFieldWithoutAGroupIsLostAfterThreeAndAHalfSeconds) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("R", Colour(0), 200, 100) +
                                                      ShapeItem("B", Colour(2), 600, 100))));
    // 3.45 s is not yet the 3.5 s limit, but 0.1 s more crosses it.
    Simulate(3.45f);
    EXPECT_FALSE(level().IsEnded());
    Simulate(0.1f);
    EXPECT_TRUE(level().IsLost());
    EXPECT_FALSE(level().IsInputEnabled());
    // The lose cue plays exactly once.
    EXPECT_EQ(services.log.Count("cue data/sounds/level_lost"), 1u);
    // The single end report arrives only after the lose sequence has run.
    Simulate(3.5f); // the lose sequence: a pause, the label, a pause
    EXPECT_EQ(services.host.endReports, 1);
    EXPECT_TRUE(services.log.Has("achievements ended lost"));
    Simulate(5.0f); // the end happens once
    EXPECT_EQ(services.host.endReports, 1);
}

TEST_F(LevelTest, AFieldWithAGroupPlaysOn) {
    Load(LevelXml(Properties({}), Layer("Shapes", kPair)));
    Simulate(8.0f);
    EXPECT_FALSE(level().IsEnded());
    EXPECT_EQ(Named("R1")->GroupSize(), 2);
    // The pair still forms a group of two after 8 s, and the field is not lost.
    EXPECT_FALSE(Named("R1")->IsShaking()); // two is no monster's worth: no hint
}

TEST_F(LevelTest, HintsShakeGroupsThatWouldMakeAMonster) {
    std::string five;
    for (int i = 0; i < 5; ++i)
        five += ShapeItem("Y" + std::to_string(i), Colour(1), 100 + 70.0f * i, 100);
    Load(LevelXml(Properties({}), Layer("Shapes", five + ShapeItem("Lone", Colour(2), 100, 400) +
                                                      ShapeItem("Pair1", Colour(3), 700, 400) +
                                                      ShapeItem("Pair2", Colour(3), 770, 400))));
    // A little over 5 s lets the hint fire. Only the group of five shakes, not the lone shape or
    // the pair.
    Simulate(5.05f);
    EXPECT_TRUE(Named("Y0")->IsShaking());
    EXPECT_TRUE(Named("Y4")->IsShaking());
    EXPECT_FALSE(Named("Lone")->IsShaking());
    EXPECT_FALSE(Named("Pair1")->IsShaking());
}

// A group that holds a monster is worth pointing at from the smallest
// clickable size; without one only from a monster's worth.
TEST_F(LevelTest, HintsShakeSmallGroupsThatHoldAMonster) {
    // The starred monster M sits 70 from a plain shape Y of the same colour index 1, forming a
    // group of two that holds a monster.
    Load(LevelXml(Properties({}),
                  Layer("Shapes", ShapeItem("M", "shapes/field/c/Starred/1", 100, 100) +
                                      ShapeItem("Y", Colour(1), 170, 100) +
                                      ShapeItem("Pair1", Colour(3), 700, 400) +
                                      ShapeItem("Pair2", Colour(3), 770, 400))));
    Simulate(5.05f);
    // That pair shakes while the plain pair of colour 3 does not.
    EXPECT_EQ(Named("Y")->GroupSize(), 2);
    EXPECT_TRUE(Named("M")->IsShaking());
    EXPECT_TRUE(Named("Y")->IsShaking());
    EXPECT_FALSE(Named("Pair1")->IsShaking());
}

// An underwater level tells the achievements of every removal of six or
// more; five is not enough, and other levels never tell.
TEST_F(LevelTest, UnderwaterRemovalsOfSixOrMoreAreReported) {
    struct Case {
        const char* background;
        int size;
        bool reported;
    };
    for (const Case& c : {Case{"BackgroundUnderwater", 6, true}, Case{"BackgroundUnderwater", 7, true},
                          Case{"BackgroundUnderwater", 5, false}, Case{"BackgroundDay", 6, false}}) {
        SCOPED_TRACE(std::string(c.background) + " " + std::to_string(c.size));
        level_.reset();
        services.log.Clear();
        std::string row;
        // The row has c.size colour-0 shapes 70 apart, all in one group.
        for (int i = 0; i < c.size; ++i)
            row += ShapeItem("R" + std::to_string(i), Colour(0), 100 + 70.0f * i, 100);
        Load(LevelXml(Properties({{"backgroundType", c.background}}), Layer("Shapes", row)));
        Step();
        // The click lands on R0, the row's first shape, and removes the whole row.
        ClickOutcome click = ClickAt(100, 100);
        EXPECT_EQ(click.groupSize, c.size);
        EXPECT_EQ(services.log.Has("achievements underwater removal " + std::to_string(c.size)), c.reported);
        // Each removal is reported exactly once, never twice.
        EXPECT_EQ(services.log.Count("achievements underwater removal"), c.reported ? 1u : 0u);
    }
}

// ---- the click --------------------------------------------------------------------------------

TEST(PointerToField, MouseAxesMapOntoTheField) {
    struct Case {
        kesto::Vector2f axes, display;
        float offset;
        kesto::Vector2f field;
    };
    // The design screen is 960 wide: a narrower display shows all of the
    // field and drops the offset.
    for (Case c : {Case{{-1, -1}, {960, 640}, 0, {0, 640}}, Case{{1, 1}, {960, 640}, 0, {960, 0}},
                   Case{{0, 0}, {960, 640}, 20, {460, 320}}, Case{{0.5f, -0.5f}, {1280, 800}, 0, {960, 600}},
                   Case{{0, 0}, {800, 600}, 20, {400, 300}}}) {
        FieldMetrics metrics;
        metrics.offsetX = c.offset;
        kesto::Vector2f p = PointerToField(metrics, c.axes, c.display);
        EXPECT_FLOAT_EQ(p.x, c.field.x);
        EXPECT_FLOAT_EQ(p.y, c.field.y);
    }
}

TEST(PointerToField, OnlyTheLeftButtonsReleaseClicksTheField) {
    using kesto::input::InputEvent;
    // Only a mouse release of "Left Button" counts. A press, another button or another device does
    // not.
    EXPECT_TRUE(IsFieldClick(InputEvent{.device = "Mouse", .kind = kesto::input::kReleased, .control = "Left Button"}));
    EXPECT_FALSE(IsFieldClick(InputEvent{.device = "Mouse", .kind = kesto::input::kPressed, .control = "Left Button"}));
    EXPECT_FALSE(IsFieldClick(InputEvent{.device = "Mouse", .kind = kesto::input::kReleased, .control = "Right Button"}));
    EXPECT_FALSE(
        IsFieldClick(InputEvent{.device = "Keyboard", .kind = kesto::input::kReleased, .control = "Left Button"}));
}

TEST_F(LevelTest, ScreenWiderThanTheDisplayDropsTheOffset) {
    metrics.offsetX = 30;
    Load(LevelXml(Properties({}), ""));
    // The offset is kept at the host's default render size but drops to 0 once the render size is
    // 800 x 600.
    EXPECT_FLOAT_EQ(level().EffectiveOffsetX(), 30.0f);
    services.host.renderSize = {800, 600};
    EXPECT_FLOAT_EQ(level().EffectiveOffsetX(), 0.0f);
}

TEST_F(LevelTest, ClickingAGroupRemovesItAndCostsTapMana) {
    Load(LevelXml(Properties({}), Layer("Shapes", kPair + ShapeItem("B", Colour(2), 600, 100))));
    Step();
    services.log.Clear();
    // The click at (200, 100) hits R1, which names the click, and removes both members of its
    // group.
    ClickOutcome click = ClickAt(200, 100);
    EXPECT_EQ(click.result, ClickResult::Removed);
    EXPECT_EQ(click.groupSize, 2);
    EXPECT_EQ(click.name, kesto::Atom("R1"));
    EXPECT_TRUE(Named("R1")->IsDead());
    EXPECT_TRUE(Named("R2")->IsDead());
    EXPECT_EQ(level().Links().LinkCount(), 0u);
    // Mana drops from 100 to 98, and the click is recorded with its removed shapes and its x.
    EXPECT_FLOAT_EQ(level().Mana().Get(), 98.0f);
    EXPECT_EQ(level().Clicks().FinishedClicks(), 1);
    ASSERT_EQ(level().Clicks().history.front().removed.size(), 2u);
    EXPECT_FLOAT_EQ(level().Clicks().history.front().clickX, 200.0f);
    EXPECT_TRUE(services.log.Has("cue data/sounds/group_removed"));
    EXPECT_TRUE(services.log.Has("achievements click 1"));
    // Removed shapes stay in Shapes until the next update, which leaves only B.
    Step();
    EXPECT_EQ(level().Shapes().size(), 1u);
}

TEST_F(LevelTest, ClicksThatDoNothing) {
    Load(LevelXml(Properties({}), Layer("Shapes", kPair + ShapeItem("B", Colour(2), 600, 100))));
    Step();
    services.log.Clear();
    // Empty space and the floor below the field both count as a click on the field.
    EXPECT_EQ(ClickAt(480, 400).result, ClickResult::Field);
    EXPECT_EQ(ClickAt(5, -50).result, ClickResult::Field); // the floor is no shape

    // A single shape is too small to remove. It shakes and plays the failure cue, without costing
    // mana or counting as a finished click.
    ClickOutcome single = ClickAt(600, 100);
    EXPECT_EQ(single.result, ClickResult::TooSmall);
    EXPECT_EQ(single.groupSize, 1);
    EXPECT_TRUE(Named("B")->IsShaking());
    EXPECT_TRUE(services.log.Has("cue data/sounds/remove_failed"));
    EXPECT_FLOAT_EQ(level().Mana().Get(), 100.0f);
    EXPECT_EQ(level().Clicks().FinishedClicks(), 0);

    // Only while input is on (which button clicks: IsFieldClick).
    level().SetInputEnabled(false);
    ClickAt(200, 100);
    EXPECT_FALSE(Named("R1")->IsDead());
}

// While the tutorial blocks, a click on the pair is refused. Once unblocked, the same click
// removes the pair and advances the tutorial once.
TEST_F(LevelTest, ATutorialHintCanHoldTheClick) {
    services.host.withTutorial = true;
    Load(LevelXml(Properties({}), Layer("Shapes", kPair)));
    Step();
    services.host.tutorial->blocking = true;
    EXPECT_EQ(ClickAt(200, 100).result, ClickResult::Blocked);
    EXPECT_FALSE(Named("R1")->IsDead());
    services.host.tutorial->blocking = false;
    EXPECT_EQ(ClickAt(200, 100).result, ClickResult::Removed);
    EXPECT_EQ(services.host.tutorial->advances, 1);
}

TEST_F(LevelTest, FinishedClicksGrowProbabilitiesUpToTheCap) {
    // The probabilities are given in percent. The bonus colour's 30 is above the cap and drops to
    // 0.2 on the first click. The rock's 5 grows by 10 per finished click: 0.05 + 0.10 = 0.15,
    // then 0.25, which is held at 0.2.
    Load(LevelXml(Properties({{"probabilityBonusColor", "30"},
                              {"probabilityRock", "5"},
                              {"probabilityRockGrowSpeed", "10"}}),
                  Layer("Shapes", kPair + ShapeItem("G1", Colour(1), 600, 100) +
                                      ShapeItem("G2", Colour(1), 670, 100))));
    Step();
    ClickAt(200, 100);
    // A start above the cap is lowered by the first click.
    EXPECT_FLOAT_EQ(level().Parameters().probabilityBonusColor, 0.2f);
    EXPECT_FLOAT_EQ(level().Parameters().probabilityRock, 0.15f);
    ClickAt(600, 100);
    EXPECT_FLOAT_EQ(level().Parameters().probabilityRock, 0.2f);
}

TEST_F(LevelTest, CollectingTheGoalWinsAfterTheClick) {
    Load(LevelXml(Properties({{"starCountGoal", "1"}}), Layer("Shapes", kPair)));
    Step();
    // The HUD's count is set to the goal before the click, so the click that follows completes the
    // level.
    services.host.hud->collected = 1; // the monsters bar's count
    ClickAt(200, 100);
    EXPECT_TRUE(level().IsWon());
    EXPECT_TRUE(services.log.Has("cue data/sounds/level_complete"));
    // The host hears the win only after the win sequence has had time to run.
    Simulate(8.0f); // the win sequence clears the field before the report
    EXPECT_TRUE(services.log.Has("host end won"));
}

TEST_F(LevelTest, ManaIsKeptBetweenZeroAndAHundredAndLosesAtZero) {
    Load(LevelXml(Properties({{"levelEnergy", "50"}}), ""));
    // AddMana clamps to the range 0 to 100: 50 + 200 gives 100, and then subtracting 99.5 leaves
    // 0.5 without ending the level.
    level().AddMana(200);
    EXPECT_FLOAT_EQ(level().Mana().Get(), 100.0f);
    level().AddMana(-99.5f);
    EXPECT_FLOAT_EQ(level().Mana().Get(), 0.5f);
    EXPECT_FALSE(level().IsEnded());
    // Going below 0 clamps to 0 and loses the level.
    level().AddMana(-1);
    EXPECT_FLOAT_EQ(level().Mana().Get(), 0.0f);
    EXPECT_TRUE(level().IsLost());
}

} // namespace
} // namespace tarbell::level_test
