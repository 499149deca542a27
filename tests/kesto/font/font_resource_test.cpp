// Font resources: the three kinds, the shipped fonts, and every error a
// data author can meet, each naming the file at fault.

#include "font_fixture.h"
#include "kesto/lib3d/material/texture.h"
#include "truetext/font.h"

using namespace font_test;

namespace {

// A minimal TrueType description, written under two file names to test sharing.
constexpr const char* kBody =
    R"(<TrueTypeFont Face="data/fonts/dejavusans.ttf" Size="22" Color="0.5,0.25,1"/>)";

} // namespace

TEST_F(FontTest, ATrueTypeDescriptionReadsEveryAttribute) {
    write("data/fonts/t.font", R"(<?xml version="1.0"?>
<TrueTypeFont Face="data/fonts/dejavusans-bold.ttf" Size="30.5" Color="1,0.5,0" Outline="true" OutlineWidth="2.5"
              OutlineColor="0,0,1" Shadow="true" ShadowOffset="3.9,-2.7" ShadowColor="0.2,0.2,0.2"/>)");
    // 30.5 and 2.5 stay fractional. Colours map each component to 0 to 255 by truncation after a
    // leading 255, so 0.5 becomes 127.
    auto rep = load("data/fonts/t.font");
    ASSERT_NE(rep->truetype(), nullptr);
    EXPECT_EQ(rep->proportional(), nullptr);
    const font::TrueTypeDescription& d = rep->truetype()->description();
    EXPECT_EQ(d.face, "data/fonts/dejavusans-bold.ttf");
    EXPECT_FLOAT_EQ(d.size, 30.5f);
    // Shadow offsets are truncated toward zero, so 3.9 becomes 3 and -2.7 becomes -2.
    EXPECT_EQ(d.shadow_offset, (Vector2i{3, -2})); // fractions dropped
    const auto& ttf = *rep->truetype()->font();
    EXPECT_FLOAT_EQ(ttf.Size(), 30.5f);
    EXPECT_EQ(ttf.GetColour(), (TrueText::Colour{255, 255, 127, 0})); // x 255 truncated
    EXPECT_TRUE(ttf.Outline().enabled);
    EXPECT_FLOAT_EQ(ttf.Outline().width, 2.5f);
    EXPECT_EQ(ttf.Outline().colour, (TrueText::Colour{255, 0, 0, 255}));
    EXPECT_EQ(ttf.Shadow().dx, 3);
    EXPECT_EQ(ttf.Shadow().dy, -2);
    EXPECT_EQ(ttf.Face()->FamilyName(), "DejaVu Sans Bold");
}

// Loading the same name twice gives the same shared description. Two files with identical bodies
// give distinct descriptions that still share one face object.
TEST_F(FontTest, FontsAndFacesAreSharedByName) {
    write("data/fonts/a.font", kBody);
    write("data/fonts/b.font", kBody);
    auto a = load("data/fonts/a.font");
    EXPECT_EQ(load("data/fonts/a.font"), a);
    auto b = load("data/fonts/b.font");
    EXPECT_NE(b, a);
    EXPECT_EQ(a->truetype()->font()->Face(), b->truetype()->font()->Face());
}

// "Colour" is not an accepted spelling of Color. The exception names the .font file, while the log
// names the offending attribute.
TEST_F(FontTest, AnUnknownAttributeFailsTheLoadNamingTheFile) {
    write("data/fonts/bad.font",
          R"(<TrueTypeFont Face="data/fonts/dejavusans.ttf" Size="22" Colour="1,1,1"/>)");
    const GluckBadResource e = bad_resource([&] { load("data/fonts/bad.font"); });
    EXPECT_EQ(e.where(), "kesto::font::TrueType::TrueType");
    EXPECT_EQ(e.description(), "load() failed");
    EXPECT_EQ(e.resource(), "data/fonts/bad.font");
    EXPECT_NE(log_.text().find("Colour"), std::string::npos) << log_.text();
}

// When the face cannot be read, the error names the .ttf face, not the .font file that refers to
// it.
TEST_F(FontTest, AMissingFaceNamesTheFaceFile) {
    write("data/fonts/lost.font", R"(<TrueTypeFont Face="data/fonts/nowhere.ttf" Size="22"/>)");
    const GluckBadResource e = bad_resource([&] { load("data/fonts/lost.font"); });
    EXPECT_EQ(e.where(), "kesto::font::`anonymous-namespace'::faceReader");
    EXPECT_EQ(e.description(), "Failed to load TrueType font face.");
    EXPECT_EQ(e.resource(), "data/fonts/nowhere.ttf");
}

