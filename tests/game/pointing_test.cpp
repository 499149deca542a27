/*
 * Drives a menu screen with three overlapping buttons through simulated mouse input. It checks how
 * pointer positions become scene coordinates and which controls hear the events. The fixture
 * starts a one-entry flow and runs one frame so the menu screen exists. It then attaches listeners
 * that append "name:press", "name:release" or "name:click" to heard, so each test compares the
 * exact order of events. A second fixture checks a screen built by the plain back end: its title,
 * and going back by button or by Esc.
 */
#include "framework_fixture.h"
#include "game/plain_screen.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/platform/window_rules.h"

#include <gtest/gtest.h>

namespace {

using game::controls::Button;
using game::controls::Control;
using game::controls::Point;
using kesto::Atom;

// Three buttons: "a" and "b" overlap on layer 0 (scene x 100..300 and
// 200..400, y 500..600), "top" lies over "b" on layer 1 (x 350..450).
class PointingTest : public tarbell::test::FrameworkTest {
protected:
    // The scene file supplies nodes A, B and Top, which the buttons bind to through their Node
    // attribute. Rectangle values are x, y, width and height in scene units, so "a" covers x
    // 100..300. TagButton has no HitTest and gets no listener.
    PointingTest() {
        files.Add("data/scenes/Menu.scene",
                  R"(<Scene><Node Name="A"/><Node Name="B"/><Node Name="Top"/></Scene>)");
        const std::string controls = R"(
          <Button Name="a" Node="A"><HitTest><Rectangle Value="100 500 200 100"/></HitTest>
            <States><State Name="normal"/><State Name="up"/></States></Button>
          <Button Name="b" Node="B"><HitTest><Rectangle Value="200 500 200 100"/></HitTest></Button>
          <Button Name="top" Node="Top"><HitTest><Rectangle Value="350 500 100 100"/></HitTest>
            <Properties><Property Name="Layer" Value="1"/></Properties></Button>
          <TagButton Name="tag"/>)";
        files.Add("data/screens/menu.screen",
                  tarbell::test::ScreenDocument("Menu", "yes", controls));
        // One Frame runs before Listen, so that Current() returns the menu screen built from the
        // flow.
        Start(
            R"(<Flow Start="Menu"><Entry Name="Menu"><Screen><Resource Path="data/screens/menu.screen"/></Screen></Entry></Flow>)",
            {"Menu"});
        Frame();
        for (const char* name : {"a", "b", "top"})
            Listen(name);
    }
    // The name must be one from the controls document, because the results of FindControl and
    // As<Button> are dereferenced without a check. The lambdas copy the name into n, so each
    // listener keeps its own string.
    void Listen(const char* name) {
        Button& button = *Current()->FindControl(Atom(name))->As<Button>();
        const std::string n = name;
        button.OnPressListeners().Add([this, n](Point) { heard.push_back(n + ":press"); });
        button.OnReleaseListeners().Add([this, n](Point) { heard.push_back(n + ":release"); });
        button.OnClickListeners().Add([this, n](Point) { heard.push_back(n + ":click"); });
    }
    // Window pixel (y down) of a scene point in the 1024 x 768 picture.
    static int PixelX(float x) { return int(x); }
    // Scene y grows upward and window pixels grow downward, so y is flipped: scene y 550 gives
    // pixel 218.
    static int PixelY(float y) { return int(768 - y); }
    game::input::PointingDeviceInputManager& Pointer() { return Current()->GetPointerInput(); }
    // Event log shared by every listener, filled in the order the buttons are called.
    std::vector<std::string> heard;
};

