/*
 * Tests for game::controls on a Menu screen, started by FrameworkTest from in-memory scene and
 * screen documents. The screen has a Button with scale animations per state, a Slider and a paged
 * Scroll. Tests call the controls' input handlers directly and move time forward with Frame(dt),
 * which also updates hit shapes and running state animations. Further tests use standalone Scroll
 * objects and the table of control class names.
 */
#include "framework_fixture.h"
#include "kesto/animate/animation.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using game::controls::Button;
using game::controls::Control;
using game::controls::Point;
using game::controls::Scroll;
using game::controls::Slider;
using kesto::Atom;

// A state animation that scales the button's node from 1 to s in 0.2 s.
// (linear is the slope per second, so the first key runs straight to the
// second).
std::string StateScale(const char* state, const char* from, const char* to,
                       const char* linear = "0 0 0") {
    // For "up", the scale goes from 1 toward 1.5 at 2.5 per second, so it reaches 0.2 × 2.5 = 0.5
    // above the start exactly at the second key. At 0.1 s it is 1.25.
    return std::string("<State Name=\"") + state +
           "\"><Animation><MathVector3f><PrimitiveAnimation Target=\"\" "
           "Param=\"Scale\"><Envelope><Keys>"
           "<Key Time=\"0\" Value=\"" +
           from + "\" Linear=\"" + linear + "\"/><Key Time=\"0.2\" Value=\"" + to +
           "\"/></Keys></Envelope></PrimitiveAnimation></MathVector3f></Animation></State>";
}

class ControlsTest : public tarbell::test::FrameworkTest {
protected:
    // The play button's hit rectangle spans x 100–300 and y 550–650 around the Play node at
    // (200,600). The slider track spans x 100–500. The scroll's 900-wide content has pages 300
    // wide, so it has three pages and can move at most 600.
    ControlsTest() {
        files.Add("data/scenes/Menu.scene",
                  R"(<Scene><Node Name="Play" Position="200 600 1"/><Node Name="Track"/>
                       <Node Name="List"><Node Name="Item0"/><Node Name="Item1" Position="300 0 0"/></Node>
                     </Scene>)");
        const std::string controls =
            "<Button Name=\"play\" Node=\"Play\"><HitTest><Rectangle Value=\"100 550 200 "
            "100\"/></HitTest>"
            "<States>" +
            StateScale("normal", "1 1 1", "1 1 1") +
            StateScale("up", "1 1 1", "1.5 1.5 1", "2.5 2.5 0") +
            StateScale("disable", "0.5 0.5 1", "0.5 0.5 1") +
            "</States></Button>"
            "<Slider Name=\"volume\" Node=\"Track\"><HitTest><Rectangle Value=\"100 100 400 "
            "20\"/></HitTest></Slider>"
            "<Scroll Name=\"list\" Node=\"List\"><HitTest><Rectangle Value=\"0 200 300 "
            "300\"/></HitTest>"
            "<ContentSize Value=\"900 300\"/><PageSize Value=\"300 300\"/></Scroll>";
        files.Add("data/screens/menu.screen",
                  tarbell::test::ScreenDocument("Menu", "yes", controls));
        Start(
            R"(<Flow Start="Menu"><Entry Name="Menu"><Screen><Resource Path="data/screens/menu.screen"/></Screen></Entry></Flow>)",
            {"Menu"});
        // One frame lets the screen show its starting state before any test runs.
        Frame();
    }
    // Looks a control up on the current screen by name; the tests only ask for names the screen
    // declares.
    Control& Get(const char* name) { return *Current()->FindControl(Atom(name)); }
    Button& PlayButton() { return *Get("play").As<Button>(); }
    kesto::lib3d::node::Node& Node(const char* name) {
        return *Current()->GetRootNode().find_node(Atom(name), true);
    }
    // The tests scale x and y together, so x alone is enough to read.
    float ScaleOf(const char* name) { return Node(name).get_scale().x; }
};

