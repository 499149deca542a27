// Tutorial files, triggers, and hints appearing and going over a level.

#include "kesto/gluck.h"
#include "kesto/lib3d/scene/sprite.h"
#include "tutorial/trigger.h"
#include "tutorial/tutorial_file.h"
#include "tutorial_fixture.h"

#include <gtest/gtest.h>

namespace tarbell::tutorial_test {
namespace {

using tarbell::Trigger;
using tarbell::TriggerDef;
using tarbell::TriggerKind;
using tarbell::Tutorial;
using tarbell::TutorialEvent;

// ---- the file ------------------------------------------------------------------------------

TEST(TutorialFile, ReadsHintsTheirFlagsAndTriggersInOrder) {
    // The three hints cover the flag spellings "true", "1" and "True", an XML comment between
    // elements, and a hint with no HideAction.
    tarbell::TutorialDef def = tarbell::ParseTutorial(R"(<Tutorial>
        <!-- the first hint -->
        <Hint Scene="data/tutorials/a.scene" MinimumTime="3" DisableGameActions="true">
          <ShowAction Value="StartLevel"/><HideAction Value="CollectMonster" Color="2"/>
        </Hint>
        <Hint Scene="data/tutorials/b.scene" FastAppear="1" DisableOnEndlessMana="True">
          <ShowAction Value="OnClickBottle"/><HideAction Value="AfterStepsCount" StepsCount="4"/>
        </Hint>
        <Hint Scene="data/tutorials/c.scene"><ShowAction Value="CollectMonster" Color=""/></Hint>
      </Tutorial>)",
                                                      "data/tutorials/x.tutorial");
    ASSERT_EQ(def.hints.size(), 3u);
    const tarbell::HintDef& a = def.hints[0];
    EXPECT_EQ(a.scene, "data/tutorials/a.scene");
    // MinimumTime="3" is read as the number 3.
    EXPECT_EQ(a.minimumTime, 3);
    EXPECT_TRUE(a.disableGameActions);
    // A flag that is not given defaults to false.
    EXPECT_FALSE(a.fastAppear);
    EXPECT_EQ(a.show->kind, TriggerKind::StartLevel);
    EXPECT_EQ(a.hide->kind, TriggerKind::CollectMonster);
    EXPECT_EQ(a.hide->colour, 2);
    const tarbell::HintDef& b = def.hints[1];
    EXPECT_TRUE(b.fastAppear);
    EXPECT_TRUE(b.disableOnEndlessMana);
    // OnClickBottle is not among the trigger kinds, so it becomes Named and keeps its word to be
    // fired by name.
    EXPECT_EQ(b.show->kind, TriggerKind::Named);
    EXPECT_EQ(b.show->word, "OnClickBottle");
    // StepsCount="4" lands in stepsCount of the hide trigger.
    EXPECT_EQ(b.hide->stepsCount, 4);
    EXPECT_FALSE(def.hints[2].show->colour.has_value()); // an empty Color means any
    // Without a HideAction, hide stays empty.
    EXPECT_FALSE(def.hints[2].hide.has_value());
}

// Every case must throw GluckBadResource whose resource() is the file path and whose message
// contains the expected fragment; a parse that returns fails the case.
TEST(TutorialFile, BrokenFilesAreRefusedNamingTheFileAndTheElement) {
    struct Case {
        const char* xml;
        const char* named; // what the message must name besides the file
    };
    // In order: a misspelt attribute (Colour rather than Color), a missing Scene, a flag that is
    // not a boolean, a time that is not a number, a missing Value, a non-integer Color,
    // AfterStepsCount without StepsCount, a misspelt element, a repeated ShowAction, a wrong top
    // element and an unclosed Hint.
    const Case cases[] = {
        {"<T><Hint Scene='a' Colour='2'/></T>", "<Hint> has an unknown attribute Colour"},
        {"<T><Hint/></T>", "<Hint> needs a Scene"},
        {"<T><Hint Scene='a' FastAppear='yes'/></T>", "FastAppear \"yes\""},
        {"<T><Hint Scene='a' MinimumTime='soon'/></T>", "MinimumTime \"soon\""},
        {"<T><Hint Scene='a'><ShowAction/></Hint></T>", "<ShowAction> needs a Value"},
        {"<T><Hint Scene='a'><HideAction Value='CollectMonster' Color='red'/></Hint></T>",
         "Color \"red\""},
        {"<T><Hint Scene='a'><HideAction Value='AfterStepsCount'/></Hint></T>", "StepsCount"},
        {"<T><Hint Scene='a'><ShowActon Value='Any'/></Hint></T>", "<ShowActon>"},
        {"<T><Hint Scene='a'><ShowAction Value='Any'/><ShowAction Value='Any'/></Hint></T>",
         "given twice"},
        {"<T><Tip Scene='a'/></T>", "<Tip> is not a Hint"},
        {"<T><Hint Scene='a'></T>", "malformed XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        try {
            tarbell::ParseTutorial(c.xml, "data/tutorials/broken.tutorial");
            // Reached only when ParseTutorial returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.resource(), "data/tutorials/broken.tutorial");
            // A substring search, so the message may hold more text around the expected fragment.
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// ---- triggers ------------------------------------------------------------------------------

TEST(TutorialTrigger, EachKindMatchesWhatItsEventSays) {
    // A default event: no tap, which is the level start.
    TutorialEvent start;
    TutorialEvent monsterTap{
        .tapsMade = 1, .hasTap = true, .monstersCollected = 1, .firstRemovedColour = 2};
    TutorialEvent birthTap{
        .tapsMade = 2, .hasTap = true, .monstersCreated = 1, .shapesGathered = 5};
    TutorialEvent boltTap{.tapsMade = 3, .hasTap = true, .shapesGathered = 6, .lightnings = 1};
    // lowMana reports 15 mana with hasMana set; noMana reports 0 with hasMana false.
    TutorialEvent lowMana{.tapsMade = 3, .hasTap = true, .hasMana = true, .mana = 15};
    TutorialEvent noMana{.tapsMade = 3, .hasTap = true, .hasMana = false, .mana = 0};
    // A level end with no tap.
    TutorialEvent ended{.tapsMade = 3, .levelEnded = true};
    struct Case {
        TriggerDef def;
        TutorialEvent event;
        bool matches;
    };
    // Looks the word up in kTriggerKinds and falls back to Named for unknown words, the same
    // result the file reader gives for OnClickBottle. An empty colour matches any colour.
    auto def = [](const char* word, std::optional<int> colour = {}) {
        return TriggerDef{word, tarbell::kTriggerKinds.find(word).value_or(TriggerKind::Named),
                          colour};
    };
    // PreviousHintHide matches any event offered here, the colour filter compares against
    // firstRemovedColour, ShapesCollectedForMonster fails on a tap that struck lightning even
    // though shapes were gathered, and a Named trigger never matches a level event.
    const Case cases[] = {
        {def("StartLevel"), start, true},
        {def("StartLevel"), monsterTap, false},
        {def("FinishLevel"), ended, true},
        {def("FinishLevel"), monsterTap, false},
        {def("Any"), start, true},
        {def("PreviousHintHide"), birthTap, true},
        {def("CollectMonster"), monsterTap, true},
        {def("CollectMonster", 2), monsterTap, true},
        {def("CollectMonster", 1), monsterTap, false},
        {def("CollectMonster"), birthTap, false},
        {def("CreateMonster"), birthTap, true},
        {def("CreateMonster"), monsterTap, false},
        {def("ShapesCollectedForMonster"), birthTap, true},
        {def("ShapesCollectedForMonster"), boltTap, false}, // struck lightning
        {def("ManaDanger"), lowMana, true},
        {def("ManaDanger"), noMana, false}, // a level without mana is never in danger
        {def("OnClickBottle"), start, false},
    };
    for (const Case& c : cases) {
        // The trace gives the word plus its colour, for example "CollectMonster 2".
        SCOPED_TRACE(c.def.word + (c.def.colour ? " " + std::to_string(*c.def.colour) : ""));
        // A fresh Trigger per case, so no state carries from one case to the next.
        Trigger trigger(c.def);
        EXPECT_EQ(trigger.Matches(c.event), c.matches);
    }
}

// A Trigger keeps a count across Matches calls: with stepsCount 3 the first two calls are false,
// and the third and every later call are true.
TEST(TutorialTrigger, AfterStepsCountMatchesFromTheNthEventOfferedOn) {
    Trigger trigger(TriggerDef{
        .word = "AfterStepsCount", .kind = TriggerKind::AfterStepsCount, .stepsCount = 3});
    TutorialEvent any;
    EXPECT_FALSE(trigger.Matches(any));
    EXPECT_FALSE(trigger.Matches(any));
    EXPECT_TRUE(trigger.Matches(any));
    EXPECT_TRUE(trigger.Matches(any));
}

// ---- hints over a level --------------------------------------------------------------------

class TutorialTest : public TutorialFixture {
protected:
    // The base SetUp runs first; then three hint scenes at 0,0 are written for every test in this
    // suite.
    void SetUp() override {
        TutorialFixture::SetUp();
        for (const char* name : {"one", "two", "three"})
            WriteScene(name);
    }
};

TEST_F(TutorialTest, AMissingFileIsNoTutorial) {
    // A missing file gives null rather than throwing.
    EXPECT_EQ(Load("nothing"), nullptr);
}

TEST_F(TutorialTest, HintsAreLoadedInvisibleUnderTheLayer) {
    WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene"/>
                              <Hint Scene="data/tutorials/two.scene"/></T>)");
    auto tutorial = Load();
    ASSERT_NE(tutorial, nullptr);
    // Each hint's scene is added as a child of the layer at load time, before any event arrives.
    ASSERT_EQ(layer.child_count(), 2u);
    EXPECT_FALSE(Visible(*tutorial, 0));
    EXPECT_FALSE(Visible(*tutorial, 1));
    // Destroying the tutorial takes its scenes off the layer.
    tutorial.reset();
    EXPECT_EQ(layer.child_count(), 0u); // the scenes go with the tutorial
}

TEST_F(TutorialTest, AStartLevelHintAppearsAtTheStartAndNotAfterATap) {
    WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene">
                                <ShowAction Value="StartLevel"/></Hint></T>)");
    // When the first event is a tap, StartLevel never matches, so this tutorial is dropped and a
    // fresh one receives the start.
    auto late = Load();
    late->OnLevelEvent(Next());
    EXPECT_FALSE(late->IsShowing());
    late.reset();

    auto tutorial = Load();
    tutorial->OnLevelEvent(Start());
    EXPECT_TRUE(tutorial->IsShowing());
    // Showing starts a kShowHintGroup animation; after 0.6 s (6 steps of Wait) the scene is
    // visible.
    EXPECT_TRUE(animations.IsPlaying(tutorial->HintScene(0), tarbell::kShowHintGroup));
    Wait(*tutorial, 0.6f);
    EXPECT_TRUE(Visible(*tutorial, 0));
}

TEST_F(TutorialTest, HintsFollowTheirTriggersInOrder) {
    // Hint 0 shows at the start and hides on CreateMonster; hint 1 shows on CreateMonster and
    // hides on a colour 3 monster; hint 2 shows and hides on Any.
    WriteTutorial("test", R"(<T>
        <Hint Scene="data/tutorials/one.scene"><ShowAction Value="StartLevel"/>
              <HideAction Value="CreateMonster"/></Hint>
        <Hint Scene="data/tutorials/two.scene"><ShowAction Value="CreateMonster"/>
              <HideAction Value="CollectMonster" Color="3"/></Hint>
        <Hint Scene="data/tutorials/three.scene"><ShowAction Value="Any"/>
              <HideAction Value="Any"/></Hint></T>)");
    auto tutorial = Load();
    tutorial->OnLevelEvent(Start());
    Wait(*tutorial, 1);
    // Two shapes gathered but none created, so CreateMonster does not match.
    tutorial->OnLevelEvent(Next({.gathered = 2}));
    EXPECT_EQ(tutorial->Position(), 0u); // a tap that made no monster
    tutorial->OnLevelEvent(Next({.created = 1, .gathered = 5}));
    // The hide and the next show matched the same tap: one cross-fade.
    EXPECT_EQ(tutorial->Position(), 1u);
    // Both scenes run the swap group at once: hint 0 fades out while hint 1 fades in.
    EXPECT_TRUE(animations.IsPlaying(tutorial->HintScene(0), tarbell::kSwapHintGroup));
    EXPECT_TRUE(animations.IsPlaying(tutorial->HintScene(1), tarbell::kSwapHintGroup));
    Wait(*tutorial, 0.6f);
    EXPECT_FALSE(Visible(*tutorial, 0));
    EXPECT_TRUE(Visible(*tutorial, 1));

    // Colour 1 does not match the hide's Color 3.
    tutorial->OnLevelEvent(Next({.monsters = 1, .colour = 1}));
    EXPECT_EQ(tutorial->Position(), 1u); // the wrong colour
    tutorial->OnLevelEvent(Next({.monsters = 1, .colour = 3}));
    EXPECT_EQ(tutorial->Position(), 2u);
    Wait(*tutorial, 0.6f);
    EXPECT_TRUE(Visible(*tutorial, 2));
    EXPECT_FALSE(Visible(*tutorial, 1));

    // Any hides hint 2, and with no hint left the tutorial is finished while its last scene fades
    // out.
    tutorial->OnLevelEvent(Next());
    EXPECT_TRUE(tutorial->IsFinished());
    Wait(*tutorial, 0.6f);
    EXPECT_FALSE(Visible(*tutorial, 2));
}

TEST_F(TutorialTest, FastAppearSwapsAtOnce) {
    WriteTutorial("test", R"(<T>
        <Hint Scene="data/tutorials/one.scene"><ShowAction Value="StartLevel"/>
              <HideAction Value="Any"/></Hint>
        <Hint Scene="data/tutorials/two.scene" FastAppear="true"><ShowAction Value="PreviousHintHide"/>
        </Hint></T>)");
    auto tutorial = Load();
    tutorial->OnLevelEvent(Start());
    // Hint 0 is fully shown before the tap that hides it.
    Wait(*tutorial, 1);
    tutorial->OnLevelEvent(Next());
    EXPECT_FALSE(Visible(*tutorial, 0));
    EXPECT_TRUE(Visible(*tutorial, 1));
    // With FastAppear, hint 1 is visible right after the tap and no swap animation runs on it.
    EXPECT_FALSE(animations.IsPlaying(tutorial->HintScene(1), tarbell::kSwapHintGroup));
    EXPECT_TRUE(tutorial->IsShowing());
}

TEST_F(TutorialTest, AShownHintStaysItsMinimumTime) {
    WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene" MinimumTime="3">
        <ShowAction Value="StartLevel"/><HideAction Value="Any"/></Hint></T>)");
    auto tutorial = Load();
    Wait(*tutorial, 5); // time before the hint showed does not count
    tutorial->OnLevelEvent(Start());
    // 29 steps = 2.9 s of showing, so the Any hide on the next tap is refused because it comes
    // before MinimumTime 3.
    Wait(*tutorial, 2.9f);
    tutorial->OnLevelEvent(Next());
    EXPECT_TRUE(tutorial->IsShowing());
    // Two more steps bring the total to 3.1 s, so the next hide goes through, and with no hint
    // left the tutorial is finished.
    Wait(*tutorial, 0.2f);
    tutorial->OnLevelEvent(Next());
    EXPECT_FALSE(tutorial->IsShowing());
    EXPECT_TRUE(tutorial->IsFinished());
}

TEST_F(TutorialTest, EndlessManaSkipsTheHintsMarkedForIt) {
    WriteTutorial("test", R"(<T>
        <Hint Scene="data/tutorials/one.scene" DisableOnEndlessMana="true">
          <ShowAction Value="StartLevel"/><HideAction Value="Any"/></Hint>
        <Hint Scene="data/tutorials/two.scene"><ShowAction Value="Any"/></Hint></T>)");
    // endless is read through the context. The marked hint 0 is skipped and consumes the start
    // event, so hint 1, though its trigger is Any, waits for the next tap.
    endless = true;
    auto tutorial = Load();
    tutorial->OnLevelEvent(Start());
    EXPECT_FALSE(tutorial->IsShowing());
    EXPECT_FALSE(Visible(*tutorial, 0));
    EXPECT_EQ(tutorial->Position(), 1u);
    tutorial->OnLevelEvent(Next());
    EXPECT_TRUE(tutorial->IsShowing()); // the next hint shows as usual

    // A tutorial loaded after endless is cleared shows hint 0 at the start as usual.
    endless = false;
    auto again = Load();
    again->OnLevelEvent(Start());
    EXPECT_EQ(again->Position(), 0u);
    EXPECT_TRUE(again->IsShowing());
}

TEST_F(TutorialTest, AWordThatIsNoTriggerKindFiresOnlyByName) {
    // OnClickBottle and ManaNotDanger are not trigger kinds, so level events never match them and
    // only OnNamedEvent fires them.
    WriteTutorial("test", R"(<T>
        <Hint Scene="data/tutorials/one.scene" MinimumTime="10"><ShowAction Value="OnClickBottle"/>
              <HideAction Value="ManaNotDanger"/></Hint></T>)");
    auto tutorial = Load();
    tutorial->OnLevelEvent(Start());
    tutorial->OnLevelEvent(Next());
    EXPECT_FALSE(tutorial->IsShowing());
    tutorial->OnNamedEvent("OnClickBottle");
    EXPECT_TRUE(tutorial->IsShowing());
    // A second show by name while the hint is already showing changes nothing.
    tutorial->OnNamedEvent("OnClickBottle");
    EXPECT_TRUE(tutorial->IsShowing());
    tutorial->OnNamedEvent("ManaNotDanger"); // a name does not wait for the minimum time
    EXPECT_TRUE(tutorial->IsFinished());
}

TEST_F(TutorialTest, AClickOnTheHintsBoxHidesIt) {
    // With the box centred on (100, 50) and 160 x 60 in size, it spans x 20..180 and y 20..80.
    WriteScene("one", 100, 50); // box: 160 x 60 round (100, 50)
    WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene">
        <ShowAction Value="StartLevel"/><HideAction Value="Any"/></Hint>
        <Hint Scene="data/tutorials/two.scene"><ShowAction Value="PreviousHintHide"/></Hint></T>)");
    auto tutorial = Load();
    // Nothing is shown yet, so the click is not taken.
    EXPECT_FALSE(tutorial->ClickAt({100, 50})); // nothing shown yet
    tutorial->OnLevelEvent(Start());
    Wait(*tutorial, 0.6f);
    // y 90 is above the box's top edge at 80, so the click misses.
    EXPECT_FALSE(tutorial->ClickAt({100, 90}));
    // (170, 25) lies inside the box: the click is taken and the hint stops showing at once, before
    // its fade ends.
    EXPECT_TRUE(tutorial->ClickAt({170, 25}));
    EXPECT_FALSE(tutorial->IsShowing());
    Wait(*tutorial, 0.3f);
    // While the hint fades out, clicks on it are not taken.
    EXPECT_FALSE(tutorial->ClickAt({100, 50}));
    // The next tap still moves on, while the clicked hint fades: its fade
    // goes on rather than starting again, and it does not come back.
    tutorial->OnLevelEvent(Next());
    // The tap moves the tutorial on to hint 1, whose PreviousHintHide trigger matches.
    EXPECT_EQ(tutorial->Position(), 1u);
    Wait(*tutorial, 0.3f);
    EXPECT_FALSE(Visible(*tutorial, 0));
    Wait(*tutorial, 0.3f);
    EXPECT_FALSE(Visible(*tutorial, 0));
    EXPECT_TRUE(Visible(*tutorial, 1));
}