// ToScene maps device coordinates in -1..1 onto the picture: (-1, 1) is the top-left corner at
// scene (0, 768), (1, -1) is the bottom-right at (1024, 0), and (0, 0) lands on the centre (512,
// 384).
TEST_F(PointingTest, CameraMapsTheWindowOntoTheScene) {
    auto& pointer = Pointer();
    const kesto::Vector2f corners[][2] = {
        {{-1, 1}, {0, 768}}, {{1, -1}, {1024, 0}}, {{0, 0}, {512, 384}}};
    for (const auto& c : corners) {
        const kesto::Vector2f p = pointer.ToScene(c[0]);
        EXPECT_NEAR(p.x, c[1].x, 0.01);
        EXPECT_NEAR(p.y, c[1].y, 0.01);
    }
    MoveMouse(PixelX(150), PixelY(550));
    EXPECT_NEAR(pointer.GetPosition(0).x, 150, 0.01);
    EXPECT_NEAR(pointer.GetPosition(0).y, 550, 0.01);
    // A camera moved by the screen is followed: the same pixel now shows
    // a point 100 further right.
    Current()->GetCamera()->set_position({612, 384, -10});
    // The camera's x moved from the centre 512 to 612, so pixel 151 now maps to 151 + 100 = 251.
    MoveMouse(PixelX(151), PixelY(550));
    EXPECT_NEAR(pointer.GetPosition(0).x, 251, 0.01);
}

// Pixel x 250 lies in both "a" (100..300) and "b" (200..400) on layer 0. Each phase reaches both
// buttons, "a" before "b", before the next phase starts.
TEST_F(PointingTest, OverlappingButtonsOfOneLayerBothHear) {
    Click(PixelX(250), PixelY(550));
    EXPECT_EQ(heard, (std::vector<std::string>{"a:press", "b:press", "a:release", "b:release",
                                               "a:click", "b:click"}));
}

TEST_F(PointingTest, ExclusiveHandlerStopsTheOthers) {
    // Setting ExclusiveHandler on "a" at run time makes it the only receiver at the same overlap
    // point. "b" hears nothing.
    Current()->FindControl(Atom("a"))->GetImpl().GetProperties().Set("ExclusiveHandler", "true");
    Click(PixelX(250), PixelY(550));
    EXPECT_EQ(heard, (std::vector<std::string>{"a:press", "a:release", "a:click"}));
}

// x 375 lies inside "b" (200..400) and inside "top" (350..450). Only "top", on layer 1, receives
// the events.
TEST_F(PointingTest, AHigherLayerHidesTheLowerOnes) {
    Click(PixelX(375), PixelY(550)); // over "b" and "top"
    EXPECT_EQ(heard, (std::vector<std::string>{"top:press", "top:release", "top:click"}));
    // Hiding the node of "top" uncovers "b" again.
    Current()->GetRootNode().find_node(Atom("Top"), true)->set_visible(false);
    heard.clear();
    // The new press comes after the node was hidden, so the hit test now finds "b" uncovered.
    // Press and Release together give the same three events as Click.
    MoveMouse(PixelX(376), PixelY(551));
    Press();
    Release();
    EXPECT_EQ(heard, (std::vector<std::string>{"b:press", "b:release", "b:click"}));
}

// A press inside "a" followed by a move off every button still yields a release but no click. The
// state falls back from Up to Normal as soon as the pointer leaves.
TEST_F(PointingTest, PressThenLeaveGivesNoClick) {
    MoveMouse(PixelX(150), PixelY(550));
    Button& a = *Current()->FindControl(Atom("a"))->As<Button>();
    EXPECT_EQ(a.GetState(), Button::Up()); // entered
    Press();
    MoveMouse(PixelX(150), PixelY(700)); // off every button
    EXPECT_EQ(a.GetState(), Button::Normal());
    Release();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:press", "a:release"}));
}