TEST_F(FontTest, ATruncatedFaceNamesTheFaceFile) {
    const std::string face = read_bytes(TARBELL_DEJAVU_DIR "/DejaVuSans.ttf");
    // Only two thirds of the bytes are kept, so the face is cut off partway through its tables.
    write("data/fonts/cut.ttf", face.substr(0, face.size() * 2 / 3));
    write("data/fonts/cut.font", R"(<TrueTypeFont Face="data/fonts/cut.ttf" Size="22"/>)");
    const GluckBadResource e = bad_resource([&] { load("data/fonts/cut.font"); });
    EXPECT_EQ(e.where(), "kesto::font::`anonymous-namespace'::faceReader");
    EXPECT_EQ(e.description(), "Failed to load TrueType font face.");
    EXPECT_EQ(e.resource(), "data/fonts/cut.ttf");
    // FreeType's own reason is in the log.
    EXPECT_NE(log_.text().find("data/fonts/cut.ttf: FreeType error: 0x08 - broken table"),
              std::string::npos)
        << log_.text();
}

TEST_F(FontTest, AFaceThatIsNoFontNamesTheFaceFile) {
    write("data/fonts/text.ttf", "this is not a font file at all");
    write("data/fonts/text.font", R"(<TrueTypeFont Face="data/fonts/text.ttf" Size="22"/>)");
    EXPECT_EQ(bad_resource([&] { load("data/fonts/text.font"); }).resource(),
              "data/fonts/text.ttf");
}

// Without a Size attribute, FreeType refuses the size and the error names the .font file.
TEST_F(FontTest, ASizeFreeTypeRefusesFailsTheFont) {
    write("data/fonts/nosize.font", R"(<TrueTypeFont Face="data/fonts/dejavusans.ttf"/>)");
    const GluckBadResource e = bad_resource([&] { load("data/fonts/nosize.font"); });
    EXPECT_EQ(e.where(), "kesto::font::TrueType::TrueType");
    EXPECT_EQ(e.resource(), "data/fonts/nosize.font");
}

// An unknown root element, malformed XML and a missing file all fail in GenericFontRep with the
// same description.
TEST_F(FontTest, AFileOfNoKnownKindFailsAsAGenericFont) {
    write("data/fonts/other.font", "<Typeface/>");
    write("data/fonts/broken.font", "<TrueTypeFont Face=");
    for (const char* name :
         {"data/fonts/other.font", "data/fonts/broken.font", "data/fonts/absent.font"}) {
        const GluckBadResource e = bad_resource([&] { load(name); });
        EXPECT_EQ(e.where(), "kesto::font::GenericFontRep::GenericFontRep");
        EXPECT_EQ(e.description(), "load() failed");
        EXPECT_EQ(e.resource(), name);
    }
}

// ---- proportional fonts -----------------------------------------------------------

TEST_F(FontTest, AProportionalFontResolvesItsLetters) {
    // The file name "64x32" makes the invented picture 64 wide. Letters are given either by Code
    // or by Symbol.
    write("data/fonts/64x32.font", R"(<Font Height="16" Width="64" Base="3" Size="16">
  <Letter Code="0" X="0" Y="0" Width="5" Height="0"/>
  <Letter Symbol="A" X="8" Y="0" Width="9" Height="12" BaseSkip="1" BaseWidth="10"/>
  <Letter Code="66" X="20" Y="16" Width="7"/>
</Font>)");
    auto rep = load("data/fonts/64x32.font");
    ASSERT_NE(rep->proportional(), nullptr);
    const font::Proportional& p = *rep->proportional();
    EXPECT_EQ(p.texture()->picture_width(), 64); // the picture named after the font
    const font::Letter a = p.letter(u'A');
    EXPECT_EQ(a.x, 8);
    EXPECT_EQ(a.base_skip, 1);
    EXPECT_EQ(a.base_width, 10);
    const font::Letter b = p.letter(u'B');
    EXPECT_EQ(b.height, 16);            // Height 0 takes the font's
    EXPECT_EQ(b.base_width, 7);         // BaseWidth 0 takes the Width
    EXPECT_EQ(p.letter(u'Z').width, 5); // missing: the letter of code 0
}

TEST_F(FontTest, AProportionalFontWithoutCodeZeroDrawsMissingLettersEmpty) {
    // There is no Code 0 letter, so a missing letter has width 0. Height and Size are absent here,
    // so the checks below see the defaults.
    write("data/fonts/32x32.font", R"(<Font><Letter Symbol="x" Width="3"/></Font>)");
    auto rep = load("data/fonts/32x32.font");
    EXPECT_EQ(rep->proportional()->letter(u'y').width, 0);
    EXPECT_EQ(rep->proportional()->description().height, 1); // the defaults
    EXPECT_FLOAT_EQ(rep->proportional()->description().size, 1.0f);
}

TEST_F(FontTest, AProportionalFontWithAnUnknownAttributeFails) {
    // "Widht" is an unknown attribute, so the Proportional constructor rejects the file.
    write("data/fonts/16x16.font", R"(<Font><Letter Symbol="x" Widht="3"/></Font>)");
    const GluckBadResource e = bad_resource([&] { load("data/fonts/16x16.font"); });
    EXPECT_EQ(e.where(), "kesto::font::Proportional::Proportional");
    EXPECT_EQ(e.resource(), "data/fonts/16x16.font");
}

// ---- symbol atlases ----------------------------------------------------------------