// The hint blocks game actions only while it shows: not before the start, and not after the next
// event matches its Any hide.
TEST_F(TutorialTest, AHintMayHoldTheGameActionsWhileItShows) {
    WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene" DisableGameActions="true">
        <ShowAction Value="StartLevel"/><HideAction Value="Any"/></Hint></T>)");
    auto tutorial = Load();
    EXPECT_FALSE(tutorial->BlocksGameActions());
    tutorial->OnLevelEvent(Start());
    EXPECT_TRUE(tutorial->BlocksGameActions());
    tutorial->OnLevelEvent(Start()); // the held click
    EXPECT_FALSE(tutorial->BlocksGameActions());
}

TEST_F(TutorialTest, FinishHidesTheShownHintAndEndsTheTutorial) {
    WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene">
        <ShowAction Value="StartLevel"/></Hint>
        <Hint Scene="data/tutorials/two.scene"><ShowAction Value="Any"/></Hint></T>)");
    auto tutorial = Load();
    tutorial->OnLevelEvent(Start());
    Wait(*tutorial, 0.6f);
    // Finish while hint 0 shows: the tutorial ends at once, hint 0 fades out, and a later tap does
    // not show hint 1 even though its trigger is Any.
    tutorial->Finish();
    EXPECT_TRUE(tutorial->IsFinished());
    EXPECT_FALSE(tutorial->IsShowing());
    Wait(*tutorial, 0.6f);
    EXPECT_FALSE(Visible(*tutorial, 0));
    tutorial->OnLevelEvent(Next());
    EXPECT_FALSE(Visible(*tutorial, 1));
}

