// Link formation finds its close pairs through a grid; what it makes must
// be exactly what checking every pair in list order makes, creation order
// included (the order of joint creation changes the simulation).

#include "level/link_candidates.h"
#include "level_fixture.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace tarbell::level_test {
namespace {

using Pair = std::pair<const Shape*, const Shape*>;

std::vector<Pair> Made(const LinkGraph& links, std::size_t from = 0) {
    std::vector<Pair> made;
    for (std::size_t k = from; k < links.Links().size(); ++k)
        made.emplace_back(links.Links()[k]->first, links.Links()[k]->second);
    return made;
}

// Every pair, a before b in list order, close enough and not yet linked.
std::vector<Pair> EveryPair(const std::vector<Shape*>& shapes, const LinkGraph& links,
                            float reach) {
    std::vector<Pair> expected;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            float dx = shapes[i]->X() - shapes[j]->X(), dy = shapes[i]->Y() - shapes[j]->Y();
            if (dx * dx + dy * dy <= reach * reach && !links.AreLinked(*shapes[i], *shapes[j]))
                expected.emplace_back(shapes[i], shapes[j]);
        }
    return expected;
}

TEST_F(LevelTest, LinksFormInTheOrderOfAFullPairScan) {
    Load(LevelXml(Properties({}), ""));
    std::vector<Shape*> shapes;
    auto add = [&](float x, float y) {
        auto shape = std::make_unique<ColouredShape>(level().Context(), kesto::Atom("S"),
                                                     static_cast<int>(shapes.size() % 4));
        shape->Place({x, y});
        shapes.push_back(&level().AddShape(std::move(shape)));
    };
    // A crowd in no particular order, with shared x and y values.
    std::mt19937 generator(17);
    std::uniform_int_distribution<int> coarse(0, 60);
    std::uniform_real_distribution<float> fine(0.0f, 700.0f);
    for (int i = 0; i < 160; ++i) {
        float x = i % 3 == 0 ? static_cast<float>(coarse(generator) * 10) : fine(generator);
        add(x, fine(generator));
    }
    add(1000, 100); // exactly at reach, both ways
    add(1085, 100);
    add(1000, 185);
    add(1085.01f, 185); // just beyond reach of the one above it
    // A pair linked before the scan is not linked again.
    LinkGraph& links = level().Links();
    links.MakeLink(*shapes[7], *shapes[3]);

    std::size_t before = links.LinkCount();
    std::vector<Pair> expected = EveryPair(shapes, links, 85.0f);
    links.FormLinks(shapes);
    EXPECT_EQ(Made(links, before), expected);
    EXPECT_GT(expected.size(), 100u);
    const std::size_t n = shapes.size();
    EXPECT_TRUE(links.AreLinked(*shapes[n - 4], *shapes[n - 3]));
    EXPECT_TRUE(links.AreLinked(*shapes[n - 4], *shapes[n - 2]));
    EXPECT_FALSE(links.AreLinked(*shapes[n - 2], *shapes[n - 1]));

    // Two shapes flung far away and close to each other, and one far below:
    // the grid must neither grow huge nor lose them. A second pass links
    // only them.
    add(3.0e7f, 50);
    add(3.0e7f + 60, 50);
    add(-5.0e6f, -4.0e6f);
    add(-5.0e6f, -4.0e6f + 80);
    before = links.LinkCount();
    expected = EveryPair(shapes, links, 85.0f);
    links.FormLinks(shapes);
    EXPECT_EQ(Made(links, before), expected);
    EXPECT_EQ(expected.size(), 2u);
}

// Shapes that refuse each other stay apart, and an empty or single-shape
// field makes nothing.
TEST_F(LevelTest, LinkFormationAsksEachPairWhetherItLinks) {
    Load(LevelXml(
        Properties({}),
        Layer("Shapes", ShapeItem("Ice1", "shapes/field/c/IceCubePowerup/0", 300, 300) +
                            ShapeItem("Ice2", "shapes/field/c/IceCubePowerup/1", 370, 300) +
                            ShapeItem("Plain", Colour(2), 335, 240) +
                            ShapeItem("Stone1", "shapes/field/obstacle/Stone/3/land", 600, 300) +
                            ShapeItem("Stone2", "shapes/field/obstacle/Stone/3/land", 670, 300))));
    level().Links().FormLinks({});
    level().Links().FormLinks({Named("Ice1")});
    EXPECT_EQ(level().Links().LinkCount(), 0u);
    Step();
    const LinkGraph& links = level().Links();
    EXPECT_FALSE(links.AreLinked(*Named("Ice1"), *Named("Ice2")));
    EXPECT_TRUE(links.AreLinked(*Named("Ice1"), *Named("Plain")));
    EXPECT_TRUE(links.AreLinked(*Named("Ice2"), *Named("Plain")));
    EXPECT_FALSE(links.AreLinked(*Named("Stone1"), *Named("Stone2")));
    EXPECT_EQ(links.LinkCount(), 2u);
}

