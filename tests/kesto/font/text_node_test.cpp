// The Text node over each kind of font: its quads, texture, placement on
// the node's origin, the pixel grid, and what changing the text costs.

#include "font_fixture.h"
#include "kesto/font/text_bitmap.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/text.h"

#include <algorithm>
#include <set>

using namespace font_test;
using kesto::lib3d::node::Node;
using kesto::lib3d::node::Text;

namespace {

using lib3d::hard::null::NullVertexBuffer;

// Fixture over FontTest that loads a scene holding one Text node, renders the fixture's root_ into
// a 2D render list and reads back the render items, their vertex buffers and the textures among
// hardware_'s resources.
class TextNodeTest : public FontTest {
protected:
    // Wraps the attributes into a one-node scene, loads it and looks "T" up again; the
    // dynamic_cast gives null when the node found is not a Text, which is why callers ASSERT on
    // the pointer.
    Text* text_node(std::string_view attributes) {
        Node* scene =
            load_scene("<Scene><Text Name=\"T\" " + std::string(attributes) + "/></Scene>");
        return dynamic_cast<Text*>(scene->find_node(Atom("T"), true));
    }
    // The list is cleared first so an earlier draw's items never pile up. The returned reference
    // points into list_, so the next draw() overwrites it; tests copy out pointers they still
    // need, as the symbol atlas test does with the texture and vertex buffer.
    const std::vector<lib3d::hard::RenderItem>& draw() {
        list_.clear();
        list_.mode_2d = true;
        root_.render_to_list(list_, nullptr);
        return list_.items();
    }
    // Only the textures among all hardware resources are counted, so tests can check that a text
    // change swaps a texture rather than adding one.
    int texture_count() const {
        return int(std::count_if(
            hardware_->resources().begin(), hardware_->resources().end(),
            [](auto* r) { return dynamic_cast<lib3d::hard::Texture*>(r) != nullptr; }));
    }
    // The corners of an item's vertex buffer: least and greatest x, y, u, v.
    struct Extent {
        // Bounds of the vertices in object space (x, y) and in texture space (u, v), each a least
        // and a greatest value.
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    // Reads the vertex buffer as the null hardware's buffer, with three position floats and two
    // uv0 floats per vertex. The ±1e9 starting values let the first vertex set every bound. With
    // an empty buffer they stay as they are.
    static Extent extent(const lib3d::hard::RenderItem& item) {
        const auto& vb = static_cast<const NullVertexBuffer&>(*item.vertex_buffer);
        Extent e{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f};
        for (std::size_t i = 0; i < vb.positions.size() / 3; ++i) {
            e.x0 = std::min(e.x0, vb.positions[3 * i]);
            e.x1 = std::max(e.x1, vb.positions[3 * i]);
            e.y0 = std::min(e.y0, vb.positions[3 * i + 1]);
            e.y1 = std::max(e.y1, vb.positions[3 * i + 1]);
            e.u0 = std::min(e.u0, vb.uv0[2 * i]);
            e.u1 = std::max(e.u1, vb.uv0[2 * i]);
            e.v0 = std::min(e.v0, vb.uv0[2 * i + 1]);
            e.v1 = std::max(e.v1, vb.uv0[2 * i + 1]);
        }
        return e;
    }
    lib3d::hard::RenderList list_;
};

} // namespace

TEST_F(TextNodeTest, ATrueTypeTextIsOneQuadWithItsOwnTexture) {
    Text* t = text_node(R"(Font="data/fonts/body.font" Text="Hello")");
    ASSERT_NE(t, nullptr);
    const font::TextBitmap bitmap = font::render_text(*t->get_font_rep()->truetype(), u"Hello", {});
    const auto& items = draw();
    ASSERT_EQ(items.size(), 1u);
    const auto& item = items[0];
    // Each face is two triangles drawn from their own six vertices, and both faces make 12
    // vertices and 4 primitives.
    EXPECT_EQ(item.vertex_count, 12); // both sides
    EXPECT_EQ(item.primitive_count, 4);
    ASSERT_NE(item.stages[0].texture, nullptr);
    EXPECT_EQ(item.stages[0].texture->width(), bitmap.texture.texture_width);
    EXPECT_EQ(item.stages[0].texture->height(), bitmap.texture.texture_height);
    // The glyphs' edges are alpha, and wrapping is off so sampling at the block's edge does not
    // pull in texels from the opposite side.
    EXPECT_TRUE(item.stages[0].has_alpha);
    EXPECT_FALSE(item.stages[0].wrap);
    // LEFT and TOP: the block hangs below and right of the origin.
    const Extent e = extent(item);
    // The quad spans the padding rows as well as the block, because the texture's ink starts
    // padding rows below its top.
    const float h = float(bitmap.height + bitmap.texture.padding);
    EXPECT_FLOAT_EQ(e.x0, 0);
    EXPECT_FLOAT_EQ(e.x1, float(bitmap.width));
    EXPECT_FLOAT_EQ(e.y0, -h);
    EXPECT_FLOAT_EQ(e.y1, 0);
    // u and v stop at uv_extent, so the unused part of the power-of-two texture is never shown.
    EXPECT_FLOAT_EQ(e.u0, 0);
    EXPECT_FLOAT_EQ(e.v0, 0);
    EXPECT_FLOAT_EQ(e.u1, bitmap.texture.uv_extent.x);
    EXPECT_FLOAT_EQ(e.v1, bitmap.texture.uv_extent.y);
}

TEST_F(TextNodeTest, EachAlignmentPlacesTheBlockOnTheOrigin) {
    const font::TextBitmap b =
        font::render_text(*load("data/fonts/body.font")->truetype(), u"Tg", {});
    // w and h are the same for every alignment; only the rectangle's lower-left corner moves. d is
    // the depth of the descent below the last baseline.
    const float w = float(b.width), h = float(b.height + b.texture.padding), d = float(b.descent);
    struct Case {
        const char* attributes;
        float left, bottom;
    };
    // Each case gives the expected left and bottom of the rectangle relative to the node's origin.
    // For example, CENTER with MIDDLE puts the origin at the block's centre, which gives (-w/2,
    // -h/2). With VA_BOTTOM_BASELINE the last baseline sits on the origin, so the bottom is at -d.
    const Case cases[] = {
        {R"(Alignment="LEFT" VAlignment="TOP")", 0, -h},
        {R"(Alignment="CENTER" VAlignment="MIDDLE")", -w / 2, -h / 2},
        {R"(Alignment="RIGHT" VAlignment="BOTTOM_BLOCK")", -w, 0},
        {R"(Alignment="CENTER" VAlignment="VA_BOTTOM_BASELINE")", -w / 2, -d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Text* t =
            text_node(std::string(R"(Font="data/fonts/body.font" Text="Tg" )") + c.attributes);
        const Rectf r = t->get_text_rect();
        EXPECT_FLOAT_EQ(r.left, c.left);
        EXPECT_FLOAT_EQ(r.bottom, c.bottom);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
    // With the last baseline on the origin, the descent hangs below it.
    EXPECT_GT(d, 0);
}

TEST_F(TextNodeTest, ANodeDrawnOneToOneLandsOnThePixelGridUnfiltered) {
    Text* t = text_node(
        R"(Font="data/fonts/body.font" Text="Snap" Alignment="CENTER" Position="100.3,50.8,5")");
    const auto& item = draw().at(0);
    EXPECT_FALSE(item.filtering);
    const Rectf r = t->get_text_rect();
    // The block's lower-left corner goes where the sprite batch would snap it.
    const float x = 100.3f + r.left, y = 50.8f + r.bottom;
    // Worked example with r.left = -20: x = 80.3, floor(80.8) = 80, and the corner lands at 79.5.
    // For y the test expects +0.5 instead: with r.bottom = -11, y = 39.8, floor(40.3) = 40, and
    // the corner lands at 40.5.
    EXPECT_FLOAT_EQ(item.world.m[0][3] + r.left, std::floor(x + 0.5f) - 0.5f);
    EXPECT_FLOAT_EQ(item.world.m[1][3] + r.bottom, std::floor(y + 0.5f) + 0.5f);
    EXPECT_FLOAT_EQ(item.world.m[2][3], 5);

    // Once the node is scaled it is no longer drawn one to one. Filtering comes back on and the
    // translation keeps the position exactly, without snapping.
    t->set_scale({2, 2, 1});
    const auto& scaled = draw().at(0);
    EXPECT_TRUE(scaled.filtering);
    EXPECT_FLOAT_EQ(scaled.world.m[0][3], 100.3f);
}

TEST_F(TextNodeTest, ChangingATrueTypeTextReplacesItsTexture) {
    Text* t = text_node(R"(Font="data/fonts/button.font" Text="Play")");
    draw();
    // Taken after the first draw, which is when the first texture exists.
    const int textures = texture_count();
    const int first_width = draw().at(0).stages[0].texture->width();
    t->set_attribute(Atom("Text"), WideString(u"Play again"));
    const auto& item = draw().at(0);
    EXPECT_GT(item.stages[0].texture->width(), first_width); // a new, wider texture
    // A wider texture with an unchanged count means the texture for the old text was released when
    // the new one was made.
    EXPECT_EQ(texture_count(), textures);                    // and the old one is gone
    EXPECT_GT(extent(item).x1, 60);
}

TEST_F(TextNodeTest, AScoreChangingEveryFrameThroughTheSymbolAtlasMakesNoTexture) {
    Text* t = text_node(R"(Font="data/fonts/score.symdict" Text="0" Alignment="RIGHT")");
    const auto& first = draw().at(0);
    // These are kept as pointers because the reference `first` is overwritten by the loop's draws.
    const lib3d::hard::Texture* atlas = first.stages[0].texture;
    const lib3d::hard::VertexBuffer* vb = first.vertex_buffer;
    const std::size_t resources = hardware_->resources().size();
    const int textures = texture_count();
    for (int frame = 1; frame <= 200; ++frame) {
        // For example, frame 3 gives "411 x3": five non-space characters, so 60 vertices are
        // expected.
        const std::string score = std::to_string(frame * 137) + " x" + std::to_string(frame % 7);
        t->set_attribute(Atom("Text"), WideString(score.begin(), score.end()));
        const auto& item = draw().at(0);
        ASSERT_EQ(item.stages[0].texture, atlas);
        ASSERT_EQ(item.vertex_buffer, vb);
        // Twelve vertices for each non-space character; the space advances the pen but adds no
        // quad.
        ASSERT_EQ(item.vertex_count, 12 * int(std::count_if(score.begin(), score.end(),
                                                            [](char c) { return c != ' '; })));
    }
    EXPECT_EQ(texture_count(), textures);
    EXPECT_EQ(hardware_->resources().size(), resources);
    // One update for the first draw plus one for each of the 200 text changes: the same buffer is
    // refilled in place every time.
    EXPECT_EQ(static_cast<const NullVertexBuffer*>(vb)->update_count, 201);
}

TEST_F(TextNodeTest, SymbolAtlasQuadsFollowTheAtlasRectanglesAndAdvances) {
    Text* t =
        text_node(R"(Font="data/fonts/score.symdict" Text="1+1" VAlignment="BOTTOM_BASELINE")");
    const font::SymbolAtlasRep& atlas = *t->get_font_rep()->symbol_atlas();
    const auto& item = draw().at(0);
    const auto& vb = static_cast<const NullVertexBuffer&>(*item.vertex_buffer);
    // Three characters, 12 vertices each and 3 floats per position.
    ASSERT_EQ(vb.positions.size(), 3u * 12 * 3);
    const auto* one = atlas.glyph(u'1');
    const auto* plus = atlas.glyph(u'+');
    // The first vertex of each quad is its lower-left corner (c0).
    EXPECT_FLOAT_EQ(vb.positions[0], float(one->left));
    // With the baseline on the origin, the glyph's bottom lies top + height below it.
    EXPECT_FLOAT_EQ(vb.positions[1], float(-one->top - one->height));
    EXPECT_FLOAT_EQ(vb.positions[36], float(one->advance26 / 64 + plus->left));
    EXPECT_FLOAT_EQ(vb.positions[72], float((one->advance26 + plus->advance26) / 64 + one->left));
    EXPECT_FLOAT_EQ(vb.uv0[0], float(one->x) / float(atlas.atlas_width()));
    // Atlas rows count from the top while v counts from the bottom, hence the flip. For example,
    // with an atlas height of 256, y = 0 and a glyph height of 32, v is 224/256.
    EXPECT_FLOAT_EQ(vb.uv0[1], float(atlas.atlas_height() - one->y - one->height) /
                                   float(atlas.atlas_height()));
}

TEST_F(TextNodeTest, AProportionalTextIsOneQuadPerLetter) {
    // The picture is 64 wide and 16 high, with Base 3 and Size 8. "a" is 6×10 at 0,0, drawn one
    // pixel right of the pen (BaseSkip 1) and advancing 7 (BaseWidth 7). "b" is 5 wide at 8,16 and
    // advances 5.
    write("data/fonts/64x32.font", R"(<Font Height="16" Width="64" Base="3" Size="8">
  <Letter Symbol="a" X="0" Y="0" Width="6" Height="10" BaseSkip="1" BaseWidth="7"/>
  <Letter Symbol="b" X="8" Y="16" Width="5"/>
</Font>)");
    Text* t = text_node(
        R"(Font="data/fonts/64x32.font" Text="ab" Alignment="CENTER" VAlignment="BOTTOM_BLOCK")");
    const auto& item = draw().at(0);
    const auto& vb = static_cast<const NullVertexBuffer&>(*item.vertex_buffer);
    // Two letters at 12 vertices each.
    ASSERT_EQ(item.vertex_count, 24);
    // Total advance 7 + 5 = 12, centred: the pen starts at -6; "a" is drawn
    // one pixel right of it; bottoms at -(Base + 1).
    EXPECT_FLOAT_EQ(vb.positions[0], -5);
    EXPECT_FLOAT_EQ(vb.positions[1], -4);
    // Offset 36 is the x of "b"'s first vertex. The pen is at -6 + 7 = 1, and "b" has no skip.
    EXPECT_FLOAT_EQ(vb.positions[36], 1);
    // Half-pixel insets, v measured from the picture's top.
    EXPECT_FLOAT_EQ(vb.uv0[0], 0.5f / 64);
    // The bottom of "a" is 0 + 10 rows down, inset to 9.5, then flipped to count from the bottom.
    EXPECT_FLOAT_EQ(vb.uv0[1], 1 - 9.5f / 16);
    // uv0 index 24 is the u of vertex 12, the first vertex of "b": (8 + 0.5) / 64.
    EXPECT_FLOAT_EQ(vb.uv0[2 * 12], 8.5f / 64);
    // "Normalize" scales by Height / (Size x Width) = 16 / 512.
    t->set_normalize(true);
    // 16 / (8 × 64) = 1/32, so the total advance of 12 becomes 0.375.
    EXPECT_FLOAT_EQ(t->get_text_rect().width, 12.0f / 32);
}

TEST_F(TextNodeTest, MaxWidthAndJapaneseRulesReachTheLayout) {
    Text* one = text_node(R"(Font="data/fonts/body.font" Text="tap the shapes")");
    const float single = one->get_text_rect().height;
    // Clearing the children keeps exactly one node named "T" in the scene for the next lookup.
    root_.clear_children();
    Text* wrapped = text_node(R"(Font="data/fonts/body.font" Text="tap the shapes" MaxWidth="80")");
    // Growing by more than 15 means the text took at least one more line.
    EXPECT_GT(wrapped->get_text_rect().height, single + 15);
    root_.clear_children();
    // The text is given as escaped UTF-8 bytes with no spaces. Only the JAPANESE rules and
    // MaxWidth 30 can break it into lines.
    Text* jp =
        text_node("Font=\"data/fonts/body.font\" "
                  "Text=\"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x96\x87\" MaxWidth=\"30\" "
                  "LayoutRules=\"JAPANESE\"");
    EXPECT_GT(jp->get_text_rect().height, single + 15);
}

TEST_F(TextNodeTest, AMissingFontFailsTheScene) {
    // bad_resource runs the load and returns the GluckBadResource it throws, whose resource()
    // names the font path.
    const GluckBadResource e = bad_resource(
        [&] { load_scene(R"(<Scene><Text Font="data/fonts/none.font" Text="x"/></Scene>)"); });
    EXPECT_EQ(e.resource(), "data/fonts/none.font");
}

TEST_F(TextNodeTest, TransparencyAndEmptyTexts) {
    Text* t = text_node(R"(Font="data/fonts/body.font" Text="Fade" Transparency="0.25")");
    // Transparency reaches the render item unchanged. At 1 nothing is drawn, and an empty text
    // draws nothing and keeps no texture.
    EXPECT_DOUBLE_EQ(draw().at(0).transparency, 0.25);
    t->set_transparency(1);
    EXPECT_TRUE(draw().empty());
    t->set_transparency(0);
    t->set_text(u"");
    EXPECT_TRUE(draw().empty());
    EXPECT_EQ(t->get_text_texture(), nullptr);
    Text* bare = text_node(R"(Text="no font")");
    // A Text with no Font measures as zero width.
    EXPECT_EQ(bare->get_text_rect().width, 0);
}

TEST_F(TextNodeTest, CheckLettersIsAcceptedAndIgnored) {
    Text* t = text_node(R"(Font="data/fonts/body.font" Text="x")");
    // Both a number and a string are accepted, and set_attribute reports true for each.
    EXPECT_TRUE(t->set_attribute(Atom("CheckLetters"), 1.0));
    EXPECT_TRUE(t->set_attribute(Atom("CheckLetters"), WideString(u"yes")));
}

TEST_F(TextNodeTest, FontByNameSwitchesTheImplementation) {
    Text* t = text_node(R"(Font="data/fonts/body.font" Text="12")");
    // body.font is rendered into one texture, so two digits still make a single 12-vertex quad.
    EXPECT_EQ(draw().at(0).vertex_count, 12); // one quad for the whole text
    // Setting Font by path switches the node to the symbol atlas; the drawn texture is then the
    // atlas, and each digit gets its own quad.
    EXPECT_TRUE(t->set_attribute(Atom("Font"), FilesystemString("data/fonts/score.symdict")));
    ASSERT_NE(t->get_font_rep()->symbol_atlas(), nullptr);
    const auto& item = draw().at(0);
    EXPECT_EQ(item.stages[0].texture->width(), t->get_font_rep()->symbol_atlas()->atlas_width());
    EXPECT_EQ(item.vertex_count, 24); // one quad per digit now
}

TEST_F(TextNodeTest, AClonedTextDrawsTheSame) {
    Text* t = text_node(R"(Font="data/fonts/heading.font" Text="Copy me" Alignment="CENTER")");
    std::unique_ptr<Node> copy = t->clone();
    auto* c = dynamic_cast<Text*>(copy.get());
    ASSERT_NE(c, nullptr);
    // The clone shares the original's font representation, the same pointer rather than another
    // load, and measures the same.
    EXPECT_EQ(c->get_font_rep(), t->get_font_rep());
    const Rectf a = t->get_text_rect(), b = c->get_text_rect();
    EXPECT_FLOAT_EQ(a.left, b.left);
    EXPECT_FLOAT_EQ(a.width, b.width);
    EXPECT_FLOAT_EQ(a.height, b.height);
}
