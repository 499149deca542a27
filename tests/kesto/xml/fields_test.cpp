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
    bool rotated = false;
};

struct AtlasDef {
    std::string picture;
    Vector2f pivot;
    int scale_percent = 100;
    std::vector<FrameDef> frames;
    FrameDef cover;
};

const Fields<FrameDef>& frame_fields() {
    static const Fields<FrameDef> table = Fields<FrameDef>()
                                              .attribute("name", &FrameDef::name)
                                              .attribute("rect", &FrameDef::rect)
                                              .attribute("rotated", &FrameDef::rotated)
                                              .on_end([](FrameDef& f, Provider&) {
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
    return parse_memory(xml, "Atlas", reader, "atlas.xml");
}

} // namespace

TEST(Fields, ReadsMembersSettersAndChildrenThroughTables) {
    tarbell::test::LogCapture log;
    AtlasDef def;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        log.clear();
        AtlasDef def;
        EXPECT_FALSE(load(c.xml, def));
        EXPECT_EQ(log.text(), c.logged);
    }
    EXPECT_TRUE(atlas_fields().knows_node("Frame"));
    EXPECT_FALSE(atlas_fields().knows_attribute("Frame"));
}
