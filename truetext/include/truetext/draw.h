#pragma once
// Rasterising a layout into coverage spans and painting the spans.
//
// A drawer turns a layout into spans (runs of equal coverage on one row) for
// one layer: the glyphs themselves, their stroked outline, or a shadow that
// repeats another drawer's spans at an offset. A painter holds one layer's
// spans with the colour, blend mode and offset to paint them with. The
// drawers of a font are built by MakeDrawers, in drawing order.
//
// A drawer keeps the spans of the last layout it rasterised (known by the
// layout's serial), so asking a layout's bounds and then its painter
// rasterises once; every painter call still gives a new painter.

#include "truetext/font.h"
#include "truetext/layout.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TrueText {

struct Span {
    int x = 0, y = 0; // pixels, y downward
    int length = 0;   // pixels
    std::uint8_t coverage = 0;
    bool operator==(const Span&) const = default;
};

struct Bounds {
    int minX = 0, minY = 0, maxX = 0, maxY = 0; // inclusive
    bool operator==(const Bounds&) const = default;
};
// (least x, least y, greatest x + length - 1, greatest y); all 0 for none.
Bounds SpanBounds(const std::vector<Span>& spans);

// Blend modes of a painter.
enum Mode : int { MODE_OVER = 0, MODE_MAX = 1, MODE_REPLACE = 2 };

// Pixel formats of a target, 4 bytes per pixel each:
//   0: the 32-bit little-endian value A<<24 | R<<16 | G<<8 | B (bytes B, G, R, A);
//   1: the value B<<24 | G<<16 | R<<8 | A (bytes A, R, G, B).
struct Target {
    std::uint8_t* pixels = nullptr;
    int format = 0;
    int pitch = 0; // bytes from one row to the next
    int width = 0, height = 0;
};

class Painter {
public:
    Painter(int mode, Colour colour, std::shared_ptr<const std::vector<Span>> spans, int dx = 0,
            int dy = 0)
        : mode(mode), colour(colour), dx(dx), dy(dy), spans_(std::move(spans)) {}

    // Adds to the offset.
    void Move(int x, int y) {
        dx += x;
        dy += y;
    }
    // Blends every span pixel at (x + dx, y + dy) into the target; pixels
    // outside the target are left out. Error for a format other than 0 or 1.
    void Paint(const Target& target) const;
    const std::vector<Span>& Spans() const { return *spans_; }

    int mode;
    Colour colour;
    int dx, dy;

private:
    std::shared_ptr<const std::vector<Span>> spans_;
};

// One pixel blended as painting does: (a, r, g, b) in and out, v the span's
// coverage. Exposed for tests.
void BlendPixel(int mode, const Colour& colour, int v, int& a, int& r, int& g, int& b);

class Drawer {
public:
    virtual ~Drawer() = default;
    virtual Bounds bounds(const Layout& layout) = 0;
    virtual std::unique_ptr<Painter> painter(const Layout& layout) = 0;
    virtual void setMode(int mode) = 0;
};

// The glyphs, in the font's colour.
class TextDrawer : public Drawer {
public:
    TextDrawer(std::shared_ptr<FontImpl> font, int mode);
    Bounds bounds(const Layout& layout) override;
    std::unique_ptr<Painter> painter(const Layout& layout) override;
    void setMode(int mode) override { mode_ = mode; }
    // The spans of a layout (kept until another layout is asked for).
    std::shared_ptr<const std::vector<Span>> spans(const Layout& layout);

private:
    std::shared_ptr<FontImpl> font_;
    int mode_;
    std::uint64_t serial_ = 0;
    std::shared_ptr<const std::vector<Span>> spans_;
};

// The glyphs stroked with the font's outline width, in the outline colour.
class OutlineDrawer : public Drawer {
public:
    OutlineDrawer(std::shared_ptr<FontImpl> font, int mode);
    Bounds bounds(const Layout& layout) override;
    std::unique_ptr<Painter> painter(const Layout& layout) override;
    void setMode(int mode) override { mode_ = mode; }

private:
    std::shared_ptr<const std::vector<Span>> spans(const Layout& layout);
    std::shared_ptr<FontImpl> font_;
    int mode_;
    std::uint64_t serial_ = 0;
    std::shared_ptr<const std::vector<Span>> spans_;
};

// Another text drawer's spans, moved and painted in the shadow colour.
class ShadowDrawer : public Drawer {
public:
    ShadowDrawer(std::shared_ptr<TextDrawer> wrapped, Colour colour, int mode, int dx, int dy)
        : wrapped_(std::move(wrapped)), colour_(colour), mode_(mode), dx_(dx), dy_(dy) {}
    Bounds bounds(const Layout& layout) override;
    std::unique_ptr<Painter> painter(const Layout& layout) override;
    void setMode(int mode) override { mode_ = mode; }

private:
    std::shared_ptr<TextDrawer> wrapped_;
    Colour colour_;
    int mode_, dx_, dy_;
};

// The drawers of a font in drawing order: outline (replace) then text
// (over) when the outline is on; else shadow (max) then text (replace) when
// the shadow is on; else the text alone (replace).
std::vector<std::shared_ptr<Drawer>> MakeDrawers(const std::shared_ptr<FontImpl>& font);

} // namespace TrueText