// Three inputs must leave the pointer unchanged and silent: an axis event after a tiny offset,
// pointer-like controls sent by the keyboard device, and key code 13 dispatched through the input
// manager.
TEST_F(PointingTest, TinyMovesAndOtherDevicesAreIgnored) {
    auto& pointer = Pointer();
    MoveMouse(PixelX(150), PixelY(550));
    const kesto::Vector2f before = pointer.GetPosition(0);
    // 0.00005 in device units on both axes: below the threshold.
    kesto::input::InputEvent event{"Mouse", 1, "Axis_X", {}};
    // The offset is composed in front of the current transform instead of moving the mouse.
    // OnEvent then recomputes the position from an Axis_X event, and the position must still equal
    // the one read before.
    pointer.SetTransform(kesto::Matrix4::translation({0.00005f, 0.00005f, 0}) *
                         pointer.GetTransform());
    pointer.OnEvent(event);
    EXPECT_EQ(pointer.GetPosition(0), before);

    // The Keyboard device sends the same control names a mouse uses. These events must neither
    // move the pointer nor press a button.
    for (const char* control : {"Left Button", "Axis_X"}) {
        kesto::input::InputEvent key{"Keyboard", 1, control, {}};
        pointer.OnEvent(key);
    }
    keyboard.key(13, true);
    input.manager().Dispatch();
    EXPECT_TRUE(heard.empty());
    // The keyboard's "Left Button" event was not taken as a press of button 0.
    EXPECT_FALSE(pointer.IsButtonDown(0));
}

TEST_F(PointingTest, DisabledCollectionAndControlsHearNothing) {
    // Disabling pointer input silences the whole screen. After input is enabled again, disabling
    // only "a" leaves "b" as the sole receiver at the overlap.
    Current()->EnablePointerInput(false);
    Click(PixelX(250), PixelY(550));
    EXPECT_TRUE(heard.empty());
    Current()->EnablePointerInput(true);
    Current()->FindControl(Atom("a"))->SetEnabled(false);
    MoveMouse(PixelX(251), PixelY(551));
    Press();
    Release();
    EXPECT_EQ(heard, (std::vector<std::string>{"b:press", "b:release", "b:click"}));
}

// Removing the control under a held press makes it hear a release at once, but no click. The
// returned unique_ptr owns the removed control. After it is destroyed, a later Release reaches no
// listener, so heard stays at two entries.
TEST_F(PointingTest, RemovingAHoveredControlReleasesIt) {
    MoveMouse(PixelX(150), PixelY(550));
    Press();
    Control& a = *Current()->FindControl(Atom("a"));
    std::unique_ptr<Control> taken = Current()->RemoveControl(a);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:press", "a:release"}));
    taken.reset();
    Release(); // nothing left under the pointer, and nothing dangling
    EXPECT_EQ(heard.size(), 2u);
}