TEST_F(TutorialTest, ABrokenHintSceneFailsTheLoadNamingTheSceneAndLeavesNothing) {
    // A Padding with three values makes the TutorialNode fail to load.
    data.dir.write("data/tutorials/bad.scene",
                   "<Scene><TutorialNode><Padding Value='1 2 3'/></TutorialNode></Scene>");
    WriteTutorial("test", R"(<T><Hint Scene="data/tutorials/one.scene"/>
                              <Hint Scene="data/tutorials/bad.scene"/></T>)");
    try {
        Load();
        ADD_FAILURE() << "loaded";
    } catch (const kesto::GluckBadResource& e) {
        // The error names the broken scene's path.
        EXPECT_NE(e.resource().find("data/tutorials/bad.scene"), std::string::npos) << e.what();
    }
    // one.scene, which loaded before the failure, is removed from the layer as well.
    EXPECT_EQ(layer.child_count(), 0u);
}

// ---- the hint box and the spotlight ----------------------------------------------------------

TEST_F(TutorialTest, TheBoxWrapsItsContentWithPaddingAndKeepsItsMinimumSize) {
    // Padding 10 6 30 4 around the 200 x 40 content gives x from -100-10 = -110 to 100+30 = 130,
    // the top edge at 20+6 = 26, and a height of 40+6+4 = 50, raised to the minimum 100, which
    // puts the bottom edge at 26-100 = -74.
    auto* node = kesto::lib3d::node::create_from_memory(kesto::Atom("S"), &layer, R"(<Scene>
        <TutorialNode Name="Wide"><MinimumSize Value="80,100"/><Padding Value="10 6 30 4"/>
          <Alignment Value="0,1"/><Arrow Type="arrowR" Anchor="0.5" X="10" SideWidth="5"/>
          <Content><Sprite Name="Text" Width="200" Height="40" Position="0,0,0"/></Content>
        </TutorialNode></Scene>)",
                                                        "test.scene");
    auto* box = dynamic_cast<tarbell::TutorialNode*>(node->find_node(kesto::Atom("Wide"), false));
    ASSERT_NE(box, nullptr);
    // Content -100..100 x -20..20; padding makes 240 x 50, the minimum
    // height 100; the content stays at the top (alignment y 1).
    EXPECT_EQ(box->Box(), (kesto::Rectf{-110, -74, 240, 100}));
    for (const char* piece : {"Fill", "CornerLB", "CornerLT", "CornerRB", "CornerRT", "SideB",
                              "SideT", "SideR", "SideL", "Arrow"})
        EXPECT_NE(box->find_node(kesto::Atom(piece), false), nullptr) << piece;
    auto* sideT =
        dynamic_cast<kesto::lib3d::node::Sprite*>(box->find_node(kesto::Atom("SideT"), false));
    // SideT is stretched to the box width minus two 24 px corners: 240-48 = 192 wide, keeping the
    // 24 px height of its atlas frame.
    EXPECT_EQ(sideT->get_size(), (kesto::Vector2f{240 - 48, 24}));
    auto* arrow = box->find_node(kesto::Atom("Arrow"), false);
    // The right edge is at -110+240 = 130, and SideWidth 5 moves the arrow 5 px in, to 125.
    EXPECT_EQ(arrow->get_position().x, 130 - 5);       // on the right edge, 5 px in
    // Anchor 0.5 puts the arrow at the middle of the 100 px height, -74+50 = -24, and X 10 raises
    // it to -14.
    EXPECT_EQ(arrow->get_position().y, -74 + 50 + 10); // half way up, 10 px higher
    box->Layout();                                     // again: no second set of pieces
    // The ten pieces plus Content make 11 children, and running Layout again adds none.
    EXPECT_EQ(box->child_count(), 11u);
}

