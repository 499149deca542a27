// The outline layer ("src\OutlineDrawer.cpp" in error texts): every glyph
// stroked with round caps and joins at the font's outline width.

#include "raster.h"

namespace TrueText {

OutlineDrawer::OutlineDrawer(std::shared_ptr<FontImpl> font, int mode)
    : font_(std::move(font)), mode_(mode) {}

std::shared_ptr<const std::vector<Span>> OutlineDrawer::spans(const Layout& layout) {
    if (spans_ && serial_ == layout.serial)
        return spans_;
    auto spans = std::make_shared<std::vector<Span>>();
    FontImpl::Internal& glyphs = font_->internal();
    detail::ForEachGlyph(layout, [&](unsigned index, int x, int baseline) {
        FT_OutlineGlyph glyph = glyphs.Stroked(index, detail::kOutlineDrawer);
        detail::RenderOutline(glyphs.library, glyph->outline, x, baseline, *spans,
                              detail::kOutlineDrawer);
    });
    spans_ = std::move(spans);
    serial_ = layout.serial;
    return spans_;
}

Bounds OutlineDrawer::bounds(const Layout& layout) {
    return SpanBounds(*spans(layout));
}

std::unique_ptr<Painter> OutlineDrawer::painter(const Layout& layout) {
    return std::make_unique<Painter>(mode_, font_->Outline().colour, spans(layout));
}

} // namespace TrueText
