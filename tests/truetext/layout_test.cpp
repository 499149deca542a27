// Measuring words and filling lines, checked against FreeType's own
// advances and kerning for DejaVu Sans at 22 pixels.

#include "truetext_fixture.h"

using namespace truetext_test;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    std::shared_ptr<FontImpl> font_ = MakeFont(22);
    Reference ref_{TRUETEXT_TEST_FACE, 22};

    PlacedItem Word(std::u16string_view text) {
        return MeasureWord(*font_, text, {false, false, 0, text.size()});
    }
    int Width(std::u16string_view word) { return Word(word).width; }
    int Advance(std::u16string_view word) { return Word(word).advance; }
    int SpaceWidth() { return int(ref_.Advance26(U' ') / 64); }
    Layout Lay(std::u16string_view text, int max_width = -1, int alignment = 0,
               const Rules& rules = Rules::Default()) {
        return BuildLayout(*font_, text, max_width, alignment, rules);
    }
    // The advance of each line's items (blanks negative), for readable
    // expectations.
    static std::vector<std::vector<int>> ItemWidths(const Layout& layout) {
        std::vector<std::vector<int>> lines;
        for (const Line& line : layout.lines) {
            lines.emplace_back();
            for (const PlacedItem& item : line.items)
                lines.back().push_back(item.space ? -item.advance : item.advance);
        }
        return lines;
    }
};

} // namespace

TEST_F(LayoutTest, TheFaceHasKerning) {
    EXPECT_TRUE(font_->Face()->HasKerning());
}

TEST_F(LayoutTest, GlyphPositionsFollowAdvancesAndKerning) {
    const std::u16string text = u"AVATAR To";
    const PlacedItem w = Word(u"AVATAR");
    long pen = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (previous)
            pen += ref_.Kerning26(previous, text[i]);
        EXPECT_EQ(w.glyphX[i], int(pen / 64)) << "glyph " << i;
        EXPECT_EQ(w.glyphIndex[i], ref_.Index(text[i]));
        pen += ref_.Advance26(text[i]);
        previous = text[i];
    }
}

TEST_F(LayoutTest, AKerningPairPullsTheSecondGlyphCloser) {
    // "T" and "o" kern in DejaVu Sans; "T" and "x" would not need to.
    ASSERT_LT(ref_.Kerning26(U'T', U'o'), 0);
    const PlacedItem to = Word(u"To");
    EXPECT_EQ(to.glyphX[1], int((ref_.Advance26(U'T') + ref_.Kerning26(U'T', U'o')) / 64));
    EXPECT_LT(to.glyphX[1], int(ref_.Advance26(U'T') / 64));
}

TEST_F(LayoutTest, AWordsBoxIsTheUnionOfItsWholePixelGlyphBoxes) {
    const PlacedItem w = Word(u"gH");
    const FT_BBox g = ref_.Box(U'g'), h = ref_.Box(U'H');
    const long pen = ref_.Advance26(U'g') + ref_.Kerning26(U'g', U'H');
    const long minX = std::min(g.xMin & -64, (h.xMin & -64) + pen);
    const long maxX = std::max((g.xMax + 63) & -64, ((h.xMax + 63) & -64) + pen);
    const long minY = std::min(g.yMin & -64, h.yMin & -64);
    const long maxY = std::max((g.yMax + 63) & -64, (h.yMax + 63) & -64);
    EXPECT_EQ(w.width, int((maxX - minX) / 64));
    EXPECT_EQ(w.inkHeight, int((maxY - minY) / 64));
    EXPECT_EQ(w.ascent, int(maxY / 64));
    EXPECT_EQ(w.descent, int(-(g.yMin & -64) / 64)); // the "g" reaches below the baseline
    EXPECT_GT(w.descent, 0);
    EXPECT_EQ(w.xOffset, int(minX / 64));
    EXPECT_EQ(w.advance, int(pen + ref_.Advance26(U'H')) / 64); // where the pen stops
}

TEST_F(LayoutTest, ACharacterMissingFromTheFaceTakesTheMissingGlyph) {
    // DejaVu Sans has no CJK ideographs: glyph 0, drawn as its empty box,
    // measured like any glyph, and never kerned.
    ASSERT_EQ(ref_.Index(U'\u65E5'), 0u);
    const PlacedItem w = Word(u"A\u65E5V");
    EXPECT_EQ(w.glyphIndex[1], 0u);
    EXPECT_EQ(w.glyphX[1], int(ref_.Advance26(U'A') / 64));
    EXPECT_EQ(w.glyphX[2], int((ref_.Advance26(U'A') + ref_.Advance26(U'\u65E5')) / 64));
    EXPECT_GT(w.width, Width(u"AV"));
}

TEST_F(LayoutTest, ASpaceRunIsCountTimesTheSpaceAdvance) {
    const std::u16string text = u"a \t b";
    const PlacedItem s = MeasureSpace(*font_, text, {false, true, 1, 3});
    EXPECT_TRUE(s.space);
    EXPECT_EQ(s.width, 3 * SpaceWidth());
    EXPECT_EQ(s.advance, s.width);
    EXPECT_TRUE(s.glyphX.empty());
    EXPECT_EQ(s.xOffset, 0);
    EXPECT_EQ(MeasureSpace(*font_, u"\u00AD ", {false, true, 0, 2}).width,
              0); // starts with a soft hyphen
}

