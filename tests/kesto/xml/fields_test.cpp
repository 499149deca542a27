/*
 * Tests Fields<T> tables, which map attribute names to members or to setter lambdas, and element
 * names to child vectors or single child members, each read with its own table. An on_end hook
 * checks the finished element. TableObject binds a table to one instance and is handed to
 * parse_memory together with the expected root name. A refusal makes the load return false and
 * logs the refused name, then each enclosing element out to the root. Each table is built once in
 * a function-local static and shared by every load.
 */
#include "kesto/xml/fields.h"
#include "kesto/xml/stream_resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kesto;
using namespace kesto::xml;

namespace {

// A small atlas-like format written the way every strict reader is.
struct FrameDef {
    std::string name;
    Recti rect;
    // Stays false when the attribute is absent.
    bool rotated = false;
};

struct AtlasDef {
    std::string picture;
    Vector2f pivot;
    // Keeps 100 unless a scale attribute passes the setter below.
    int scale_percent = 100;
    // One entry is appended per Frame element, in document order.
    std::vector<FrameDef> frames;
    // Filled from a single Cover element, read with the same table as each frame.
    FrameDef cover;
};

// The static is built on first call; C++ makes that initialisation thread-safe.
const Fields<FrameDef>& frame_fields() {
    static const Fields<FrameDef> table = Fields<FrameDef>()
                                              .attribute("name", &FrameDef::name)
                                              .attribute("rect", &FrameDef::rect)
                                              .attribute("rotated", &FrameDef::rotated)
                                              .on_end([](FrameDef& f, Provider&) {
                                                  // Runs when a Frame element ends. Returning false
                                                  // refuses a frame with no name, and that refusal is
                                                  // logged under Frame.
                                                  return !f.name.empty();
                                              });
    return table;
}

const Fields<AtlasDef>& atlas_fields() {
    static const Fields<AtlasDef> table =
        Fields<AtlasDef>()
            .attribute("picture", &AtlasDef::picture)
            .attribute("pivot", &AtlasDef::pivot)
            .attribute("scale",
                       [](AtlasDef& a, std::string_view value) {
                           // The setter parses a float, refuses anything not positive, and stores
                           // a rounded percent. For example, "0.5" gives 0.5*100+0.5 = 50.5, which
                           // truncates to 50, and "1.234" gives 123.9, which truncates to 123.
                           float scale;
                           if (!convert(value, scale) || scale <= 0)
                               return false;
                           a.scale_percent = int(scale * 100 + 0.5f);
                           return true;
                       })
            .children("Frame", &AtlasDef::frames, frame_fields())
            .child("Cover", &AtlasDef::cover, frame_fields());
    return table;
}

bool load(std::string_view xml, AtlasDef& def) {
    TableObject<AtlasDef> reader(def, atlas_fields());
    // The root element must be named "Atlas"; "atlas.xml" is the name used in messages.
    return parse_memory(xml, "Atlas", reader, "atlas.xml");
}

} // namespace

TEST(Fields, ReadsMembersSettersAndChildrenThroughTables) {
    tarbell::test::LogCapture log;
    AtlasDef def;
    // The pivot is accepted with a comma and a space, and rotated is accepted as "True". The "yes"
    // case below shows that not every truthy word is taken.
    ASSERT_TRUE(load("<Atlas picture=\"shapes.png\" pivot=\"0.5, 1\" scale=\"0.5\">\n"
                     "  <Frame name=\"red\" rect=\"0 0 32 32\"/>\n"
                     "  <Frame name=\"blue\" rect=\"32 0 32 32\" rotated=\"True\"/>\n"
                     "  <Cover name=\"c\" rect=\"1 2 3 4\"/>\n"
                     "</Atlas>",
                     def));
    EXPECT_EQ(def.picture, "shapes.png");
    EXPECT_EQ(def.pivot, (Vector2f{0.5f, 1}));
    EXPECT_EQ(def.scale_percent, 50);
    ASSERT_EQ(def.frames.size(), 2u);
    EXPECT_EQ(def.frames[1].name, "blue");
    EXPECT_EQ(def.frames[1].rect, (Recti{32, 0, 32, 32}));
    EXPECT_TRUE(def.frames[1].rotated);
    EXPECT_EQ(def.cover.rect, (Recti{1, 2, 3, 4}));
    // A successful load logs nothing.
    EXPECT_EQ(log.text(), "");
}

