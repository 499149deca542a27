// Laying out and rendering a 200-word paragraph with TrueText, beside a raw
// baseline: FreeType loading and rendering the same glyphs at the same
// positions into one bitmap of the same size, with no layout logic at all
// (positions computed once, outside the timing). Goal: TrueText within
// 1.5 x the baseline.
//
// The paragraph is body text as the game shows it: DejaVu Sans at 22
// pixels, wrapped at 600 pixels, one colour, painted into a cleared 32-bit
// bitmap. Glyph caches are warm in both (the game lays the same faces out
// again and again; the baseline's FreeType face keeps its size object).
// A second pair measures the title style: bold 48 pixels with a 3-pixel
// outline against FreeType stroking and rendering each glyph.

#include "truetext/font.h"
#include "truetext/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TrueText;

std::u16string Paragraph(int words) {
    static const char* const kWords[] = {
        "shapes",   "fall",      "into",    "the",     "field",  "and",    "bounce", "until",
        "two",      "of",        "one",     "colour",  "touch;", "a",      "click",  "removes",
        "their",    "whole",     "group,",  "big",     "groups", "give",   "birth",  "to",
        "monsters", "that",      "you",     "collect", "for",    "points", "mana",   "water",
        "rises",    "lightning", "strikes", "fish",    "swim",   "Zen",    "levels", "wait"};
    std::u16string text;
    for (int i = 0; i < words; ++i) {
        if (i)
            text += u' ';
        const char* w = kWords[(i * 7 + i / 5) % (sizeof kWords / sizeof *kWords)];
        text.append(w, w + std::char_traits<char>::length(w));
    }
    return text;
}

std::vector<std::uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<FontImpl> MakeFont(const char* path, float size, float outline) {
    MemoryStream stream(ReadFile(path));
    auto font = std::make_shared<FontImpl>(std::make_shared<FaceImpl>(stream));
    font->SetSize(size);
    font->SetColour({255, 60, 40, 20});
    if (outline > 0)
        font->SetOutline({true, outline, {255, 90, 40, 0}});
    return font;
}

struct Case {
    const char* face;
    float size;
    float outline;
    int words;
    int max_width;
};
constexpr Case kParagraph{TARBELL_BENCH_FACE, 22, 0, 200, 600};
constexpr Case kTitle{TARBELL_BENCH_BOLD_FACE, 48, 3, 12, 700};

void LayOutAndRender(benchmark::State& state, const Case& c) {
    auto font = MakeFont(c.face, c.size, c.outline);
    const std::u16string text = Paragraph(c.words);
    std::size_t glyphs = 0;
    for (auto _ : state) {
        Text laid(font);
        laid.SetText(text);
        laid.SetMaxWidth(c.max_width);
        const Metrics& m = laid.GetMetrics();
        std::vector<std::uint8_t> bitmap(std::size_t(m.width) * m.height * 4, 0);
        laid.Draw({bitmap.data(), 0, m.width * 4, m.width, m.height}, 0, 0);
        benchmark::DoNotOptimize(bitmap.data());
        glyphs = 0;
        for (const Line& line : laid.GetLayout().lines)
            for (const PlacedItem& item : line.items)
                glyphs += item.glyphIndex.size();
    }
    state.counters["glyphs"] = double(glyphs);
    state.SetItemsProcessed(state.iterations() * std::int64_t(glyphs));
}

// The same glyphs, where TrueText put them: (glyph index, x, baseline y) in
// the bitmap, and the bitmap's size.
struct Placement {
    std::vector<unsigned> index;
    std::vector<int> x, y;
    int width = 0, height = 0;
};