// The Up animation is half way at 0.1 s and holds its end value after 0.2 s. Setting the current
// state again restarts nothing, and an undeclared state is ignored. Disabling switches to Disable,
// and enabling again returns to Normal.
TEST_F(ControlsTest, ButtonStatesPlayTheirAnimations) {
    Button& button = PlayButton();
    EXPECT_EQ(button.GetState(), Button::Normal()); // the first declared, shown at its end
    EXPECT_FLOAT_EQ(ScaleOf("Play"), 1.0f);

    button.OnEnter();
    EXPECT_EQ(button.GetState(), Button::Up());
    Frame(0.1);
    EXPECT_NEAR(ScaleOf("Play"), 1.25f, 0.01f); // half way
    Frame(0.1);
    Frame(0.1); // held at the end
    EXPECT_NEAR(ScaleOf("Play"), 1.5f, 0.001f);

    button.SetState(Button::Up()); // already current: nothing restarts
    Frame(0.05);
    EXPECT_NEAR(ScaleOf("Play"), 1.5f, 0.001f);
    button.SetState(Button::Highlight()); // not declared: ignored
    EXPECT_EQ(button.GetState(), Button::Up());

    Get("play").SetEnabled(false);
    EXPECT_EQ(button.GetState(), Button::Disable());
    Frame(0.3);
    EXPECT_NEAR(ScaleOf("Play"), 0.5f, 0.001f);
    Get("play").SetEnabled(true);
    EXPECT_EQ(button.GetState(), Button::Normal());
}

// While disabled, no handler reaches a listener and the state stays Disable. Once enabled, each
// event is heard once, and a click inside also reports clicked with the control. The click at
// (0,0) falls outside the rectangle and is dropped.
TEST_F(ControlsTest, DisabledButtonIgnoresEverything) {
    Button& button = PlayButton();
    std::vector<std::string> heard;
    button.OnPressListeners().Add([&](Point) { heard.push_back("press"); });
    button.OnReleaseListeners().Add([&](Point) { heard.push_back("release"); });
    button.OnClickListeners().Add([&](Point) { heard.push_back("click"); });
    button.OnClickedListeners().Add([&](Control&) { heard.push_back("clicked"); });
    Get("play").SetEnabled(false);
    const Point inside{150, 600};
    button.OnEnter();
    button.OnPress(inside);
    button.OnRelease(inside);
    button.OnClick(inside);
    button.OnLeave();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(button.GetState(), Button::Disable());

    Get("play").SetEnabled(true);
    button.OnPress(inside);
    button.OnRelease(inside);
    button.OnClick(inside);
    button.OnClick({0, 0}); // outside its rectangle
    EXPECT_EQ(heard, (std::vector<std::string>{"press", "release", "click", "clicked"}));
}

// After a frame, moving the node 100 to the right shifts the rectangle from x 100–300 to x
// 200–400.
TEST_F(ControlsTest, HitShapeFollowsItsNode) {
    Button& button = PlayButton();
    EXPECT_TRUE(button.GetHitShape()->Contains({150, 600}));
    Node("Play").set_position({300, 600, 1}); // 100 to the right
    Frame();
    EXPECT_FALSE(button.GetHitShape()->Contains({150, 600}));
    EXPECT_TRUE(button.GetHitShape()->Contains({250, 600}));
}

