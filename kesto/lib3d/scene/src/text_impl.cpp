/*
 * Turns a Text node's string into textured, two-sided quads, with one way for each kind of font. A
 * TrueType font renders the whole block into its own texture, drawn as a single quad. Proportional
 * bitmap fonts and symbol atlases share the font's texture and place one quad per character.
 * make_text_impl visits the font to pick the implementation. Each build() first sums the character
 * advances to get the block width, then places the block from the alignment settings and fills a
 * TextGeometry through add_quad. The implementations hold references to the font, so the font must
 * outlive them.
 */
#include "text_impl.h"

#include "kesto/font/font.h"
#include "kesto/font/text_bitmap.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/geometry.h"
#include "kesto/pictureformat/picture.h"

#include <cmath>

namespace kesto::lib3d::node::detail {

void TextGeometry::add_quad(float x, float y, float w, float h, float u0, float v0, float u1,
                            float v1) {
    // Corners c0 (x0, y0), c1 (x0, y1), c2 (x1, y0), c3 (x1, y1).
    const float xs[4] = {x, x, x + w, x + w}, ys[4] = {y, y + h, y, y + h};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v0, v1};
    // Each entry of kTwoSidedCorners appends one vertex, three position floats and two uvs, taken
    // from the corner it indexes, so that array alone sets the vertex order of both faces.
    for (int corner : kTwoSidedCorners) {
        positions.insert(positions.end(), {xs[corner], ys[corner], 0.0f});
        uvs.insert(uvs.end(), {us[corner], vs[corner]});
    }
    ++quads;
}

namespace {

int alignment_number(Alignment a) {
    // Left and any value other than Center or Right map to 0, Center to 1 and Right to 2.
    return a == Alignment::Center ? 1 : a == Alignment::Right ? 2 : 0;
}

// TrueType text: one texture holding the whole laid-out block.
class TrueTypeTextImpl : public TextImpl {
public:
    explicit TrueTypeTextImpl(const font::TrueType& font) : font_(font) {}

    TextGeometry build(const TextSettings& s) const override {
        TextGeometry g;
        font::TextSettings settings{alignment_number(s.alignment), s.max_width,
                                    s.rules == LayoutRules::Japanese};
        font::TextBitmap bitmap = font::render_text(font_, *s.text, settings);
        const font::TextTextureLayout& t = bitmap.texture;
        // The picture's height includes the layout padding, so the quad below covers the padding
        // rows too.
        g.texture = material::TextureSimpleRep::from_picture(
            FilesystemString(font_.name().str() + "#text", false),
            font::picture_from_rows(t.texture_width, bitmap.height + t.padding, bitmap.pixels,
                                    t.texture_height));
        // With kTextScale at 1, a 120 by 30 bitmap with padding 2 gives w = 120 and h = 32.
        const float w = static_cast<float>(bitmap.width) / kTextScale;
        const float h = static_cast<float>(bitmap.height + t.padding) / kTextScale;
        float y0 = 0;
        // y0 is the quad's bottom edge relative to the origin. Top hangs the block below the
        // origin, Middle centres it, BottomBaseline lowers it by the descent so the baseline sits
        // on the origin, and BottomBlock puts the bottom edge there.
        switch (s.valignment) {
        case VAlignment::Top:
            y0 = -h;
            break;
        case VAlignment::Middle:
            y0 = -h / 2;
            break;
        case VAlignment::BottomBaseline:
            y0 = -static_cast<float>(bitmap.descent);
            break; // pixels, as drawn
        case VAlignment::BottomBlock:
            y0 = 0;
            break;
        }
        const float x0 = s.alignment == Alignment::Center  ? -w / 2
                         : s.alignment == Alignment::Right ? -w
                                                           : 0;
        // The uvs run from (0, 0) at the lower-left corner to uv_extent at the upper-right corner.
        g.add_quad(x0, y0, w, h, 0, 0, t.uv_extent.x, t.uv_extent.y);
        g.rect = {x0, y0, w, h};
        return g;
    }
    const char* fill_place() const override {
        return "kesto::lib3d::node::TrueTypeTextImpl::fill_vb";
    }

private:
    const font::TrueType& font_;
};

// Proportional bitmap fonts: one quad per character from the font picture.
class ProportionalTextImpl : public TextImpl {
public:
    explicit ProportionalTextImpl(const font::Proportional& font) : font_(font) {}