TEST_F(FontTest, TheShippedScoreAtlasHoldsEveryCharacterOfTheLabels) {
    // The shipped atlas is built over data/fonts/score.font.
    auto rep = load("data/fonts/score.symdict");
    ASSERT_NE(rep->symbol_atlas(), nullptr);
    const font::SymbolAtlasRep& atlas = *rep->symbol_atlas();
    EXPECT_EQ(atlas.font_name().str(), "data/fonts/score.font");
    for (char16_t c : std::u16string(u"0123456789+-x%/:., ")) {
        const auto* g = atlas.glyph(c);
        ASSERT_NE(g, nullptr) << char(c);
        EXPECT_GT(g->advance26, 0);
        // Every label character has a positive advance, and only the space has zero width.
        EXPECT_EQ(g->width == 0, c == u' ') << char(c);
    }
    EXPECT_EQ(atlas.glyph(u'A'), nullptr);
    // Powers of two, so the texture needs no padding.
    EXPECT_EQ(atlas.atlas_width() & (atlas.atlas_width() - 1), 0);
    EXPECT_EQ(atlas.atlas_height() & (atlas.atlas_height() - 1), 0);
    EXPECT_EQ(atlas.texture()->picture_width(), atlas.atlas_width());
    // A scale of (1,1) means the texture and the atlas have the same size.
    EXPECT_EQ(atlas.texture()->uv_scale(), (Vector2f{1, 1}));
}

TEST_F(FontTest, ASymbolAtlasOverAProportionalFontFails) {
    write("data/fonts/8x8.font", R"(<Font><Letter Symbol="1" Width="3"/></Font>)");
    write("data/fonts/p.symdict",
          "<SymbolAtlas><Font>data/fonts/8x8.font</Font><Dictionary>1</Dictionary></SymbolAtlas>");
    // The gluck helper is used here because it accepts any Gluck.
    const Gluck e = gluck([&] { load("data/fonts/p.symdict"); });
    EXPECT_EQ(e.where(),
              "kesto::lib3d::node::text::SymbolAtlasRep::{ctor}::TrueTypeExtractorVisitor::Visit");
    EXPECT_EQ(e.description(), "Symbol atlases cannot be generated over proportional fonts");
}

TEST_F(FontTest, ASymbolAtlasOverAnotherAtlasFailsEvenOverItself) {
    write("data/fonts/twice.symdict", "<SymbolAtlas><Font>data/fonts/score.symdict</"
                                      "Font><Dictionary>1</Dictionary></SymbolAtlas>");
    write("data/fonts/self.symdict", "<SymbolAtlas><Font>data/fonts/self.symdict</"
                                     "Font><Dictionary>1</Dictionary></SymbolAtlas>");
    // Both an atlas built over the shipped atlas and a file that names itself as its font must
    // fail with the same description.
    for (const char* name : {"data/fonts/twice.symdict", "data/fonts/self.symdict"}) {
        const Gluck e = gluck([&] { load(name); });
        EXPECT_EQ(e.description(), "Symbol atlases cannot be generated over another symbol atlas")
            << name;
    }
}

// One file lacks its Dictionary, and the other has an empty Font element.
TEST_F(FontTest, ASymbolAtlasDefinitionWithoutItsPartsFails) {
    write("data/fonts/nodict.symdict",
          "<SymbolAtlas><Font>data/fonts/score.font</Font></SymbolAtlas>");
    write("data/fonts/empty.symdict",
          "<SymbolAtlas><Font/><Dictionary>1</Dictionary></SymbolAtlas>");
    for (const char* name : {"data/fonts/nodict.symdict", "data/fonts/empty.symdict"}) {
        const GluckBadResource e = bad_resource([&] { load(name); });
        EXPECT_EQ(e.where(), "kesto::lib3d::node::text::SymbolAtlasRep::SymbolAtlasRep");
        EXPECT_EQ(e.description(), "Failed to load symbol atlas definition resource");
        EXPECT_EQ(e.resource(), name);
    }
}

// ---- the shipped descriptions -----------------------------------------------------

TEST_F(FontTest, EveryShippedFontLoads) {
    struct Expected {
        const char* name;
        float size;
        bool bold, outline;
    };
    // The bold flag selects the expected family name, and outline states whether an outline must
    // be enabled.
    const Expected fonts[] = {
        {"data/fonts/title.font", 48, true, true},  {"data/fonts/heading.font", 32, true, true},
        {"data/fonts/body.font", 22, false, false}, {"data/fonts/small.font", 16, false, false},
        {"data/fonts/button.font", 26, true, true}, {"data/fonts/score.font", 28, true, true},
    };
    for (const Expected& f : fonts) {
        SCOPED_TRACE(f.name);
        auto rep = load(f.name);
        ASSERT_NE(rep->truetype(), nullptr);
        const auto& ttf = *rep->truetype()->font();
        EXPECT_FLOAT_EQ(ttf.Size(), f.size);
        EXPECT_EQ(ttf.Face()->FamilyName(), f.bold ? "DejaVu Sans Bold" : "DejaVu Sans Book");
        EXPECT_EQ(ttf.Outline().enabled, f.outline);
    }
}
