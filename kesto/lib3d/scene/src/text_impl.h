#pragma once
// The three ways a Text node turns its string into textured quads, one per
// kind of font. Each builds a TextGeometry: the texture, the quads (two-
// sided, in the node's units, y up) and the block they cover.

#include "kesto/lib3d/scene/enums.h"
#include "kesto/math.h"
#include "kesto/text.h"

#include <memory>
#include <vector>

namespace kesto::font {
class GenericFontRep;
class TrueType;
class Proportional;
class SymbolAtlasRep;
} // namespace kesto::font
namespace kesto::lib3d::material {
class TextureSimpleRep;
}

namespace kesto::lib3d::node::detail {

// Scene units per text pixel: the 2D screens draw one unit per pixel.
inline constexpr float kTextScale = 1.0f;

struct TextSettings {
    const WideString* text = nullptr;
    Alignment alignment = Alignment::Left;
    VAlignment valignment = VAlignment::Top;
    LayoutRules rules = LayoutRules::Default;
    bool normalize = false;
    int max_width = 0;
};

struct TextGeometry {
    std::shared_ptr<material::TextureSimpleRep> texture;
    std::vector<float> positions; // 3 per vertex, 12 vertices per quad
    std::vector<float> uvs;       // 2 per vertex
    int quads = 0;
    Rectf rect; // the block: lower-left corner and size
    // The quads lie on whole units and show texels one to one, so a node
    // drawn without scale or turn can sample them without filtering.
    bool pixel_exact = true;

    // Appends the rectangle (x, y) .. (x + w, y + h) with texture
    // coordinates (u0, v0) at its lower-left and (u1, v1) at its upper-right
    // corner, both sides.
    void add_quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1);
};

class TextImpl {
public:
    virtual ~TextImpl() = default;
    virtual TextGeometry build(const TextSettings& settings) const = 0;
    // Where a refused vertex upload is reported, and with which text.
    virtual const char* fill_place() const = 0;
    virtual const char* fill_text() const { return "vb->update() failed"; }
};

// The implementation for a font's kind (a visitor over the three).
std::unique_ptr<TextImpl> make_text_impl(font::GenericFontRep& font);

} // namespace kesto::lib3d::node::detail