    TextGeometry build(const TextSettings& s) const override {
        TextGeometry g;
        g.texture = font_.texture();
        const font::ProportionalDescription& d = font_.description();
        // With normalize set, k = height / (size * width); for example, height 64, width 256 and
        // size 16 give k = 1/64. Without normalize, k stays 1 and sizes stay in font pixels.
        const float k = s.normalize
                            ? static_cast<float>(d.height) / (d.size * static_cast<float>(d.width))
                            : 1.0f;
        const float base =
            s.normalize ? static_cast<float>(d.base) / d.size : static_cast<float>(d.base);
        // Only an unscaled font can be drawn pixel exact.
        g.pixel_exact = k == 1.0f;
        float total = 0;
        // This first pass computes the full advance width, because the starting pen depends on the
        // alignment before any quad is placed.
        for (char16_t c : *s.text)
            total += k * static_cast<float>(font_.letter(c).base_width);
        const float line_height = k * static_cast<float>(d.height);
        float pen = s.alignment == Alignment::Center  ? -total / 2
                    : s.alignment == Alignment::Right ? -total
                                                      : 0;
        // The line's bottom sits base + 1 below the origin; for example, base 12 gives -13, and
        // Middle or Top then lower it further by half or all of the line height.
        float bottom = -(base + 1);
        if (s.valignment == VAlignment::Middle)
            bottom -= line_height / 2;
        else if (s.valignment == VAlignment::Top)
            bottom -= line_height; // the line hangs below the origin
        // The texture's uv_scale is applied only once the texture is ready; until then the
        // coordinates are used as computed.
        const Vector2f scale =
            g.texture && g.texture->is_ready() ? g.texture->uv_scale() : Vector2f{1, 1};
        // Clamping to 1 keeps a zero-sized description from dividing by zero.
        const float pw = static_cast<float>(std::max(d.width, 1)),
                    ph = static_cast<float>(std::max(d.height, 1));
        g.rect = {pen, bottom, total, line_height};
        for (char16_t c : *s.text) {
            const font::Letter l = font_.letter(c);
            // A letter with no area, such as a space, gets no quad but still moves the pen.
            if (l.width > 0 && l.height > 0) {
                // The half-texel inset samples texel centres so neighbouring letters do not bleed
                // in; a letter at x = 10 with width 8 on a 256-wide picture gives u0 = 10.5/256
                // and u1 = 17.5/256.
                const float u0 = (static_cast<float>(l.x) + 0.5f) / pw;
                const float u1 = (static_cast<float>(l.x + l.width) - 0.5f) / pw;
                // Picture rows count from the top while v counts from the bottom, hence the 1 -
                // flip.
                const float v_top = 1 - (static_cast<float>(l.y) + 0.5f) / ph;
                const float v_bottom = 1 - (static_cast<float>(l.y + l.height) - 0.5f) / ph;
                g.add_quad(pen + k * static_cast<float>(l.base_skip), bottom,
                           k * static_cast<float>(l.width), k * static_cast<float>(l.height),
                           u0 * scale.x, v_bottom * scale.y, u1 * scale.x, v_top * scale.y);
            }
            pen += k * static_cast<float>(l.base_width);
        }
        return g;
    }
    const char* fill_place() const override {
        return "kesto::lib3d::node::ProportionalTextImpl::on_change_text";
    }
    // Replaces the default upload-failure text.
    const char* fill_text() const override { return "it->second->update() failed"; }

private:
    const font::Proportional& font_;
};

// Symbol atlases: one quad per character from the atlas; nothing is laid
// out or rendered when the text changes.
class SymbolAtlasTextImpl : public TextImpl {
public:
    explicit SymbolAtlasTextImpl(const font::SymbolAtlasRep& atlas) : atlas_(atlas) {}