TEST_F(LayoutTest, WithoutALimitEverythingIsOneLine) {
    const Layout layout = Lay(u"one two three");
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].width,
              Advance(u"one") + SpaceWidth() + Advance(u"two") + SpaceWidth() + Advance(u"three"));
    EXPECT_EQ(layout.pitch, 22);
}

TEST_F(LayoutTest, LinesBreakAtSpacesAndTheSpaceAtTheBreakVanishes) {
    const int a = Advance(u"aaa"), b = Advance(u"bbb"), c = Advance(u"ccc"), s = SpaceWidth();
    const Layout layout = Lay(u"aaa bbb ccc", a + s + b + s + 1);
    EXPECT_EQ(ItemWidths(layout), (std::vector<std::vector<int>>{{a, -s, b, -s}, {c}}));
    EXPECT_EQ(layout.lines[0].width, a + s + b + s); // a space that fits stays and counts
    const Layout tighter = Lay(u"aaa bbb ccc", a + s + b + 1);
    EXPECT_EQ(ItemWidths(tighter), (std::vector<std::vector<int>>{{a, -s, b}, {c}}));
}

TEST_F(LayoutTest, ALineThatWouldReachTheLimitExactlyBreaks) {
    const int a = Advance(u"aaa"), b = Advance(u"bbb"), s = SpaceWidth();
    // The comparison is strict: reaching MaxWidth is already too wide.
    const Layout layout = Lay(u"aaa bbb", a + s + b);
    EXPECT_EQ(ItemWidths(layout), (std::vector<std::vector<int>>{{a, -s}, {b}}));
}

TEST_F(LayoutTest, AWordWiderThanTheLimitStandsAloneAndIsNotBroken) {
    const int a = Advance(u"a"), s = SpaceWidth(), w = Advance(u"unbreakable"), b = Advance(u"b");
    const Layout layout = Lay(u"a unbreakable b", 30);
    ASSERT_GT(w, 30);
    // After the wide word a new line starts, and the blank that follows fits on it.
    EXPECT_EQ(ItemWidths(layout), (std::vector<std::vector<int>>{{a, -s}, {w}, {-s, b}}));
}

TEST_F(LayoutTest, LineBreaksStartNewLinesAndTwoMakeAnEmptyOne) {
    EXPECT_EQ(Lay(u"a\nb").lines.size(), 2u);
    EXPECT_EQ(Lay(u"a\r\nb").lines.size(), 2u);
    const Layout layout = Lay(u"a\n\nb");
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_TRUE(layout.lines[1].items.empty());
    EXPECT_EQ(layout.lines[1].width, 0);
}

TEST_F(LayoutTest, JapaneseRulesBreakBetweenCharactersButNotBeforeAComma) {
    // Five missing-glyph boxes and an ideographic comma after the third: the
    // comma always travels with the character before it.
    const std::u16string text = u"\u65E5\u672C\u8A9E\u3001\u6587\u5B57";
    const int box = Advance(u"\u65E5");
    const int pair = MeasureWord(*font_, text, {false, false, 2, 2}).advance;
    const Layout layout = Lay(text, 2 * box + pair / 2, 0, Rules::Japanese());
    ASSERT_GE(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].items.size(), 2u);
    // U+8A9E did not fit on the first line and took U+3001 with it.
    EXPECT_EQ(layout.lines[1].items[0].glyphIndex.size(), 2u);
    std::size_t items = 0;
    for (const Line& line : layout.lines)
        items += line.items.size();
    EXPECT_EQ(items, 5u);
    // The default rules see one word and never break it.
    EXPECT_EQ(Lay(text, 2 * box, 0).lines.size(), 2u); // the word, then the new line after it
    EXPECT_EQ(Lay(text, 2 * box, 0).lines[0].items.size(), 1u);
}

TEST_F(LayoutTest, AlignmentShiftsEachLineByItsShortfall) {
    const std::u16string text = u"wide line here\nab";
    const Layout left = Lay(text, -1, 0), centre = Lay(text, -1, 1), right = Lay(text, -1, 2);
    const int widest = left.lines[0].width, narrow = left.lines[1].width;
    ASSERT_GT(widest, narrow);
    for (std::size_t g = 0; g < 2; ++g) {
        const int x = left.lines[1].items[0].glyphX[g];
        EXPECT_EQ(centre.lines[1].items[0].glyphX[g], x + (widest - narrow) / 2);
        EXPECT_EQ(right.lines[1].items[0].glyphX[g], x + widest - narrow);
    }
    // The widest line does not move.
    EXPECT_EQ(centre.lines[0].items[0].glyphX, left.lines[0].items[0].glyphX);
    EXPECT_EQ(right.lines[0].items[0].glyphX, left.lines[0].items[0].glyphX);
}

TEST_F(LayoutTest, EveryLayoutHasItsOwnSerial) {
    EXPECT_NE(Lay(u"a").serial, Lay(u"a").serial);
}
