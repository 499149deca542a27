// Links between shapes and the groups they make.

#include "level_fixture.h"

#include "physics/joint.h"

#include <cmath>

namespace tarbell::level_test {
namespace {

// An obstacle outside the coloured family that refuses to link with its own
// kind, as stones do.
class Obstacle : public Shape {
public:
    // Places the obstacle at the given point under the level's context with the atom Obstacle; the
    // trailing false is passed to Shape as it stands.
    explicit Obstacle(Level& level, kesto::Vector2f at)
        : Shape(level.Context(), kesto::Atom("Obstacle"), {at}, false) {}
    // Kind 2 is the value that CanLinkWith below refuses and that the stone click test expects
    // back as click.kind, alongside ClickResult::NotColoured.
    int Kind() const override { return 2; }
    std::string ColourName() const override { return "Gray"; }
    float LinkInset() const override { return 13.0f; }
    // Keeps every rule of the base class and adds one more: no link with another kind-2 shape. So
    // the two obstacles, 70 apart, stay unlinked while each still links with the reds.
    bool CanLinkWith(const Shape& other) const override {
        return Shape::CanLinkWith(other) && other.Kind() != 2;
    }
    bool OnRemove() override { return false; }
};

// The level takes ownership of the new obstacle, and the returned reference is the only handle the
// caller keeps.
Shape& AddObstacle(Level& level, kesto::Vector2f at) {
    auto shape = std::make_unique<Obstacle>(level, at);
    return level.AddShape(std::move(shape));
}

// Keeps the input order, so group and neighbour orders can be compared as plain string vectors.
std::vector<std::string> Names(const std::vector<Shape*>& shapes) {
    std::vector<std::string> names;
    for (const Shape* s : shapes)
        names.push_back(s->get_name().str());
    return names;
}

// The cases show the clamp. 10 and 70 rise to 72.25, 80 stays 80, and 85 and 120 end at 85, which
// is also the reach that link formation uses.
TEST_F(LevelTest, RestLengthIsTheDistanceKeptWithinItsBounds) {
    Load(LevelXml(Properties({}), ""));
    struct Case {
        float distance, rest;
    };
    for (Case c : {Case{10, 72.25f}, Case{70, 72.25f}, Case{80, 80}, Case{85, 85}, Case{120, 85}})
        EXPECT_FLOAT_EQ(level().Links().RestLength(c.distance), c.rest) << c.distance;
}

// A and B are 70 apart, inside the 85 reach. B and Far are 96 apart, beyond it. So exactly one
// spring forms, with rest length 72.25 because 70 falls below the lower bound.
TEST_F(LevelTest, CloseShapesLinkWithASpringAndAPicture) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(0), 200, 100) +
                                                      ShapeItem("B", Colour(2), 270, 100) +
                                                      ShapeItem("Far", Colour(2), 366, 100))));
    Step();
    const LinkGraph& links = level().Links();
    ASSERT_EQ(links.LinkCount(), 1u); // B and Far are 96 apart
    const Link& link = *links.Links()[0];
    // The link's ends come out as A then B, but AreLinked accepts the pair in either order.
    EXPECT_EQ(link.first, Named("A"));
    EXPECT_EQ(link.second, Named("B"));
    EXPECT_TRUE(links.AreLinked(*Named("B"), *Named("A")));
    ASSERT_NE(link.joint, nullptr);
    EXPECT_NEAR(link.joint->get_length(), 72.25f, 1e-3f);
    EXPECT_FLOAT_EQ(link.joint->get_frequency(), 7.5f);
    EXPECT_FLOAT_EQ(link.joint->get_damping_ratio(), 0.5f);

    kesto::lib3d::node::Node* picture = link.picture.get();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->get_name(), kesto::Atom("Link"));
    EXPECT_EQ(picture->get_parent(), root.find_node(kesto::Atom("LinksLayer"), true));
    // A second step is needed because pictures follow the sprite positions of the frame, not the
    // ones from when the link formed.
    Step(); // pictures follow the shapes' sprites of the frame
    kesto::Vector2f a = Named("A")->SpritePosition(), b = Named("B")->SpritePosition();
    float d = std::hypot(a.x - b.x, a.y - b.y);
    EXPECT_NEAR(picture->get_position().x, (a.x + b.x) / 2, 1e-3f);
    EXPECT_FLOAT_EQ(picture->get_position().z, 11.0f);
    EXPECT_NEAR(picture->get_scale().x, (d - 20.0f) / 65.0f, 1e-4f);
    EXPECT_FLOAT_EQ(picture->get_scale().y, 1.3f);
    // B sits 70 to the right of A, so the direction from B towards A is atan2(0, -70). That angle
    // is ±pi, hence the fabs.
    EXPECT_NEAR(std::fabs(picture->get_rotation().z), 3.14159f, 1e-3f); // from B towards A

    // The spring pushes the touching pair apart towards its rest length.
    Simulate(2.0f);
    // The pair starts 70 apart and is pushed towards 72.25, so after two seconds the gap has grown
    // past 71.
    EXPECT_GT(Named("B")->X() - Named("A")->X(), 71.0f);
    EXPECT_EQ(links.LinkCount(), 1u); // and nothing links twice
}

