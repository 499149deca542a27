// Metrics, the drawn pixels and the outline and shadow layers.

#include "truetext_fixture.h"

using namespace truetext_test;

namespace {

// Rows of a bitmap that hold any ink (alpha above 0), first and last.
std::pair<int, int> InkRows(const Bitmap& b) {
    int first = -1, last = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.alpha(x, y) > 0) {
                if (first < 0)
                    first = y;
                last = y;
            }
    return {first, last};
}

std::pair<int, int> InkColumns(const Bitmap& b) {
    int first = b.width, last = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.alpha(x, y) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

TEST(Draw, AnEmptyTextIsTwoByTwo) {
    Text text(MakeFont(22));
    EXPECT_EQ(text.GetMetrics().width, 2);
    EXPECT_EQ(text.GetMetrics().height, 2);
    const Bitmap b = Draw(text);
    for (std::uint8_t byte : b.bytes)
        EXPECT_EQ(byte, 0);
}

TEST(Draw, WithoutAFontLayingOutFails) {
    Text text(nullptr);
    text.SetText(u"a");
    try {
        text.GetMetrics();
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Assertion failed. Unable to layout text without a font.");
    }
}

TEST(Draw, TheBitmapIsTheInkPlusOneSpareColumnAndRow) {
    Text text(MakeFont(22));
    text.SetText(u"Hello");
    const Bitmap b = Draw(text);
    // Ink starts at column and row 0 and ends one before the last.
    EXPECT_EQ(InkColumns(b), (std::pair{0, b.width - 2}));
    EXPECT_EQ(InkRows(b), (std::pair{0, b.height - 2}));
}

TEST(Draw, TheFirstBaselineIsTheLowestInkRowOfACapital) {
    // A span on FreeType's row 0 (just above the baseline) lands on the
    // baseline's own row: the bottom row of "H" is row firstBaseline.
    Text text(MakeFont(22));
    text.SetText(u"H");
    const Bitmap b = Draw(text);
    EXPECT_EQ(InkRows(b).second, text.GetMetrics().firstBaseline);
    EXPECT_EQ(text.GetMetrics().firstBaseline, int(22.0f + float(text.OffsetY())));
}

TEST(Draw, DescentCountsFromTheLastBaselineToTheBottom) {
    Text text(MakeFont(20));
    text.SetText(u"Ag\nHg");
    const Metrics& m = text.GetMetrics();
    EXPECT_EQ(text.GetLayout().lines.size(), 2u);
    EXPECT_EQ(m.descent, m.height - text.OffsetY() - int(20.0f * 2));
    EXPECT_EQ(m.firstBaseline, 20 + text.OffsetY());
    // The lines are one pitch apart: the second "g" reaches below the second
    // baseline.
    const Bitmap b = Draw(text);
    EXPECT_GT(InkRows(b).second, m.firstBaseline + 20);
    EXPECT_EQ(InkRows(b).second - (m.firstBaseline + 20), m.height - 2 - (m.firstBaseline + 20));
}

TEST(Draw, AGlyphIsFreeTypesOwnRenderingOfIt) {
    // Pixels are the point here: the glyph's coverage, painted with an
    // opaque colour in replace mode, is the alpha channel, and must equal
    // FreeType's rendering of the same glyph. Tolerance 0, except for
    // outlines flagged as having overlapping contours, which FreeType's
    // renderer draws 4 x 4 oversampled while the span rasteriser draws them
    // directly: 2 levels of 255 on their anti-aliased edges.
    for (char32_t c : {U'R', U'g', U'@', U'\u65E5'}) {
        SCOPED_TRACE(int(c));
        Text text(MakeFont(22, {255, 10, 20, 30}));
        text.SetText(std::u16string(1, char16_t(c)));
        const Bitmap b = Draw(text);
        const PlacedItem& item = text.GetLayout().lines[0].items[0];
        Reference ref(TRUETEXT_TEST_FACE, 22);
        FT_Load_Glyph(ref.face(), ref.Index(c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        const int tolerance = (ref.face()->glyph->outline.flags & FT_OUTLINE_OVERLAP) ? 2 : 0;
        const FT_GlyphSlot slot = ref.Render(c);
        const int left = text.OffsetX() + item.glyphX[0] + slot->bitmap_left;
        const int top = text.OffsetY() + 22 - slot->bitmap_top + 1;
        int compared = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const int gx = x - left, gy = y - top;
                const bool inside = gx >= 0 && gy >= 0 && gx < int(slot->bitmap.width) &&
                                    gy < int(slot->bitmap.rows);
                const int expected = inside ? slot->bitmap.buffer[gy * slot->bitmap.pitch + gx] : 0;
                ASSERT_NEAR(b.alpha(x, y), expected, tolerance) << "at " << x << "," << y;
                compared += inside;
                if (b.alpha(x, y) > 0) {
                    EXPECT_EQ(b.at(x, y)[2], 10); // red
                    EXPECT_EQ(b.at(x, y)[0], 30); // blue
                }
            }
        EXPECT_EQ(compared, int(slot->bitmap.width * slot->bitmap.rows));
    }
}

TEST(Draw, TheOutlineWidensTheBitmapByItsWidthOnEachSide) {
    auto plain = MakeFont(32, {255, 255, 255, 255}, Bold());
    auto outlined = MakeFont(32, {255, 255, 255, 255}, Bold());
    outlined->SetOutline({true, 3, {255, 40, 20, 0}});
    Text a(plain), b(outlined);
    a.SetText(u"Hi");
    b.SetText(u"Hi");
    // The stroke reaches 3 pixels beyond the glyph's edge; its anti-aliased
    // rim may take one more pixel on each side.
    const int dw = b.GetMetrics().width - a.GetMetrics().width;
    const int dh = b.GetMetrics().height - a.GetMetrics().height;
    EXPECT_GE(dw, 6);
    EXPECT_LE(dw, 8);
    EXPECT_GE(dh, 6);
    EXPECT_LE(dh, 8);
    EXPECT_EQ(b.OffsetX() - a.OffsetX(), dw / 2);
    EXPECT_EQ(b.Drawers().size(), 2u);

    const Bitmap image = Draw(b);
    // The middle of the "H"'s left stem is text colour, two pixels to its
    // left is outline colour, both opaque.
    const Bitmap bare = Draw(a);
    const int row = bare.height / 2;
    int stem = 0;
    while (stem < bare.width && bare.alpha(stem, row) < 255)
        ++stem;
    const int x = stem + (b.OffsetX() - a.OffsetX()) + 1, y = row + (b.OffsetY() - a.OffsetY());
    EXPECT_EQ(image.alpha(x, y), 255);
    EXPECT_EQ(image.at(x, y)[2], 255);
    EXPECT_EQ(image.alpha(x - 3, y), 255);
    EXPECT_EQ(image.at(x - 3, y)[2], 40);
    EXPECT_EQ(image.at(x - 3, y)[1], 20);
}

TEST(Draw, TheShadowRepeatsTheGlyphsAtItsOffsetUnderTheText) {
    auto plain = MakeFont(24, {255, 250, 250, 250});
    auto shadowed = MakeFont(24, {255, 250, 250, 250});
    shadowed->SetShadow({true, 3, 2, {255, 20, 20, 60}});
    Text a(plain), b(shadowed);
    a.SetText(u"Ol");
    b.SetText(u"Ol");
    EXPECT_EQ(b.GetMetrics().width, a.GetMetrics().width + 3);
    EXPECT_EQ(b.GetMetrics().height, a.GetMetrics().height + 2);
    EXPECT_EQ(b.OffsetX(), a.OffsetX());
    EXPECT_EQ(b.OffsetY(), a.OffsetY());
    const Bitmap bare = Draw(a), image = Draw(b);
    int shadow_only = 0;
    for (int y = 0; y < bare.height; ++y)
        for (int x = 0; x < bare.width; ++x) {
            const int text = bare.alpha(x, y);
            if (text > 0) {
                // Text pixels replace the shadow wherever the text has coverage.
                EXPECT_EQ(image.alpha(x, y), text);
                EXPECT_EQ(image.at(x, y)[2], 250);
            } else if (y >= 2 && x >= 3 && bare.alpha(x - 3, y - 2) == 255) {
                EXPECT_EQ(image.alpha(x, y), 255);
                EXPECT_EQ(image.at(x, y)[0], 60); // shadow blue
                ++shadow_only;
            }
        }
    EXPECT_GT(shadow_only, 10);
}

TEST(Draw, WithOutlineAndShadowOnlyTheOutlineIsDrawn) {
    auto font = MakeFont(24);
    font->SetOutline({true, 2, {255, 255, 0, 0}});
    font->SetShadow({true, 4, 4, {255, 0, 0, 255}});
    Text text(font);
    text.SetText(u"x");
    ASSERT_EQ(text.Drawers().size(), 2u);
    EXPECT_NE(dynamic_cast<OutlineDrawer*>(text.Drawers()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TextDrawer*>(text.Drawers()[1].get()), nullptr);
    const Bitmap b = Draw(text);
    for (int i = 0; i < b.width * b.height; ++i)
        EXPECT_NE(b.bytes[i * 4], 255) << "no shadow blue anywhere";
}

TEST(Draw, AColourWithAlphaZeroPaintsNothing) {
    Text text(MakeFont(22, {0, 255, 255, 255}));
    text.SetText(u"Invisible");
    const Bitmap b = Draw(text);
    for (std::uint8_t byte : b.bytes)
        ASSERT_EQ(byte, 0);
}

TEST(Draw, SettersDropTheLayout) {
    Text text(MakeFont(22));
    text.SetText(u"one two");
    const std::uint64_t first = text.GetLayout().serial;
    EXPECT_EQ(text.GetLayout().serial, first); // kept
    text.SetMaxWidth(60);                      // "one " fits, "two" goes to the next line
    EXPECT_NE(text.GetLayout().serial, first);
    EXPECT_EQ(text.GetLayout().lines.size(), 2u);
    text.SetAlignment(2);
    text.SetRules(Rules::Japanese());
    text.SetText(u"one");
    EXPECT_EQ(text.GetLayout().lines.size(), 1u);
}

TEST(Draw, DrawingTwiceGivesTheSameBitmap) {
    auto font = MakeFont(26, {255, 255, 255, 255}, Bold());
    font->SetOutline({true, 2, {255, 60, 30, 0}});
    Text text(font);
    text.SetText(u"Play again");
    EXPECT_EQ(Draw(text).bytes, Draw(text).bytes);
}

TEST(Draw, TheBlankBetweenTwoWordsIsTheSpaceAndTheLettersBearings) {
    // Each word sits where the pen left the one before plus the space's
    // advance: the blank columns between their ink are the space's advance
    // plus the first word's trailing and the second word's leading bearing,
    // so a blank is always there and the same for every pair of the same
    // words.
    struct Case {
        const char* first;
        const char* second;
        bool bold;
        float size;
    };
    const Case cases[] = {{"Big", "Thaw", false, 22}, {"Diving", "Team", false, 22},
                          {"played", "the", false, 22}, {"Big", "Thaw", true, 32},
                          {"All", "jump", true, 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second + (c.bold ? " bold" : ""));
        const auto& face = c.bold ? Bold() : Regular();
        const Reference ref(c.bold ? TRUETEXT_TEST_BOLD_FACE : TRUETEXT_TEST_FACE, c.size);
        auto laid = [&](const std::u16string& s) {
            auto text = std::make_unique<Text>(MakeFont(c.size, {255, 0, 0, 0}, face));
            text->SetText(s);
            return text;
        };
        // Where the pen stops after a word, in whole pixels, from FreeType.
        auto pen_end = [&](const std::u16string& word) {
            long pen26 = 0;
            for (std::size_t i = 0; i < word.size(); ++i)
                pen26 += ref.Advance26(word[i]) + (i ? ref.Kerning26(word[i - 1], word[i]) : 0);
            return int(pen26 / 64);
        };
        const std::u16string a = U(c.first), b = U(c.second);
        auto alone_a = laid(a), alone_b = laid(b);
        auto both = laid(a + u" " + b + u" " + a + u" " + b);
        const int space = int(ref.Advance26(U' ') / 64);
        // Pen x of the first blank column after the first word's ink, and of
        // the second word's first ink column.
        const int a_ink_end = -alone_a->OffsetX() + alone_a->GetMetrics().width - 1;
        const int b_ink_start = pen_end(a) + space - alone_b->OffsetX();
        EXPECT_GE(b_ink_start - a_ink_end, space - 2);

        const Bitmap drawn = Draw(*both);
        auto column_has_ink = [&](int pen_x) {
            const int x = both->OffsetX() + pen_x;
            for (int y = 0; y < drawn.height; ++y)
                if (drawn.alpha(x, y) > 0)
                    return true;
            return false;
        };
        // The pair twice: the same blank run, with ink right before and
        // right after it.
        const int period = pen_end(a) + space + pen_end(b) + space;
        for (const int shift : {0, period}) {
            SCOPED_TRACE(shift);
            EXPECT_TRUE(column_has_ink(shift + a_ink_end - 1));
            for (int x = a_ink_end; x < b_ink_start; ++x)
                EXPECT_FALSE(column_has_ink(shift + x)) << "pen x " << x;
            EXPECT_TRUE(column_has_ink(shift + b_ink_start));
        }
    }
}