TEST(Fields, UnknownNamesAndBadValuesFailAndLogTheName) {
    tarbell::test::LogCapture log;
    struct Case {
        const char* xml;
        const char* logged;
    } cases[] = {
        {"<Atlas colour=\"1\"/>", "colour\nAtlas\n"},
        {"<Atlas><Frame name=\"a\" size=\"1\"/></Atlas>", "size\nFrame\nAtlas\n"},
        {"<Atlas><Sprite/></Atlas>", "Sprite\nAtlas\n"},
        {"<Atlas scale=\"-1\"/>", "scale\nAtlas\n"},
        {"<Atlas><Frame name=\"a\" rotated=\"yes\"/></Atlas>", "rotated\nFrame\nAtlas\n"},
        {"<Atlas><Frame name=\"a\" rect=\"1 2 3\"/></Atlas>", "rect\nFrame\nAtlas\n"},
        // The end check refuses a frame without a name; the element that
        // holds it is the one reported.
        {"<Atlas><Frame rect=\"1 2 3 4\"/></Atlas>", "Frame\nAtlas\n"},
    };
    // Each case refuses at one point and logs the refused name first, then every enclosing element
    // outward.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        log.clear();
        AtlasDef def;
        EXPECT_FALSE(load(c.xml, def));
        EXPECT_EQ(log.text(), c.logged);
    }
    // Node names and attribute names are looked up separately: Frame is registered only as an
    // element.
    EXPECT_TRUE(atlas_fields().knows_node("Frame"));
    EXPECT_FALSE(atlas_fields().knows_attribute("Frame"));
}

namespace {

// Names of every length the lookup compares differently, with near misses
// that share the length and the first and last byte.
struct Shape {
    // The matched names have lengths 1, 3, 4, 7, 8 and 13. The tile_offset member is bound to the
    // name "tile_offset_x".
    int x = 0, pos = 0, rect = 0, rotated = 0, position = 0, tile_offset = 0;
};

const Fields<Shape>& shape_fields() {
    static const Fields<Shape> table = Fields<Shape>()
                                           .attribute("x", &Shape::x)
                                           .attribute("pos", &Shape::pos)
                                           .attribute("rect", &Shape::rect)
                                           .attribute("rotated", &Shape::rotated)
                                           .attribute("position", &Shape::position)
                                           .attribute("tile_offset_x", &Shape::tile_offset);
    return table;
}

bool load_shape(const std::string& xml, Shape& shape) {
    TableObject<Shape> reader(shape, shape_fields());
    return parse_memory(xml, "Shape", reader, "shape.xml");
}

} // namespace

// The same values must land in the same members whatever order the attributes come in.
TEST(Fields, AttributesMatchByTheirWholeNameInAnyOrder) {
    tarbell::test::LogCapture log;
    for (const char* xml :
         {"<Shape x=\"1\" pos=\"2\" rect=\"3\" rotated=\"4\" position=\"5\" tile_offset_x=\"6\"/>",
          "<Shape tile_offset_x=\"6\" position=\"5\" rotated=\"4\" rect=\"3\" pos=\"2\" x=\"1\"/>",
          "<Shape rect=\"3\" x=\"1\" tile_offset_x=\"6\" pos=\"2\" position=\"5\" "
          "rotated=\"4\"/>"}) {
        SCOPED_TRACE(xml);
        Shape s;
        ASSERT_TRUE(load_shape(xml, s));
        EXPECT_EQ((std::array{s.x, s.pos, s.rect, s.rotated, s.position, s.tile_offset}),
                  (std::array{1, 2, 3, 4, 5, 6}));
    }
    // Each near miss has the length and the first and last byte of a real name, for example "rest"
    // against "rect". Only a whole-name match is accepted.
    for (const char* near : {"pXs", "rest", "rXtated", "rotaXed", "pXsition", "positXon",
                             "tile-offset_x", "tile_offset-x"}) {
        SCOPED_TRACE(near);
        log.clear();
        Shape s;
        // A valid x comes first, so the refusal comes from the near miss and not from an empty
        // element.
        EXPECT_FALSE(load_shape(std::string("<Shape x=\"1\" ") + near + "=\"2\"/>", s));
        EXPECT_EQ(log.text(), std::string(near) + "\nShape\n");
    }
}