// Full screen: the 1024 x 768 picture is drawn scaled into a 1920 x 1080
// screen with bars left and right; the window maps pointer pixels back
// through the same letterbox before the mouse sees them.
TEST_F(PointingTest, HitTestingThroughTheLetterbox) {
    const kesto::Vector2i design{1024, 768};
    // For 1920 x 1080 the 4:3 picture is scaled by 1080 / 768 = 1.40625 to 1440 x 1080. It is
    // centred with (1920 - 1440) / 2 = 240-pixel bars on each side.
    const kesto::platform::Letterbox box = kesto::platform::letterbox(design, {1920, 1080});
    ASSERT_EQ(box.size, kesto::Vector2i(1440, 1080));
    ASSERT_EQ(box.offset, kesto::Vector2i(240, 0));
    // Example: scene (120, 520) is design pixel (120, 248). That gives screen pixel (240 + 168.75,
    // 348.75), truncated to (408, 348).
    auto screen_pixel = [&](float scene_x, float scene_y) {
        // Scene point -> design pixel -> screen pixel, the way the picture is drawn.
        const float dx = scene_x, dy = 768 - scene_y;
        return kesto::Vector2i{int(box.offset.x + dx * box.size.x / 1024.0f),
                               int(box.offset.y + dy * box.size.y / 768.0f)};
    };
    struct Case {
        const char* why;
        kesto::Vector2f scene;
        std::vector<std::string> expected;
    };
    // The points sit close to edges. x 98 is two units left of the edge of "a" at 100, so the
    // round trip through screen pixels must not turn it into a hit. x 440 lies inside "top" only,
    // and (250, 590) is inside the overlap of "a" and "b".
    const Case cases[] = {
        {"inside a only", {120, 520}, {"a:press", "a:release", "a:click"}},
        {"just outside a's left edge", {98, 550}, {}},
        {"inside the overlap",
         {250, 590},
         {"a:press", "b:press", "a:release", "b:release", "a:click", "b:click"}},
        {"on top", {440, 590}, {"top:press", "top:release", "top:click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        heard.clear();
        const kesto::Vector2i pixel = screen_pixel(c.scene.x, c.scene.y);
        // map_to_design undoes the letterbox, giving a design pixel that Click takes as a window
        // pixel.
        const kesto::Vector2i logical = kesto::platform::map_to_design(box, design, pixel);
        Click(logical.x, logical.y);
        EXPECT_EQ(heard, c.expected);
    }
    // A point on the left bar lies outside the picture: no button there.
    heard.clear();
    // Screen x 100 lies in the 0..240 bar. Mapping it back gives about (100 - 240) / 1.40625,
    // roughly -99.6, a negative design x.
    const kesto::Vector2i bar = kesto::platform::map_to_design(box, design, {100, 540});
    EXPECT_LT(bar.x, 0);
    Click(bar.x, bar.y);
    EXPECT_TRUE(heard.empty());
}

// A screen registered with the plain back end: its title comes from the
// properties and its back button or Esc takes it back.
using PlainScreenTest = tarbell::test::FrameworkTest;

// The credits scene holds a Text node named Title. The test expects the plain back end to put the
// Title property's value "Credits" into it. Each pass pushes Credits from the menu and comes back,
// first by clicking the back button, then with key code 27. Both passes must end on the same menu
// screen object with an empty history.
TEST_F(PlainScreenTest, ShowsItsTitleAndGoesBack) {
    files.Add("data/scenes/CreditsScreen.scene",
              R"(<Scene><Text Name="Title"/><Node Name="Back"/></Scene>)");
    std::string credits = tarbell::test::ScreenDocument(
        "CreditsScreen", "yes",
        R"(<Button Name="ButtonBack" Node="Back"><HitTest><Rectangle Value="0 0 100 50"/></HitTest></Button>)");
    // Inserting before the last closing Screen tag places the properties inside the screen
    // element.
    credits.insert(credits.rfind("</Screen>"),
                   R"(<Properties><Property Name="Title" Value="Credits"/></Properties>)");
    files.Add("data/screens/credits.screen", credits);
    files.Add("data/screens/menu.screen", tarbell::test::ScreenDocument("Menu"));
    // Registered under CreditsScreen, the same class name passed to ScreenDocument for the credits
    // document.
    definition.GetBackendFactory().RegisterBackendCreator("CreditsScreen",
                                                          game::PlainScreenBackend::Creator());
    Start(R"(<Flow Start="Menu">
        <Entry Name="Menu"><Screen><Resource Path="data/screens/menu.screen"/></Screen>
          <Exit Name="Credits" Entry="Credits"/></Entry>
        <Entry Name="Credits"><Screen><Resource Path="data/screens/credits.screen"/></Screen></Entry>
      </Flow>)",
          {"Menu"});
    Frame();
    game::Screen* menu = Current();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "button" : "Esc");
        Manager().ExitPush("Credits");
        // ExitPush only records the request; the switch to the credits screen happens in this
        // frame.
        Frame();
        Frame(); // OnInitialized
        auto* title = dynamic_cast<kesto::lib3d::node::Text*>(
            Current()->GetRootNode().find_node(Atom("Title"), true));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->get_text(), u"Credits");
        if (way == 0) {
            // Scene point (50, 25) is inside the back button's rectangle 0..100 by 0..50.
            // Subtracting from 768 turns it into a window pixel.
            Click(50, 768 - 25);
        } else {
            keyboard.key(27, true);
            keyboard.key(27, false);
        }
        Frame();
        EXPECT_EQ(Current(), menu);
        // History is empty again, so going back returned the covered menu instead of stacking
        // another screen.
        EXPECT_EQ(Manager().HistorySize(), 0u);
    }
}

} // namespace