TEST_F(TutorialTest, TheSpotlightDarkensAroundItsCircleOnce) {
    // A 120 x 100 circle: its bounds are centred on its own origin, -60..60 by -50..50.
    auto* node = kesto::lib3d::node::create_from_memory(kesto::Atom("S"), &layer, R"(<Scene>
        <TutorialCircle Name="Spot" Width="120" Height="100" Position="50,60,3"/></Scene>)",
                                                        "t.scene");
    auto* circle =
        dynamic_cast<tarbell::TutorialCircle*>(node->find_node(kesto::Atom("Spot"), false));
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->child_count(), 5u);
    auto piece = [&](const char* name) {
        return dynamic_cast<kesto::lib3d::node::Sprite*>(
            circle->find_node(kesto::Atom(name), false));
    };
    EXPECT_EQ(piece("Circle")->get_bounds(), (kesto::Rectf{-60, -50, 120, 100}));
    // Each side fade is 2000 px thick. Left and right run alongside the circle's 100 px height;
    // above and below span x -2000..2000 beyond the circle's top and bottom edges.
    EXPECT_EQ(piece("FadeLeft")->get_bounds(), (kesto::Rectf{-2060, -50, 2000, 100}));
    EXPECT_EQ(piece("FadeRight")->get_bounds(), (kesto::Rectf{60, -50, 2000, 100}));
    EXPECT_EQ(piece("FadeAbove")->get_bounds(), (kesto::Rectf{-2000, 50, 4000, 2000}));
    EXPECT_EQ(piece("FadeBelow")->get_bounds(), (kesto::Rectf{-2000, -2050, 4000, 2000}));
    circle->Layout();
    // The copy is laid out after cloning, and it still has 5 children, so Layout does not
    // duplicate the cloned pieces.
    auto copy = circle->clone();
    static_cast<tarbell::TutorialCircle&>(*copy).Layout();
    EXPECT_EQ(circle->child_count(), 5u);
    EXPECT_EQ(copy->child_count(), 5u);
}

} // namespace
} // namespace tarbell::tutorial_test