    TextGeometry build(const TextSettings& s) const override {
        TextGeometry g;
        g.texture = atlas_.texture();
        // Advances are in 64ths of a pixel; the total is cut to whole pixels by integer division,
        // so 1000 becomes 15.
        int pen26 = 0;
        for (char16_t c : *s.text)
            if (const auto* glyph = atlas_.glyph(c))
                pen26 += glyph->advance26;
        const float total = static_cast<float>(pen26 / 64);
        // ascent is the atlas size rounded down.
        const float ascent = std::floor(atlas_.size()),
                    descent = static_cast<float>(atlas_.descent());
        float baseline = 0;
        switch (s.valignment) {
        case VAlignment::Top:
            baseline = -ascent;
            break;
        case VAlignment::Middle:
            // With ascent 16 and descent 4, the baseline is floor(-6) = -6.
            baseline = std::floor((descent - ascent) / 2);
            break;
        case VAlignment::BottomBaseline:
            baseline = 0;
            break;
        case VAlignment::BottomBlock:
            baseline = descent;
            break;
        }
        // Centring is rounded down so glyphs stay on whole units.
        const float start = s.alignment == Alignment::Center  ? -std::floor(total / 2)
                            : s.alignment == Alignment::Right ? -total
                                                              : 0;
        const float aw = static_cast<float>(atlas_.atlas_width()),
                    ah = static_cast<float>(atlas_.atlas_height());
        // The block runs from descent below the baseline to ascent above it.
        g.rect = {start, baseline - descent, total, ascent + descent};
        // The pen restarts for the placement pass, which skips the same missing glyphs as the
        // first pass.
        pen26 = 0;
        for (char16_t c : *s.text) {
            const auto* glyph = atlas_.glyph(c);
            if (!glyph)
                continue; // not in the dictionary: nothing to show
            if (glyph->width > 0) {
                // The pen is cut to whole pixels before the glyph's left offset is added.
                const float x = start + static_cast<float>(pen26 / 64 + glyph->left);
                const float top = baseline - static_cast<float>(glyph->top);
                const float w = static_cast<float>(glyph->width),
                            h = static_cast<float>(glyph->height);
                // Atlas rows are stored bottom first: row y from the top is
                // at v = (height - y) / height.
                g.add_quad(x, top - h, w, h, static_cast<float>(glyph->x) / aw,
                           (ah - static_cast<float>(glyph->y) - h) / ah,
                           (static_cast<float>(glyph->x) + w) / aw,
                           (ah - static_cast<float>(glyph->y)) / ah);
            }
            pen26 += glyph->advance26;
        }
        return g;
    }
    const char* fill_place() const override {
        return "kesto::lib3d::node::SymbolAtlasTextImpl::on_change_text";
    }

private:
    const font::SymbolAtlasRep& atlas_;
};

// Each Visit stores an implementation that references the visited font.
class ImplMaker : public font::GenericFontRep::Visitor {
public:
    void Visit(font::TrueType& font) override { impl = std::make_unique<TrueTypeTextImpl>(font); }
    void Visit(font::Proportional& font) override {
        impl = std::make_unique<ProportionalTextImpl>(font);
    }
    void Visit(font::SymbolAtlasRep& font) override {
        impl = std::make_unique<SymbolAtlasTextImpl>(font);
    }
    std::unique_ptr<TextImpl> impl;
};

} // namespace

std::unique_ptr<TextImpl> make_text_impl(font::GenericFontRep& font) {
    ImplMaker maker;
    font.accept(maker);
    // impl stays null if accept calls no Visit.
    return std::move(maker.impl);
}

} // namespace kesto::lib3d::node::detail