// A link picture follows its pair: moved along when both ends move alike,
// turned and stretched when they do not.
TEST_F(LevelTest, LinkPicturesFollowTheirPair) {
    Load(LevelXml(Properties({}), Layer("Shapes", ShapeItem("A", Colour(0), 300, 300) +
                                                      ShapeItem("B", Colour(1), 360, 340))));
    Step();
    LinkGraph& links = level().Links();
    ASSERT_EQ(links.LinkCount(), 1u);
    kesto::lib3d::node::Node& picture = *links.Links()[0]->picture.get();
    Shape& a = *Named("A");
    Shape& b = *Named("B");
    auto expectBetween = [&](const char* when) {
        kesto::Vector2f p = a.SpritePosition(), q = b.SpritePosition(), d = p - q;
        EXPECT_FLOAT_EQ(picture.get_position().x, (p.x + q.x) * 0.5f) << when;
        EXPECT_FLOAT_EQ(picture.get_position().y, (p.y + q.y) * 0.5f) << when;
        EXPECT_FLOAT_EQ(picture.get_rotation().z, std::atan2(d.y, d.x)) << when;
        EXPECT_FLOAT_EQ(picture.get_scale().x, (std::hypot(d.x, d.y) - 20.0f) / 65.0f) << when;
    };
    links.UpdatePictures();
    expectBetween("linked");
    a.Place(a.Position() + kesto::Vector2f{10, 5});
    b.Place(b.Position() + kesto::Vector2f{10, 5});
    links.UpdatePictures();
    expectBetween("moved alike");
    b.Place(b.Position() + kesto::Vector2f{-30, 12});
    links.UpdatePictures();
    expectBetween("one end moved");
}

// The walk a recursive search makes, for comparison.
void Walk(const LinkGraph& links, Shape& s, std::vector<Shape*>& seen) {
    for (Shape* n : links.Neighbours(s))
        if (n->IsKind(0) && s.Colour() >= 0 && n->Colour() == s.Colour() &&
            std::find(seen.begin(), seen.end(), n) == seen.end()) {
            seen.push_back(n);
            Walk(links, *n, seen);
        }
}

// Groups small and large (past the size where membership gets a set),
// with cycles and other colours mixed in, come out as a recursive walk
// finds them.
TEST_F(LevelTest, GroupsOfAnySizeAreWalkedDepthFirst) {
    Load(LevelXml(Properties({}), ""));
    std::vector<Shape*> shapes;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            int colour = (row * 8 + column) % 11 == 0 ? 2 : column < 2 ? 1 : 0;
            auto shape =
                std::make_unique<ColouredShape>(level().Context(), kesto::Atom("S"), colour);
            shape->Place({100.0f + 75.0f * column, 100.0f + 75.0f * row});
            shapes.push_back(&level().AddShape(std::move(shape)));
        }
    level().Links().FormLinks(shapes);
    for (Shape* start : {shapes[1], shapes[9], shapes[30], shapes[0]}) {
        std::vector<Shape*> expected{start};
        Walk(level().Links(), *start, expected);
        EXPECT_EQ(FindGroup(level().Links(), *start), expected);
    }
    EXPECT_GT(FindGroup(level().Links(), *shapes[30]).size(), 30u);
}

// Frame after frame of a field that jitters, with shapes that jump, come,
// go and lose their links: the candidates are always exactly the unlinked
// pairs within reach, in scan order, and a still field is not scanned again.
TEST_F(LevelTest, LinkCandidatesFollowAMovingFieldExactly) {
    Load(LevelXml(Properties({}), ""));
    LinkGraph& links = level().Links();
    std::vector<Shape*> shapes;
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> field(0.0f, 900.0f);
    std::uniform_real_distribution<float> jitter(-1.5f, 1.5f);
    std::uniform_int_distribution<int> dice(0, 99);
    auto add = [&] {
        auto shape = std::make_unique<ColouredShape>(level().Context(), kesto::Atom("S"), 0);
        float x = field(generator);
        shape->Place({x, field(generator)});
        shapes.push_back(&level().AddShape(std::move(shape)));
    };
    for (int i = 0; i < 120; ++i)
        add();

    LinkCandidates candidates(85.0f);
    using IndexPair = LinkCandidates::Pair;
    int followed = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const int event = dice(generator);
        if (event < 3) {
            add();
        } else if (event < 6 && shapes.size() > 10) {
            std::size_t k = static_cast<std::size_t>(dice(generator)) % shapes.size();
            links.UnlinkAll(*shapes[k]);
            shapes.erase(shapes.begin() +
                         static_cast<std::ptrdiff_t>(k)); // the level keeps it; the list does not
        } else if (event < 9 && !links.Links().empty()) {
            const Link& link =
                *links.Links()[static_cast<std::size_t>(dice(generator)) % links.Links().size()];
            links.Unlink(*link.first, *link.second);
        }
        for (Shape* shape : shapes) {
            kesto::Vector2f p = shape->Position();
            const int roll = dice(generator);
            if (roll < 2) // a jump across the field
                p = {field(generator), field(generator)};
            else if (roll < 40)
                p = {p.x + jitter(generator), p.y + jitter(generator)};
            shape->Place(p);
        }

        std::vector<IndexPair> expected;
        for (std::size_t i = 0; i < shapes.size(); ++i)
            for (std::size_t j = i + 1; j < shapes.size(); ++j) {
                float dx = shapes[i]->X() - shapes[j]->X(), dy = shapes[i]->Y() - shapes[j]->Y();
                if (dx * dx + dy * dy <= 85.0f * 85.0f && !links.AreLinked(*shapes[i], *shapes[j]))
                    expected.push_back({static_cast<int>(i), static_cast<int>(j)});
            }
        const std::vector<IndexPair>& found = candidates.Find(shapes, links);
        ASSERT_EQ(found, expected) << "frame " << frame;
        followed += !candidates.LastWasFullScan();
        // Link every other pair found, as a field of picky shapes would.
        for (std::size_t k = 0; k < found.size(); k += 2)
            links.MakeLink(*shapes[static_cast<std::size_t>(found[k].first)],
                           *shapes[static_cast<std::size_t>(found[k].second)]);
        candidates.Linked(links.Version());
    }
    EXPECT_GT(followed, 100);

    // Standing still: no more full scans.
    candidates.Find(shapes, links);
    candidates.Linked(links.Version());
    candidates.Find(shapes, links);
    EXPECT_FALSE(candidates.LastWasFullScan());
}

} // namespace
} // namespace tarbell::level_test