// The walk is depth-first in neighbour order. From A it goes to B, then to B's D, then back to A's
// C, giving A, B, D, C. From D the order is D, B, A, C. Each member reports the full size of 4.
TEST_F(LevelTest, GroupsFollowLinksOfTheirOwnColourDepthFirst) {
    // A-B, A-C and B-D are linked; B-C are 99 apart. Neighbours: A [B, C],
    // B [A, D].
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(0), 300, 300) +
                                                      ShapeItem("B", Colour(0), 370, 300) +
                                                      ShapeItem("C", Colour(0), 300, 370) +
                                                      ShapeItem("D", Colour(0), 440, 300))));
    Step();
    EXPECT_EQ(Names(FindGroup(level().Links(), *Named("A"))), (std::vector<std::string>{"A", "B", "D", "C"}));
    EXPECT_EQ(Names(FindGroup(level().Links(), *Named("D"))), (std::vector<std::string>{"D", "B", "A", "C"}));
    for (const char* name : {"A", "B", "C", "D"})
        EXPECT_EQ(Named(name)->GroupSize(), 4) << name;
}

// Links form whatever the colour, but groups follow only links of the same colour. R1 and R2 are
// 140 apart and unlinked, so each red stands alone. Clicking R1 gives TooSmall, and it is not
// groupable.
TEST_F(LevelTest, AnotherColourLinksButBreaksTheGroup) {
    // Red - blue - red in a row: all linked, each red alone in its group.
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("R1", Colour(0), 200, 100) +
                                                      ShapeItem("B", Colour(2), 270, 100) +
                                                      ShapeItem("R2", Colour(0), 340, 100))));
    Step();
    EXPECT_EQ(level().Links().LinkCount(), 2u);
    EXPECT_EQ(Names(FindGroup(level().Links(), *Named("R1"))), (std::vector<std::string>{"R1"}));
    EXPECT_EQ(Names(FindGroup(level().Links(), *Named("B"))), (std::vector<std::string>{"B"}));
    EXPECT_EQ(ClickAt(200, 100).result, ClickResult::TooSmall);
    auto* r1 = Named("R1")->AsColoured();
    ASSERT_NE(r1, nullptr);
    EXPECT_FALSE(r1->IsGroupable());
}

// The obstacles link to the reds on either side, yet a walk started from a stone stays at one
// member, and a walk from R1 does not pass through the stone.
TEST_F(LevelTest, ShapesOutsideTheColouredFamilyStartWalksButAreNeverEntered) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("R1", Colour(0), 200, 100) +
                                                      ShapeItem("R2", Colour(0), 340, 100))));
    Shape& stone = AddObstacle(level(), {270, 100});
    Shape& other = AddObstacle(level(), {270, 170});
    Step();
    EXPECT_TRUE(level().Links().AreLinked(*Named("R1"), stone));
    EXPECT_TRUE(level().Links().AreLinked(stone, *Named("R2")));
    EXPECT_FALSE(level().Links().AreLinked(stone, other)); // obstacles refuse each other
    EXPECT_EQ(FindGroup(level().Links(), stone).size(), 1u);
    EXPECT_EQ(FindGroup(level().Links(), *Named("R1")).size(), 1u);
    ClickOutcome click = ClickAt(270, 100);
    EXPECT_EQ(click.result, ClickResult::NotColoured);
    EXPECT_EQ(click.kind, 2);
}

// N has colour 1 and is placed where B is. TransferLinks moves A-B and B-D onto N, so the count
// stays 3 and B is left with no neighbours. N also takes B's old slot in A's list, giving [N, C],
// and every moved link keeps a live joint.
TEST_F(LevelTest, UnlinkingAndTransferKeepBothSidesInStep) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(0), 300, 300) +
                                                      ShapeItem("B", Colour(0), 370, 300) +
                                                      ShapeItem("C", Colour(0), 300, 370) +
                                                      ShapeItem("D", Colour(0), 440, 300))));
    Step();
    LinkGraph& links = level().Links();
    Shape& a = *Named("A");
    Shape& b = *Named("B");
    Shape& d = *Named("D");

    auto fresh = std::make_unique<ColouredShape>(level().Context(), kesto::Atom("N"), 1);
    fresh->Place(b.Position());
    Shape& n = level().AddShape(std::move(fresh));
    links.TransferLinks(b, n);
    EXPECT_EQ(links.LinkCount(), 3u);
    EXPECT_TRUE(links.Neighbours(b).empty());
    EXPECT_EQ(Names(links.Neighbours(n)), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(Names(links.Neighbours(a)), (std::vector<std::string>{"N", "C"}));
    for (const auto& link : links.Links()) {
        EXPECT_NE(link->first, &b);
        EXPECT_NE(link->second, &b);
        ASSERT_NE(link->joint, nullptr);
        EXPECT_NE(link->joint->get_joint(), nullptr);
    }

    // This drops A-N and A-C at once from both sides, leaving only N-D.
    links.UnlinkAll(a);
    EXPECT_TRUE(links.Neighbours(a).empty());
    EXPECT_EQ(Names(links.Neighbours(n)), (std::vector<std::string>{"D"}));
    EXPECT_TRUE(links.Neighbours(*Named("C")).empty());
    EXPECT_EQ(links.LinkCount(), 1u);
    links.Unlink(d, n);
    EXPECT_EQ(links.LinkCount(), 0u);
    // Unlinking a pair that is no longer linked must be tolerated and change nothing.
    links.Unlink(d, n); // nothing left to undo
}

} // namespace
} // namespace tarbell::level_test
