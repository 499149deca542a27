// The atlas layouter: sizing, placement, and glyphs identical to the ones a
// text object draws.

#include "truetext_fixture.h"

using namespace truetext_test;

namespace {

std::shared_ptr<FontImpl> ScoreFont() {
    auto font = MakeFont(28, {255, 255, 245, 158}, Bold());
    font->SetOutline({true, 2, {255, 25, 35, 127}});
    return font;
}

Bitmap DrawAtlas(AtlasLayouter& layouter, int width, int height) {
    Bitmap b;
    b.width = width;
    b.height = height;
    b.bytes.assign(std::size_t(width) * height * 4, 0);
    layouter.Draw(b.target());
    return b;
}

bool Overlap(const AtlasGlyph& a, const AtlasGlyph& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

} // namespace

TEST(Atlas, ASmallDictionaryFitsTheStartingSquare) {
    auto font = ScoreFont();
    AtlasLayouter layouter(font);
    layouter.SetText(u"0123");
    const auto [w, h] = FitAtlas(layouter, *font);
    EXPECT_EQ(w, NextPowerOfTwo(font->MaxAdvance()));
    EXPECT_EQ(h, w);
}

TEST(Atlas, ALargeDictionaryDoublesWidthThenHeightInTurn) {
    auto font = MakeFont(48, {255, 0, 0, 0}, Bold());
    std::u16string all;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        all += c;
    AtlasLayouter layouter(font);
    layouter.SetText(all);
    const auto [w, h] = FitAtlas(layouter, *font);
    const int start = NextPowerOfTwo(font->MaxAdvance());
    EXPECT_GT(w, start);
    EXPECT_TRUE(w == h || w == 2 * h) << w << " x " << h; // the width is doubled first
    EXPECT_LE(layouter.Size().second, h);
    EXPECT_EQ(layouter.Size().first, w);
    // The step before this one did not hold the dictionary.
    AtlasLayouter previous(font);
    previous.SetText(all);
    if (w == h) { // the height was doubled last, at this width
        previous.SetWidth(w);
        EXPECT_GT(previous.Size().second, h / 2);
    } else { // the width was doubled last
        previous.SetWidth(w / 2);
        EXPECT_GT(previous.Size().second, h);
    }
}

TEST(Atlas, GlyphsLieInsideTheAtlasAndNeverTouch) {
    auto font = ScoreFont();
    AtlasLayouter layouter(font);
    layouter.SetText(u"0123456789+-x%/:., ");
    const auto [w, h] = FitAtlas(layouter, *font);
    const auto& glyphs = layouter.Glyphs();
    ASSERT_EQ(glyphs.size(), 19u);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const AtlasGlyph& g = glyphs[i];
        EXPECT_GT(g.advance26, 0);
        if (g.character == u' ') {
            EXPECT_EQ(g.width, 0); // a blank has no ink, only an advance
            continue;
        }
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, w);
        EXPECT_LE(g.y + g.height, h);
        for (std::size_t j = 0; j < i; ++j) {
            AtlasGlyph grown = glyphs[j];
            grown.x -= AtlasLayouter::margin;
            grown.y -= AtlasLayouter::margin;
            grown.width += 2 * AtlasLayouter::margin;
            grown.height += 2 * AtlasLayouter::margin;
            EXPECT_FALSE(glyphs[j].width > 0 && Overlap(g, grown))
                << char(g.character) << " touches " << char(glyphs[j].character);
        }
    }
}

TEST(Atlas, RepeatsAndLineBreaksOfTheDictionaryAreLeftOut) {
    AtlasLayouter layouter(MakeFont(20));
    layouter.SetText(u"1\n2\t1 2");
    std::u16string seen;
    for (const AtlasGlyph& g : layouter.Glyphs())
        seen += g.character;
    EXPECT_EQ(seen, u"12 ");
}

TEST(Atlas, EachGlyphIsWhatATextOfThatCharacterDraws) {
    // Same layers, same pixels: the atlas cell of a character equals the
    // ink of a text object drawing that character alone (tolerance 0).
    auto font = ScoreFont();
    AtlasLayouter layouter(font);
    layouter.SetText(u"0123456789+-x%");
    const auto [w, h] = FitAtlas(layouter, *font);
    const Bitmap atlas = DrawAtlas(layouter, w, h);
    for (const AtlasGlyph& g : layouter.Glyphs()) {
        SCOPED_TRACE(char(g.character));
        Text text(font);
        text.SetText(std::u16string(1, g.character));
        const Bitmap alone = Draw(text);
        ASSERT_EQ(alone.width, g.width + 1);
        ASSERT_EQ(alone.height, g.height + 1);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(atlas.at(g.x + x, g.y + y)[k], alone.at(x, y)[k]) << x << "," << y;
        // The rectangle's top sits that far from the baseline.
        EXPECT_EQ(g.top, -text.GetMetrics().firstBaseline);
    }
}
