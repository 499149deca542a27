// The bitmap a TrueType text's texture receives: padding, power-of-two
// sizes and the texture coordinates of the block.

#include "font_fixture.h"
#include "kesto/font/text_bitmap.h"
#include "kesto/pictureformat/picture.h"

using namespace font_test;

TEST(TextTextureLayout, AHundredByTwentyBitmapWithoutPaddingGetsA128By32Texture) {
    // The first baseline already lies the font size below the top: no padding.
    const font::TextTextureLayout t = font::text_texture_layout(100, 20, 16, 16.0f);
    EXPECT_EQ(t.padding, 0);
    EXPECT_EQ(t.texture_width, 128);
    EXPECT_EQ(t.texture_height, 32);
    EXPECT_FLOAT_EQ(t.uv_extent.x, 0.78125f);
    EXPECT_FLOAT_EQ(t.uv_extent.y, 0.625f);
}

TEST(TextTextureLayout, PaddingLowersTheFirstBaselineToTheFontSize) {
    // Baseline 15 rows down in a 22-pixel font: 7 rows on top, 20 + 7 = 27 -> 32.
    const font::TextTextureLayout t = font::text_texture_layout(40, 20, 15, 22.5f);
    EXPECT_EQ(t.padding, 7); // 22.5 - 15 truncated
    EXPECT_EQ(t.texture_height, 32);
    EXPECT_FLOAT_EQ(t.uv_extent.y, 27.0f / 32.0f);
    EXPECT_EQ(font::text_texture_layout(40, 20, 30, 22.0f).padding, 0); // never negative
}

TEST_F(FontTest, RenderTextDrawsTheBlockBelowItsPadding) {
    auto rep = load("data/fonts/body.font");
    const font::TextBitmap b = font::render_text(*rep->truetype(), u"Level 3", {});
    EXPECT_EQ(b.lines, 1);
    EXPECT_EQ(b.texture.padding, std::max(0, 22 - b.baseline));
    EXPECT_EQ(b.baseline + b.texture.padding, 22); // the first baseline the font size below the top
    EXPECT_EQ(b.texture.texture_width, 128);
    ASSERT_EQ(b.pixels.size(), std::size_t(b.texture.texture_width) * b.texture.texture_height * 4);
    // Nothing above the block's top row, nothing right of the bitmap.
    int top_ink = -1;
    for (int y = 0; y < b.texture.texture_height && top_ink < 0; ++y)
        for (int x = 0; x < b.texture.texture_width; ++x)
            if (b.pixels[(std::size_t(y) * b.texture.texture_width + x) * 4 + 3] != 0) {
                top_ink = y;
                break;
            }
    EXPECT_EQ(top_ink, b.texture.padding);
    for (int y = 0; y < b.texture.texture_height; ++y)
        for (int x = b.width; x < b.texture.texture_width; ++x)
            ASSERT_EQ(b.pixels[(std::size_t(y) * b.texture.texture_width + x) * 4 + 3], 0);
}

TEST_F(FontTest, MaxWidthAndAlignmentReachTheLayout) {
    auto rep = load("data/fonts/small.font");
    const font::TextBitmap one = font::render_text(*rep->truetype(), u"tap the shapes", {});
    const font::TextBitmap wrapped =
        font::render_text(*rep->truetype(), u"tap the shapes", {1, 60, false});
    EXPECT_EQ(one.lines, 1);
    EXPECT_GE(wrapped.lines, 2);
    EXPECT_LT(wrapped.width, one.width);
    EXPECT_GT(wrapped.height, one.height);
}

TEST(PictureFromRows, TheBlockGoesBottomRowFirstAndTheRestStaysClear) {
    // Rows top first: row 0 = 1, row 1 = 2; a 3-row texture.
    const std::vector<std::uint8_t> rows = {1, 1, 1, 1, 2, 2, 2, 2, 9, 9, 9, 9};
    const pictureformat::Picture p = font::picture_from_rows(1, 2, rows, 3);
    ASSERT_EQ(p.levels.size(), 1u);
    EXPECT_EQ(p.levels[0].height, 3);
    EXPECT_EQ(p.levels[0].rows, (std::vector<std::uint8_t>{2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0}));
}