// A linked control takes its rectangle from the sprite, centred on the sprite's position. A 100 ×
// 50 sprite at (500,300) gives (450,275,100,50). At (600,300) with scale 2 it gives
// (500,250,200,100).
TEST_F(ControlsTest, LinkedControlTakesItsSpritesBounds) {
    auto* sprite = kesto::lib3d::node::create_node(&Current()->GetRootNode(), Atom("Sprite"));
    sprite->set_name(Atom("Pic"));
    static_cast<kesto::lib3d::node::Sprite*>(sprite)->set_size(100, 50);
    sprite->set_position({500, 300, 0});
    auto impl = game::controls::CreateControlImpl("Button");
    impl->SetRootNode(&Current()->GetRootNode());
    impl->SetLink(true);
    impl->SetNodeName("Pic");
    Control& linked = Current()->AddControl(
        std::make_unique<Control>(Atom("linked"), &Current()->GetRootNode(), std::move(impl)));
    Frame();
    auto* rect = dynamic_cast<game::controls::RectangleHitShape*>(linked.GetImpl().GetHitShape());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetRect(), (kesto::Rectf{450, 275, 100, 50}));
    sprite->set_position({600, 300, 0});
    sprite->set_scale({2, 2, 1});
    Frame();
    EXPECT_EQ(rect->GetRect(), (kesto::Rectf{500, 250, 200, 100}));
}

// The value is the press position along the track: (200 − 100) / 400 = 0.25. Drags beyond either
// end clamp to 1 or 0, and the release position sets the last value.
TEST_F(ControlsTest, SliderFollowsPressAndDrag) {
    Slider& slider = *Get("volume").As<Slider>();
    std::vector<double> values;
    slider.OnValueListeners().Add([&](double v) { values.push_back(v); });
    slider.OnMove({300, 110}); // passing over the track changes nothing
    EXPECT_TRUE(values.empty());
    slider.OnPress({200, 110});
    slider.OnMove({600, 110}); // held to the end of the track
    slider.OnRelease({0, 110});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_DOUBLE_EQ(values[0], 0.25);
    EXPECT_DOUBLE_EQ(values[1], 1.0);
    EXPECT_DOUBLE_EQ(values[2], 0.0);
    EXPECT_DOUBLE_EQ(slider.GetValue(), 0.0);
}

// The 10-pixel move stays under the drag threshold. Six 40-pixel moves then carry the pointer from
// 250 to 10, an offset of 240. On release, the fling lands on page 1 only and reports it once.
// Settling ends at 1 × 300.
TEST_F(ControlsTest, ScrollDragsAndLandsOnTheNextPageOnly) {
    Scroll& scroll = *Get("list").As<Scroll>();
    scroll.AddItem(Node("Item1"));
    std::vector<int> pages;
    scroll.OnPageListeners().Add([&](int page) { pages.push_back(page); });
    // A small move is not a drag yet.
    scroll.OnPress({250, 300});
    scroll.OnMove({240, 300});
    EXPECT_FALSE(scroll.IsDragging());
    // A fast fling to the left that would pass two pages.
    for (int i = 1; i <= 6; ++i) {
        Frame(0.01);
        scroll.OnMove({250.0f - 40.0f * i, 300});
    }
    EXPECT_TRUE(scroll.IsDragging());
    EXPECT_FLOAT_EQ(scroll.GetOffset().x, 240);
    EXPECT_FLOAT_EQ(Node("Item1").get_position().x, 60); // base 300 - offset 240
    scroll.OnRelease({10, 300});
    EXPECT_EQ(pages, std::vector<int>{1});
    for (int i = 0; i < 200; ++i)
        Frame(0.05);
    EXPECT_FLOAT_EQ(scroll.GetOffset().x, 300);
    EXPECT_EQ(scroll.GetPage(), 1);
}

// Content smaller than the 300 × 300 view leaves nothing to scroll. The offset stays at 0 and the
// item keeps its position and visibility.
TEST(Scroll, ContentSmallerThanTheViewNeverMoves) {
    Scroll scroll;
    scroll.SetHitShape(
        std::make_unique<game::controls::RectangleHitShape>(kesto::Rectf{0, 0, 300, 300}));
    scroll.SetContentSize({200, 100});
    kesto::lib3d::node::Node item(Atom("item"));
    item.set_position({10, 20, 3});
    scroll.AddItem(item, kesto::Rectf{0, 0, 50, 50});
    scroll.OnPress({100, 100});
    scroll.OnMove({10, 10});
    scroll.OnRelease({0, 0});
    for (int i = 0; i < 10; ++i)
        scroll.Update(0.1);
    EXPECT_FLOAT_EQ(scroll.GetOffset().x, 0);
    EXPECT_FLOAT_EQ(scroll.GetOffset().y, 0);
    EXPECT_EQ(item.get_position(), kesto::Vector3f(10, 20, 3));
    EXPECT_TRUE(item.is_visible());
}

