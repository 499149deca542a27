#pragma once
// The atlas layouter: a fixed set of characters rendered once into one
// bitmap, each with its rectangle and advance, so that text made only of
// those characters (a score) can be drawn as one quad per character without
// laying anything out again.
//
// Glyphs are placed one after another in rows; a glyph whose ink would
// reach the atlas width starts a new row. Every glyph keeps a margin of
// free pixels around it, so a filtered or scaled quad never samples its
// neighbour. All layers of the font (outline, shadow, glyph) are drawn as a
// text object draws them.

#include "truetext/draw.h"
#include "truetext/font.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TrueText {

struct AtlasGlyph {
    char16_t character = 0;
    // The ink rectangle in the atlas, pixels, y downward (0 x 0 for a blank).
    int x = 0, y = 0, width = 0, height = 0;
    // Where the rectangle sits relative to the pen on the baseline: its left
    // edge at pen x + left, its top edge at baseline + top (top is usually
    // negative: above the baseline).
    int left = 0, top = 0;
    int advance26 = 0; // the advance in 1/64 pixels
};

class AtlasLayouter {
public:
    explicit AtlasLayouter(std::shared_ptr<FontImpl> font);

    void SetWidth(int width);
    // The dictionary: every character once (repeats and line breaks are
    // left out).
    void SetText(std::u16string dictionary);
    // (width, height) of the laid-out atlas: the width set and the height of
    // the rows used.
    std::pair<int, int> Size();
    // Paints every glyph at its rectangle.
    void Draw(const Target& target);
    const std::vector<AtlasGlyph>& Glyphs();

    // Free pixels kept between neighbouring glyphs and rows.
    static constexpr int margin = 2;

private:
    struct Cell {
        AtlasGlyph glyph;
        std::vector<std::pair<std::shared_ptr<const std::vector<Span>>, int>>
            layers;             // spans, layer index
        int minX = 0, minY = 0; // ink box origin
    };
    void Prepare();
    void Place();

    std::shared_ptr<FontImpl> font_;
    int width_ = 0;
    std::u16string text_;
    bool rendered_ = false, placed_ = false;
    std::vector<Cell> cells_;
    std::vector<AtlasGlyph> glyphs_;
    int height_ = 0;
    int rowHeight_ = 0, inkTop_ = 0;
};

// The sizing rule of symbol atlases: start square at the font's maximum
// advance rounded up to a power of two, and double the width, then the
// height, in turn while the laid-out dictionary is taller than the atlas.
// Leaves the layouter laid out at the returned width.
std::pair<int, int> FitAtlas(AtlasLayouter& layouter, const FontImpl& font);

int NextPowerOfTwo(int value);

} // namespace TrueText
