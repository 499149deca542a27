// Link formation finds its close pairs through a grid; what it makes must
// be exactly what checking every pair in list order makes, creation order
// included (the order of joint creation changes the simulation).

#include "level_fixture.h"

#include <random>
#include <utility>
#include <vector>

namespace level_test {
namespace {

using Pair = std::pair<const Shape*, const Shape*>;

std::vector<Pair> Made(const LinkGraph& links, std::size_t from = 0) {
    std::vector<Pair> made;
    for (std::size_t k = from; k < links.Links().size(); ++k)
        made.emplace_back(links.Links()[k]->first, links.Links()[k]->second);
    return made;
}

// Every pair, a before b in list order, close enough and not yet linked.
std::vector<Pair> EveryPair(const std::vector<Shape*>& shapes, const LinkGraph& links, float reach) {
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
        auto shape = std::make_unique<ColouredShape>(level(), kesto::Atom("S"), static_cast<int>(shapes.size() % 4));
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
    Load(LevelXml(Properties({}),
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

} // namespace
} // namespace level_test
