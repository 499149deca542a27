// The atlas layouter ("src\AtlasLayouter.cpp" in error texts).

#include "raster.h"
#include "truetext/atlas.h"

#include <algorithm>
#include <climits>

namespace TrueText {
namespace {

// One drawing layer of an atlas cell: stroked picks the stroked glyph over the plain one, mode is
// the blend mode handed to Painter, and dx, dy shift the layer both in the cell's bounds in
// Prepare and at paint time in Draw.
struct LayerStyle {
    bool stroked;
    int mode;
    Colour colour;
    int dx, dy;
};

// The layers a text object of this font would draw, in order.
std::vector<LayerStyle> LayersOf(const FontImpl& font) {
    // The outline is checked first, so with both effects enabled only the outline layers are used:
    // the stroke is painted with replace, then the fill is blended over it.
    if (font.Outline().enabled)
        return {{true, MODE_REPLACE, font.Outline().colour, 0, 0},
                {false, MODE_OVER, font.GetColour(), 0, 0}};
    if (font.Shadow().enabled) {
        const ShadowEffect& s = font.Shadow();
        // The shadow comes first at its offset with max blending; the fill then replaces every
        // pixel its own spans cover.
        return {{false, MODE_MAX, s.colour, s.dx, s.dy},
                {false, MODE_REPLACE, font.GetColour(), 0, 0}};
    }
    return {{false, MODE_REPLACE, font.GetColour(), 0, 0}};
}

} // namespace

// Smallest power of two not below value, stopping at 1 << 30; any value of 1 or less gives 1, and
// 100 gives 128.
int NextPowerOfTwo(int value) {
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

AtlasLayouter::AtlasLayouter(std::shared_ptr<FontImpl> font) : font_(std::move(font)) {}

// Only the placement is invalidated; the rendered cells stay valid for a new width.
void AtlasLayouter::SetWidth(int width) {
    width_ = width;
    placed_ = false;
}

void AtlasLayouter::SetText(std::u16string dictionary) {
    text_ = std::move(dictionary);
    rendered_ = false;
    placed_ = false;
}

void AtlasLayouter::Prepare() {
    if (rendered_)
        return;
    cells_.clear();
    FontImpl::Internal& glyphs = font_->internal();
    const std::vector<LayerStyle> styles = LayersOf(*font_);
    std::u16string seen;
    for (char16_t c : text_) {
        // Codes below 0x20 are skipped, and seen keeps only the first occurrence of each code
        // unit, so each cell is a distinct character.
        if (c < 0x20 || seen.find(c) != std::u16string::npos)
            continue; // line breaks and tabs of the file's layout, repeats
        seen += c;
        Cell cell;
        cell.glyph.character = c;
        const unsigned index = glyphs.Index(c);
        // advance16 is 16.16, and shifting by 10 gives 26.6: one pixel, 65536, becomes 64.
        cell.glyph.advance26 =
            static_cast<int>(glyphs.Metrics(index, detail::kAtlasLayouter).advance16 >> 10);
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (std::size_t layer = 0; layer < styles.size(); ++layer) {
            auto spans = std::make_shared<std::vector<Span>>();
            FT_OutlineGlyph glyph = styles[layer].stroked
                                        ? glyphs.Stroked(index, detail::kAtlasLayouter)
                                        : glyphs.Glyph(index, detail::kAtlasLayouter);
            // The outline is rendered at origin 0, 0, so span coordinates are relative to the
            // glyph origin; Draw moves them to the cell's place.
            detail::RenderOutline(glyphs.library, glyph->outline, 0, 0, *spans,
                                  detail::kAtlasLayouter);
            // A layer without ink, such as that of a space, adds nothing; a cell with no inked
            // layer keeps width 0 and is never placed or drawn.
            if (spans->empty())
                continue;
            const Bounds b = SpanBounds(*spans);
            minX = std::min(minX, b.minX + styles[layer].dx);
            minY = std::min(minY, b.minY + styles[layer].dy);
            maxX = std::max(maxX, b.maxX + styles[layer].dx);
            maxY = std::max(maxY, b.maxY + styles[layer].dy);
            cell.layers.emplace_back(std::move(spans), static_cast<int>(layer));
        }
        if (!cell.layers.empty()) {
            cell.minX = minX;
            cell.minY = minY;
            // Span bounds are inclusive, hence the + 1: minX -1 and maxX 8 give a width of 10.
            cell.glyph.width = maxX - minX + 1;
            cell.glyph.height = maxY - minY + 1;
            cell.glyph.left = minX;
            cell.glyph.top = minY;
        }
        cells_.push_back(std::move(cell));
    }
    // One row height for all rows: the font size, or more when the ink of
    // the dictionary (with its outline or shadow) is taller, plus the margin.
    int top = 0, bottom = 0;
    bool any = false;
    for (const Cell& cell : cells_) {
        if (cell.glyph.width == 0)
            continue;
        top = any ? std::min(top, cell.minY) : cell.minY;
        bottom =
            any ? std::max(bottom, cell.minY + cell.glyph.height) : cell.minY + cell.glyph.height;
        any = true;
    }
    inkTop_ = top;
    // The bottom is exclusive (minY + height), so ink from -12 up to 4 gives 16; at size 16 the
    // row is max(16, 16) plus margin.
    rowHeight_ = std::max(static_cast<int>(font_->Size()), bottom - top) + margin;
    rendered_ = true;
}

void AtlasLayouter::Place() {
    Prepare();
    if (placed_)
        return;
    glyphs_.clear();
    int penX = 0, rowTop = 0;
    bool any = false;
    for (Cell& cell : cells_) {
        AtlasGlyph& g = cell.glyph;
        if (g.width > 0) {
            // A cell wraps when it would reach or pass the width, but never at the start of a row,
            // so a cell wider than the atlas still takes a row of its own.
            if (penX > 0 && penX + g.width >= width_) {
                penX = 0;
                rowTop += rowHeight_;
            }
            g.x = penX;
            // Each cell sits at its ink top relative to the dictionary's top ink, so all cells in
            // a row share a baseline: with inkTop_ -12 and minY -8, y is rowTop + 4.
            g.y = rowTop + (cell.minY - inkTop_);
            penX += g.width + margin;
            any = true;
        }
        glyphs_.push_back(g);
    }
    // A dictionary with no inked cell lays out to height 0.
    height_ = any ? rowTop + rowHeight_ : 0;
    placed_ = true;
}

std::pair<int, int> AtlasLayouter::Size() {
    Place();
    return {width_, height_};
}

const std::vector<AtlasGlyph>& AtlasLayouter::Glyphs() {
    Place();
    return glyphs_;
}

void AtlasLayouter::Draw(const Target& target) {
    Place();
    // The layer indices stored by Prepare index this list, so it assumes the font's outline and
    // shadow settings are the same as they were in Prepare.
    const std::vector<LayerStyle> styles = LayersOf(*font_);
    for (const Cell& cell : cells_) {
        if (cell.glyph.width == 0)
            continue;
        // Subtracting the cell's minimum makes the spans, rendered at origin 0, land with their
        // ink corner at the placed x and y.
        const int originX = cell.glyph.x - cell.minX, originY = cell.glyph.y - cell.minY;
        for (const auto& [spans, layer] : cell.layers) {
            const LayerStyle& s = styles[static_cast<std::size_t>(layer)];
            Painter(s.mode, s.colour, spans, originX + s.dx, originY + s.dy).Paint(target);
        }
    }
}

// Starts with a square of the power of two that holds the widest advance, then alternately doubles
// the width (laying out again) and the height until the laid-out height fits. With advance 20: 32
// x 32; if the layout is 80 tall, the width becomes 64, and if that gives 48, the height becomes
// 64 and 64 x 64 is returned.
std::pair<int, int> FitAtlas(AtlasLayouter& layouter, const FontImpl& font) {
    const int advance = font.MaxAdvance();
    if (advance > 16384)
        throw Error("Symbol atlas does not fit in a texture");
    const int start = NextPowerOfTwo(std::max(1, advance));
    int width = start, height = start;
    layouter.SetWidth(width);
    bool widen = true;
    while (layouter.Size().second > height) {
        // The limit is checked before each doubling, not after it.
        if (width > 16384 || height > 16384)
            throw Error("Symbol atlas does not fit in a texture");
        if (widen) {
            width *= 2;
            layouter.SetWidth(width);
        } else {
            height *= 2;
        }
        widen = !widen;
    }
    return {width, height};
}

} // namespace TrueText
