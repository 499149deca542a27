/*
 * Checks the texture atlas. parse_atlas_definition reads an Atlas element into a texture source
 * and named frame rectangles, logging and returning false on anything it does not know.
 * TextureAtlasRep::share loads a .atlas file, its texture and its frames, and repeated calls for
 * one name return the same rep. GetFrame finds frames by index or name, and frame_uv turns a
 * frame's pixel rectangle into coordinates on the padded texture. The fixture installs fake
 * pictures and a path scope before any atlas is loaded.
 */
#include "fake_pictures.h"

#include "kesto/lib3d/material/atlas.h"
#include "kesto/resource/resource.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace material = kesto::lib3d::material;
using kesto::Atom;
using kesto::Recti;
using material::AtlasDefinition;
using material::TextureAtlasRep;
using tarbell::test::LogCapture;

namespace {

TEST(AtlasDefinition, ReadsFramesInFileOrder) {
    AtlasDefinition def;
    // Rect takes four numbers separated either by spaces or by commas.
    ASSERT_TRUE(material::parse_atlas_definition(
        R"(<Atlas TextureSrc="a/b"><Frame Name="x" X="1" Y="2" Width="3" Height="4"/>)"
        R"(<Frame Name="y" Rect="5 6 7 8"/><Frame Name="z" Rect="1,1,1,1" X="9"/></Atlas>)",
        def, "t.atlas"));
    EXPECT_EQ(def.texture_src, "a/b");
    ASSERT_EQ(def.frames.size(), 3u);
    EXPECT_EQ(def.frames[0].name, Atom("x"));
    EXPECT_EQ(def.frames[0].rect, (Recti{1, 2, 3, 4}));
    EXPECT_EQ(def.frames[1].rect, (Recti{5, 6, 7, 8}));
    EXPECT_EQ(def.frames[2].rect, (Recti{9, 1, 1, 1})); // later attributes win
}

TEST(AtlasDefinition, RejectsWhatItDoesNotKnow) {
    LogCapture log;
    struct Case {
        const char* document;
        const char* logged;
    } cases[] = {
        {R"(<Atlas TextureSrc="a"><Frame Name="x" Rect="0 0 1 1" Rotated="1"/></Atlas>)", "Rotated"},
        {R"(<Atlas TextureSrc="a" Scale="2"/>)", "Scale"},
        {R"(<Atlas TextureSrc="a"><Page/></Atlas>)", "Page"},
        {R"(<Atlas TextureSrc="a"><Frame Name="x" Width="ten" Height="1"/></Atlas>)", "Width"},
        {R"(<Atlases TextureSrc="a"/>)", "Atlases"},
    };
    // Each bad document must fail and leave the offending word in the log. The cases cover an
    // unknown attribute on a frame or on the atlas, an unknown child element, a non-numeric width
    // and a wrong root element name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        log.clear();
        AtlasDefinition def;
        EXPECT_FALSE(material::parse_atlas_definition(c.document, def, "bad.atlas"));
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
}

// A plain Gluck, not a bad-resource one (the process entry tells them
// apart); the log names the file and the frame.
TEST(AtlasDefinition, FrameWithoutAreaFailsNamingTheFileInTheLog) {
    // Zero width, a missing height and a negative width from Rect each count as a frame without
    // area.
    for (const char* frame : {R"(Width="0" Height="4")", R"(Width="4")", R"(Rect="0 0 -1 5")"}) {
        SCOPED_TRACE(frame);
        tarbell::test::LogCapture log;
        AtlasDefinition def;
        std::string document = std::string(R"(<Atlas TextureSrc="a"><Frame Name="x" )") + frame + "/></Atlas>";
        try {
            material::parse_atlas_definition(document, def, "flat.atlas");
            FAIL() << "no exception";
        } catch (const kesto::Gluck& e) {
            EXPECT_EQ(dynamic_cast<const kesto::GluckBadResource*>(&e), nullptr);
            EXPECT_EQ(e.where(), "kesto::lib3d::material::AtlasDefinition::OnNode");
            EXPECT_EQ(e.description(), "Atlas width and height should be greater then 0");
        }
        // The log line names the file passed to the parser and the frame's name, which the
        // exception's text does not carry.
        EXPECT_NE(log.text().find("flat.atlas: frame \"x\""), std::string::npos) << log.text();
    }
}

class AtlasFileTest : public ::testing::Test {
protected:
    // The fake page is 100 by 60 so that padding to 128 by 64 is exercised; the path scope covers
    // the test data and a temporary data home.
    void SetUp() override {
        pictures.install();
        pictures.add("material/frames", 100, 60);
        paths = std::make_unique<tarbell::test::PathScope>(tarbell::test::test_data(), data_home.path());
    }
    LogCapture log;
    tarbell::test::TempDir data_home;
    std::unique_ptr<tarbell::test::PathScope> paths;
    material_test::FakePictures pictures;
};

TEST_F(AtlasFileTest, LoadsLooksUpFramesAndTheirTextureCoordinates) {
    auto atlas = TextureAtlasRep::share("material/frames.atlas");
    // A second share of the same name returns the very same rep rather than loading again.
    EXPECT_EQ(atlas, TextureAtlasRep::share("material/frames.atlas"));
    ASSERT_EQ(atlas->frames().size(), 3u);
    // A name that occurs twice finds the first.
    EXPECT_EQ(atlas->GetFrame(Atom("red")).rect, (Recti{0, 0, 32, 16}));
    // Index 1 and the name blue reach the same frame object, not a copy.
    EXPECT_EQ(&atlas->GetFrame(1), &atlas->GetFrame(Atom("blue")));

    ASSERT_TRUE(atlas->texture()->is_ready());
    // The 100 x 60 page is padded to 128 x 64; texture rows start at the
    // page's bottom row, so a frame at the top of the page sits at v 44..60.
    material::UvRect uv = atlas->frame_uv(atlas->GetFrame(Atom("blue")));
    EXPECT_EQ(uv, (material::UvRect{0.25f, 44.0f / 64, 0.375f, 60.0f / 64}));

    // An index past the end, such as 3 with three frames, throws a Gluck, as do a negative index
    // and an unknown name.
    try {
        atlas->GetFrame(3);
        FAIL();
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::material::TextureAtlasRep::GetFrame");
        EXPECT_EQ(e.description(), "Frame index 3 is out of range");
    }
    try {
        atlas->GetFrame(Atom("green"));
        FAIL();
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.description(), "Can't found frame \"green\"");
    }
    EXPECT_THROW(atlas->GetFrame(-1), kesto::Gluck);
}

TEST_F(AtlasFileTest, MissingOrBrokenFileNamesIt) {
    tarbell::test::TempDir app;
    app.write("broken.atlas", R"(<Atlas TextureSrc="material/frames" Bogus="1"/>)");
    // The old scope is released before the new one is made, so the two never exist together.
    paths.reset();
    paths = std::make_unique<tarbell::test::PathScope>(app.path(), data_home.path());
    // A missing file and a file with an unknown attribute both end in the same GluckBadResource
    // naming the resource, and the parse failure still leaves the unknown word in the log.
    for (const char* name : {"missing.atlas", "broken.atlas"}) {
        SCOPED_TRACE(name);
        try {
            TextureAtlasRep atlas;
            atlas.load(name);
            FAIL() << "no exception";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.where(), "kesto::lib3d::material::TextureAtlasRep::load");
            EXPECT_EQ(e.description(), "Failed to load atlas definition resource");
            EXPECT_EQ(e.resource(), name);
        }
    }
    EXPECT_NE(log.text().find("Bogus"), std::string::npos);
}

} // namespace
