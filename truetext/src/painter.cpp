// Painting spans into 32-bit targets with the three blend modes.

#include "truetext/draw.h"

#include <algorithm>
#include <climits>

namespace TrueText {
namespace {

// The painter's colour alpha scales the coverage.
int Coverage(const Colour& colour, int v) {
    // Full alpha keeps the coverage; otherwise it is scaled and truncated, so alpha 128 at
    // coverage 255 gives 128.
    if (colour.a == 255)
        return v;
    return static_cast<int>(static_cast<float>(colour.a) / 255.0f * static_cast<float>(v));
}

inline void Blend(int mode, const Colour& k, int c, int& a, int& r, int& g, int& b) {
    switch (mode) {
    case MODE_OVER:
        // The destination colour is weighted by its own alpha and by the uncovered part, the brush
        // colour by the coverage: with a = 255 and c = 128, r becomes (127 r + 128 k.r) / 255.
        r = ((255 - c) * r * a / 255 + k.r * c) / 255;
        g = ((255 - c) * g * a / 255 + k.g * c) / 255;
        b = ((255 - c) * b * a / 255 + k.b * c) / 255;
        // Alpha combines like two layers of cover: a = 255 stays 255, and a = 0 becomes c.
        a = a + c - a * c / 255;
        break;
    case MODE_MAX:
        // Each channel keeps the larger of pixel and brush, so painting again with the same colour
        // leaves the pixel as it is.
        a = std::max(a, c);
        r = std::max(r, k.r);
        g = std::max(g, k.g);
        b = std::max(b, k.b);
        break;
    case MODE_REPLACE:
        // The coverage becomes the alpha, whatever the pixel held before.
        a = c;
        r = k.r;
        g = k.g;
        b = k.b;
        break;
    default:
        break; // an unknown mode leaves the pixel
    }
}

// Byte positions of the channels in a pixel of each format.
template <int Format> struct Layout;
// Format 0 stores B, G, R, A in byte order; format 1 stores A, R, G, B.
template <> struct Layout<0> { // B, G, R, A
    static constexpr int b = 0, g = 1, r = 2, a = 3;
};
template <> struct Layout<1> { // A, R, G, B
    static constexpr int a = 0, r = 1, g = 2, b = 3;
};

// The mode is a template parameter, so the choice of blend is settled per instantiation and not
// per pixel.
template <int Format, int Mode>
void PaintSpans(const std::vector<Span>& spans, const Colour& colour, int dx, int dy,
                const Target& t) {
    using L = Layout<Format>;
    for (const Span& s : spans) {
        const int y = s.y + dy;
        // Rows outside the target are skipped, and the columns below are clamped, so a span only
        // partly on the target paints just the part inside it.
        if (y < 0 || y >= t.height)
            continue;
        const int x0 = std::max(s.x + dx, 0);
        const int x1 = std::min(s.x + dx + s.length, t.width);
        if (x0 >= x1)
            continue;
        const int c = Coverage(colour, s.coverage);
        std::uint8_t* p =
            t.pixels + static_cast<std::size_t>(y) * t.pitch + static_cast<std::size_t>(x0) * 4;
        // Replace never reads the destination, so it writes the four channels directly.
        if constexpr (Mode == MODE_REPLACE) {
            for (int x = x0; x < x1; ++x, p += 4) {
                p[L::a] = std::uint8_t(c);
                p[L::r] = std::uint8_t(colour.r);
                p[L::g] = std::uint8_t(colour.g);
                p[L::b] = std::uint8_t(colour.b);
            }
        } else {
            for (int x = x0; x < x1; ++x, p += 4) {
                int a = p[L::a], r = p[L::r], g = p[L::g], b = p[L::b];
                Blend(Mode, colour, c, a, r, g, b);
                p[L::a] = std::uint8_t(a);
                p[L::r] = std::uint8_t(r);
                p[L::g] = std::uint8_t(g);
                p[L::b] = std::uint8_t(b);
            }
        }
    }
}

template <int Format>
void PaintFormat(int mode, const std::vector<Span>& spans, const Colour& colour, int dx, int dy,
                 const Target& t) {
    // An unknown mode paints nothing.
    switch (mode) {
    case MODE_OVER:
        PaintSpans<Format, MODE_OVER>(spans, colour, dx, dy, t);
        break;
    case MODE_MAX:
        PaintSpans<Format, MODE_MAX>(spans, colour, dx, dy, t);
        break;
    case MODE_REPLACE:
        PaintSpans<Format, MODE_REPLACE>(spans, colour, dx, dy, t);
        break;
    default:
        break;
    }
}

} // namespace

Bounds SpanBounds(const std::vector<Span>& spans) {
    // Empty spans give a default Bounds; otherwise maxX is inclusive, the last covered pixel being
    // x + length - 1.
    if (spans.empty())
        return {};
    Bounds b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Span& s : spans) {
        b.minX = std::min(b.minX, s.x);
        b.minY = std::min(b.minY, s.y);
        b.maxX = std::max(b.maxX, s.x + s.length - 1);
        b.maxY = std::max(b.maxY, s.y);
    }
    return b;
}

void BlendPixel(int mode, const Colour& colour, int v, int& a, int& r, int& g, int& b) {
    // A fully transparent colour leaves the pixel unchanged, as in Paint.
    if (colour.a == 0)
        return;
    Blend(mode, colour, Coverage(colour, v), a, r, g, b);
}

void Painter::Paint(const Target& target) const {
    // The format is checked before the transparency shortcut, so an unsupported format throws even
    // when nothing would be painted.
    if (target.format != 0 && target.format != 1)
        throw Error("Cannot get bytes per pixel for unsupported pixel format");
    if (colour.a == 0)
        return; // a transparent colour paints nothing
    if (target.format == 0)
        PaintFormat<0>(mode, *spans_, colour, dx, dy, target);
    else
        PaintFormat<1>(mode, *spans_, colour, dx, dy, target);
}

} // namespace TrueText