Placement Place(const Case& c) {
    auto font = MakeFont(c.face, c.size, c.outline);
    Text laid(font);
    laid.SetText(Paragraph(c.words));
    laid.SetMaxWidth(c.max_width);
    Placement p;
    p.width = laid.GetMetrics().width;
    p.height = laid.GetMetrics().height;
    const Layout& layout = laid.GetLayout();
    for (std::size_t k = 0; k < layout.lines.size(); ++k) {
        int running = 0;
        for (const PlacedItem& item : layout.lines[k].items) {
            for (std::size_t g = 0; g < item.glyphIndex.size(); ++g) {
                p.index.push_back(item.glyphIndex[g]);
                p.x.push_back(laid.OffsetX() + running + item.glyphX[g]);
                p.y.push_back(laid.OffsetY() + int(k + 1) * layout.pitch);
            }
            running += item.advance;
        }
    }
    return p;
}

// Coverage blended into BGRA with one colour, as the painter's "over" does
// for an opaque colour.
void Blit(const FT_Bitmap& glyph, int left, int top, std::vector<std::uint8_t>& bitmap, int width,
          int height, const std::uint8_t colour[3]) {
    for (unsigned r = 0; r < glyph.rows; ++r) {
        const int y = top + int(r);
        if (y < 0 || y >= height)
            continue;
        for (unsigned col = 0; col < glyph.width; ++col) {
            const int x = left + int(col);
            const int v = glyph.buffer[r * glyph.pitch + col];
            if (x < 0 || x >= width || v == 0)
                continue;
            std::uint8_t* p = bitmap.data() + (std::size_t(y) * width + x) * 4;
            const int a = p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = std::uint8_t(((255 - v) * p[k] * a / 255 + colour[k] * v) / 255);
            p[3] = std::uint8_t(a + v - a * v / 255);
        }
    }
}

void FreeTypeBaseline(benchmark::State& state, const Case& c) {
    const Placement p = Place(c);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, c.face, 0, &face);
    FT_Set_Char_Size(face, 0, FT_F26Dot6(c.size * 64 + 0.5f), 72, 72);
    FT_Stroker stroker = nullptr;
    if (c.outline > 0) {
        FT_Stroker_New(library, &stroker);
        FT_Stroker_Set(stroker, FT_Fixed(c.outline * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0x10000);
    }
    const std::uint8_t text_colour[3] = {20, 40, 60}, outline_colour[3] = {0, 40, 90};
    for (auto _ : state) {
        std::vector<std::uint8_t> bitmap(std::size_t(p.width) * p.height * 4, 0);
        for (std::size_t i = 0; i < p.index.size(); ++i) {
            FT_Load_Glyph(face, p.index[i], FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
            if (stroker) {
                FT_Glyph glyph;
                FT_Get_Glyph(face->glyph, &glyph);
                FT_Glyph_Stroke(&glyph, stroker, 1);
                FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
                const auto* b = reinterpret_cast<FT_BitmapGlyph>(glyph);
                Blit(b->bitmap, p.x[i] + b->left, p.y[i] - b->top, bitmap, p.width, p.height,
                     outline_colour);
                FT_Done_Glyph(glyph);
            }
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            Blit(face->glyph->bitmap, p.x[i] + face->glyph->bitmap_left,
                 p.y[i] - face->glyph->bitmap_top, bitmap, p.width, p.height, text_colour);
        }
        benchmark::DoNotOptimize(bitmap.data());
    }
    state.counters["glyphs"] = double(p.index.size());
    state.SetItemsProcessed(state.iterations() * std::int64_t(p.index.size()));
    if (stroker)
        FT_Stroker_Done(stroker);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_TrueText_Paragraph200Words(benchmark::State& state) {
    LayOutAndRender(state, kParagraph);
}
void BM_FreeTypeBaseline_Paragraph200Words(benchmark::State& state) {
    FreeTypeBaseline(state, kParagraph);
}
void BM_TrueText_OutlinedTitle(benchmark::State& state) {
    LayOutAndRender(state, kTitle);
}
void BM_FreeTypeBaseline_OutlinedTitle(benchmark::State& state) {
    FreeTypeBaseline(state, kTitle);
}

BENCHMARK(BM_TrueText_Paragraph200Words)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeBaseline_Paragraph200Words)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrueText_OutlinedTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeBaseline_OutlinedTitle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