// An item shows only while its rectangle lies wholly within the view. At offset 250, near spans
// −250 to −150 and is hidden, while far spans 150–250 and is shown. The offset clamps to between 0
// and the content size minus the view: 900 − 300 = 600 in x, 0 in y.
TEST(Scroll, ClippedItemsShowOnlyWhollyInside) {
    Scroll scroll;
    scroll.SetHitShape(
        std::make_unique<game::controls::RectangleHitShape>(kesto::Rectf{0, 0, 300, 300}));
    scroll.SetContentSize({900, 300});
    kesto::lib3d::node::Node near(Atom("near")), far(Atom("far"));
    far.set_position({400, 0, 0});
    scroll.AddItem(near, kesto::Rectf{0, 0, 100, 100});
    scroll.AddItem(far, kesto::Rectf{400, 0, 100, 100});
    EXPECT_TRUE(near.is_visible());
    EXPECT_FALSE(far.is_visible());
    scroll.SetOffset({250, 0});
    EXPECT_FALSE(near.is_visible());
    EXPECT_TRUE(far.is_visible());
    EXPECT_FLOAT_EQ(far.get_position().x, 150);
    scroll.SetOffset({5000, -20}); // limited to the content
    EXPECT_FLOAT_EQ(scroll.GetOffset().x, 600);
    EXPECT_FLOAT_EQ(scroll.GetOffset().y, 0);
}

// Every listed class name builds an impl that reports that same name. The lookup is
// case-sensitive, and Label is not a control class.
TEST(ControlClasses, TableInOrder) {
    const char* names[] = {
        "Button", "Scroll", "Slider", "MoveButton", "TagButton", "MouseEventForward", "PanArea"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto impl = game::controls::CreateControlImpl(name);
        ASSERT_NE(impl, nullptr);
        EXPECT_EQ(impl->GetClassName(), Atom(name));
    }
    EXPECT_EQ(game::controls::CreateControlImpl("button"), nullptr);
    EXPECT_FALSE(game::controls::IsControlClass("Label"));
}

TEST(ControlClasses, PointerHelpersTellTheirListeners) {
    for (const char* name : {"TagButton", "MouseEventForward", "PanArea", "MoveButton"}) {
        SCOPED_TRACE(name);
        // These controls are built with no root node.
        Control control(Atom("c"), nullptr, game::controls::CreateControlImpl(name));
        std::vector<std::string> heard;
        auto& impl = control.GetImpl();
        auto add = [&](auto& events) {
            events.OnPressListeners().Add([&](Point) { heard.push_back("press"); });
            events.OnMoveListeners().Add([&](Point) { heard.push_back("move"); });
            events.OnReleaseListeners().Add([&](Point) { heard.push_back("release"); });
        };
        // MoveButton carries its own listener sets; the other helpers expose them through
        // PointerEventsImpl.
        if (auto* m = control.As<game::controls::MoveButton>())
            add(*m);
        else
            add(*control.As<game::controls::PointerEventsImpl>());
        impl.OnPress({1, 1});
        impl.OnMove({2, 2});
        impl.OnRelease({3, 3});
        // After disabling, the press that follows must not reach any listener.
        control.SetEnabled(false);
        impl.OnPress({1, 1});
        EXPECT_EQ(heard, (std::vector<std::string>{"press", "move", "release"}));
    }
}

} // namespace
