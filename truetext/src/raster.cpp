#include "raster.h"

#include <algorithm>

namespace TrueText::detail {
namespace {

struct Sink {
    std::vector<Span>* out;
    int x;
    int baseline;
};

void OnSpans(int y, int count, const FT_Span* spans, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const int row = sink->baseline - y;
    for (int i = 0; i < count; ++i)
        sink->out->push_back(Span{sink->x + spans[i].x, row, spans[i].len, spans[i].coverage});
}

} // namespace

void RenderOutline(Library& library, FT_Outline& outline, int x, int baseline,
                   std::vector<Span>& out, const char* module) {
    if (outline.n_points == 0)
        return;
    // The rasteriser's arithmetic depends a little on where the outline
    // lies: render it as FreeType renders a glyph into a bitmap, with the
    // corner of its whole-pixel box at the origin, so that a glyph comes out
    // the same wherever it is placed and exactly as FreeType draws it. The
    // outline (possibly the cache's) is moved back afterwards; whole-pixel
    // moves are exact.
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const FT_Pos dx = box.xMin & -64, dy = box.yMin & -64;
    FT_Outline_Translate(&outline, -dx, -dy);
    Sink sink{&out, x + static_cast<int>(dx / 64), baseline - static_cast<int>(dy / 64)};
    // No glyph needs more than a texture's largest side; a damaged face may
    // ask for far more.
    constexpr FT_Pos kLargest = 16384;
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.clip_box = {0, 0, std::min((box.xMax - dx + 63) / 64, kLargest),
                       std::min((box.yMax - dy + 63) / 64, kLargest)};
    params.gray_spans = OnSpans;
    params.user = &sink;
    const FT_Error error = FT_Outline_Render(library.library, &outline, &params);
    FT_Outline_Translate(&outline, dx, dy);
    TRUETEXT_CHECK(error, module);
}

} // namespace TrueText::detail
