// The glyph layer ("src\TextDrawer.cpp" in error texts), the shadow layer
// that repeats it, and the drawers of a font.

#include "raster.h"

namespace TrueText {

TextDrawer::TextDrawer(std::shared_ptr<FontImpl> font, int mode)
    : font_(std::move(font)), mode_(mode) {}

std::shared_ptr<const std::vector<Span>> TextDrawer::spans(const Layout& layout) {
    // Spans are kept per layout serial, so bounds and painter for the same layout render each
    // glyph once; the shared pointer lets a painter keep its spans after a newer layout replaces
    // them here.
    if (spans_ && serial_ == layout.serial)
        return spans_;
    auto spans = std::make_shared<std::vector<Span>>();
    FontImpl::Internal& glyphs = font_->internal();
    // All glyphs of every line append into one span list, in layout order.
    detail::ForEachGlyph(layout, [&](unsigned index, int x, int baseline) {
        FT_OutlineGlyph glyph = glyphs.Glyph(index, detail::kTextDrawer);
        detail::RenderOutline(glyphs.library, glyph->outline, x, baseline, *spans,
                              detail::kTextDrawer);
    });
    spans_ = std::move(spans);
    serial_ = layout.serial;
    return spans_;
}

Bounds TextDrawer::bounds(const Layout& layout) {
    return SpanBounds(*spans(layout));
}

std::unique_ptr<Painter> TextDrawer::painter(const Layout& layout) {
    return std::make_unique<Painter>(mode_, font_->GetColour(), spans(layout));
}

Bounds ShadowDrawer::bounds(const Layout& layout) {
    Bounds b = wrapped_->bounds(layout);
    return {b.minX + dx_, b.minY + dy_, b.maxX + dx_, b.maxY + dy_};
}

std::unique_ptr<Painter> ShadowDrawer::painter(const Layout& layout) {
    // The shadow repeats the wrapped glyph layer's cached spans, painted in its own colour and
    // shifted by dx, dy.
    return std::make_unique<Painter>(mode_, colour_, wrapped_->spans(layout), dx_, dy_);
}

std::vector<std::shared_ptr<Drawer>> MakeDrawers(const std::shared_ptr<FontImpl>& font) {
    std::vector<std::shared_ptr<Drawer>> drawers;
    // An empty list is returned without a font; Text::Prepare throws before drawing in that case.
    if (!font)
        return drawers;
    auto text = std::make_shared<TextDrawer>(font, MODE_REPLACE);
    if (font->Outline().enabled) {
        // The outline wins: a font with both effects gets no shadow.
        drawers.push_back(std::make_shared<OutlineDrawer>(font, MODE_REPLACE));
        // The outline is drawn first in replace mode, so the glyph layer switches to over mode to
        // sit on top of it.
        text->setMode(MODE_OVER);
    } else if (font->Shadow().enabled) {
        const ShadowEffect& s = font->Shadow();
        drawers.push_back(std::make_shared<ShadowDrawer>(text, s.colour, MODE_MAX, s.dx, s.dy));
    }
    // The glyph layer is always last.
    drawers.push_back(text);
    return drawers;
}

} // namespace TrueText
