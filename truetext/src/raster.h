#pragma once
// Turning glyph outlines into coverage spans with FreeType's anti-aliasing
// rasteriser, and walking a layout's glyphs in drawing order.

#include "ft_library.h"
#include "truetext/draw.h"
#include "truetext/layout.h"

#include <vector>

namespace TrueText::detail {

// Renders an outline whose origin lies at pixel (x, baseline) and appends
// its spans; FreeType's rows (upward from the baseline) become rows
// baseline - row, downward.
void RenderOutline(Library& library, FT_Outline& outline, int x, int baseline,
                   std::vector<Span>& out, const char* module);

// Calls glyph(index, x, baseline) for every glyph of the layout: line k's
// baseline is at (k + 1) x pitch; within a line a running pen x starts at
// 0, an item's glyphs lie at the pen plus their positions, and the pen moves
// on by the item's advance.
template <class Visit> void ForEachGlyph(const Layout& layout, Visit&& glyph) {
    for (std::size_t k = 0; k < layout.lines.size(); ++k) {
        const int baseline = static_cast<int>(k) * layout.pitch + layout.pitch;
        int running = 0;
        for (const PlacedItem& item : layout.lines[k].items) {
            for (std::size_t g = 0; g < item.glyphIndex.size(); ++g)
                glyph(item.glyphIndex[g], running + item.glyphX[g], baseline);
            running += item.advance;
        }
    }
}

} // namespace TrueText::detail
