#pragma once
// "Text": a line or block of text in a font.
//
// "Font" names a font resource (kesto/font/font.h); setting it loads the
// resource at once (a font that fails aborts loading the scene) and picks
// the implementation for the font's kind:
//   TrueType description  the text is laid out by TrueText into one texture
//                         (the block rounded up to powers of two) drawn on
//                         one quad; the texture is rebuilt when the text,
//                         the font or a layout setting changes;
//   proportional font     one quad per character from the font's picture;
//   symbol atlas          one quad per character from the atlas texture, so
//                         a label that changes every frame (the score) only
//                         refills its vertex buffer and never makes a texture.
//
// "Text" is wide text in which the two characters "\n" and "\t" stand for a
// line break and a tab; "TextId" instead names an entry of the text service,
// which sets "Text" by name. "Alignment" places the block horizontally on
// the node's origin (LEFT: it starts there, CENTER: centred, RIGHT: it ends
// there) and aligns its lines; "VAlignment" places it vertically (TOP: below
// the origin, MIDDLE: centred, BOTTOM_BASELINE: the last baseline on the
// origin, BOTTOM_BLOCK: above the origin). "MaxWidth" (pixels, 0 = none)
// wraps TrueType text; "LayoutRules" JAPANESE breaks between any two
// characters; "Normalize" scales a proportional font to its nominal size.
// "Transparency" runs from 0 (opaque) to 1 (invisible).
//
// Units: one scene unit per pixel (the 2D screens). Drawn one to one (the
// world matrix only moves the node), the quads are put on the pixel grid
// and sampled without filtering, so glyphs stay sharp wherever the node is.
//
// The layout is built lazily: when the element ends in a scene file, when
// the node is drawn, or when its block is asked for.

#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/enums.h"
#include "kesto/lib3d/scene/vertex_cache.h"

#include <memory>

namespace kesto::font {
class GenericFontRep;
}
namespace kesto::lib3d::material {
class TextureSimpleRep;
}

namespace kesto::lib3d::node {

namespace detail {
class TextImpl;
struct TextGeometry;
} // namespace detail

class Text : public Node {
public:
    explicit Text(Atom name = Atom(), Node* parent = nullptr);
    ~Text() override;

    using Node::get_attribute;
    using Node::set_attribute;
    bool set_attribute(Atom name, double value) override;
    bool set_attribute(Atom name, const FilesystemString& value) override;
    bool set_attribute(Atom name, const WideString& value) override;
    bool get_attribute(Atom name, double& value) const override;
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name,
                     std::string_view value) override;
    bool OnEndNode(xml::Provider& provider) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    // Loads the font resource and switches the implementation to its kind;
    // an empty name removes the font (nothing is drawn).
    void set_font(const FilesystemString& font);
    const FilesystemString& get_font() const { return font_; }
    const std::shared_ptr<font::GenericFontRep>& get_font_rep() const { return font_rep_; }

    const WideString& get_text() const { return text_; }
    void set_text(WideString text);
    const std::string& get_text_id() const { return text_id_; }
    Alignment get_alignment() const { return alignment_; }
    void set_alignment(Alignment alignment);
    VAlignment get_valignment() const { return valignment_; }
    void set_valignment(VAlignment valignment);
    LayoutRules get_layout_rules() const { return layout_rules_; }
    void set_layout_rules(LayoutRules rules);
    bool get_normalize() const { return normalize_; }
    void set_normalize(bool normalize);
    int get_max_width() const { return max_width_; }
    void set_max_width(int max_width);
    double get_transparency() const { return transparency_; }
    void set_transparency(double transparency) { transparency_ = transparency; }

    // The block the text covers in the node's units: lower-left corner and
    // size (all 0 without a font). Lays the text out when needed.
    Rectf get_text_rect();
    // The texture the text is drawn with (null without a font or text).
    material::TextureSimpleRep* get_text_texture();
    // Lays the text out now if anything changed since the last time; the
    // font's errors (a glyph FreeType cannot load) are raised here.
    void update_text();

protected:
    Text(const Text& other, std::nullptr_t);

private:
    struct Fields;
    void changed() { dirty_ = true; }

    FilesystemString font_;
    std::string font_text_;
    WideString text_;
    std::string text_id_;
    Alignment alignment_ = Alignment::Left;
    VAlignment valignment_ = VAlignment::Top;
    LayoutRules layout_rules_ = LayoutRules::Default;
    bool normalize_ = false;
    int max_width_ = 0;
    double transparency_ = 0;

    std::shared_ptr<font::GenericFontRep> font_rep_;
    std::unique_ptr<detail::TextImpl> impl_;
    std::unique_ptr<detail::TextGeometry> geometry_; // what the last layout built
    detail::VertexCache vertices_;
    bool dirty_ = true;
};

} // namespace kesto::lib3d::node
