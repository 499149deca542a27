/*
 * Shows a string laid out in a font as textured quads on a node. Setters and the XML reader change
 * the settings and call changed(); update_text lays the text out into a TextGeometry (rect, quads,
 * texture, vertex arrays) only while dirty_ is set. render_to_list uploads that geometry into a
 * cached vertex buffer and adds one render item, snapping it to whole pixels when the layout is
 * pixel-exact and the node is neither scaled nor turned. Loading lays the text out at the end of
 * the node so layout errors surface then.
 */
#include "kesto/lib3d/scene/text.h"

#include "draw_support.h"
#include "names.h"
#include "text_impl.h"

#include "kesto/font/font.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

#include <cmath>

namespace kesto::lib3d::node {

namespace {

Atom font_name() {
    static const Atom a("Font");
    return a;
}
// Accepted and ignored: older screens set it on every label.
Atom check_letters() {
    static const Atom a("CheckLetters");
    return a;
}

// The world matrix moves the node but neither scales nor turns it.
bool one_to_one(const Matrix4& m) {
    // Checks only the 2x2 X/Y block: diagonal 1 and off-diagonal 0; translation and Z are not
    // looked at.
    return m.m[0][0] == 1 && m.m[1][1] == 1 && m.m[0][1] == 0 && m.m[1][0] == 0;
}

} // namespace

struct Text::Fields {
    static const xml::Fields<Text>& table() {
        // Layout-affecting attributes call changed() before parsing, so even a value that fails to
        // parse marks the node changed.
        static const xml::Fields<Text> t =
            xml::Fields<Text>()
                .attribute("Font",
                           [](Text& n, std::string_view v) {
                               // set_font stores the converted path's string, then font_text_ is
                               // overwritten with the exact text from the file so saving writes it
                               // back as it was read.
                               n.set_font(FilesystemString(v));
                               n.font_text_ = std::string(v);
                               return true;
                           })
                .attribute("Text",
                           [](Text& n, std::string_view v) {
                               n.changed();
                               return detail::read_escaped_text(v, n.text_);
                           })
                .attribute("TextId", &Text::text_id_)
                .attribute("Alignment",
                           [](Text& n, std::string_view v) {
                               n.changed();
                               return read_word(alignment_words(), v, n.alignment_);
                           })
                .attribute("VAlignment",
                           [](Text& n, std::string_view v) {
                               n.changed();
                               return read_word(valignment_words(), v, n.valignment_);
                           })
                .attribute("LayoutRules",
                           [](Text& n, std::string_view v) {
                               n.changed();
                               return read_word(layout_rules_words(), v, n.layout_rules_);
                           })
                .attribute("Normalize",
                           [](Text& n, std::string_view v) {
                               n.changed();
                               return xml::convert(v, n.normalize_);
                           })
                .attribute("MaxWidth",
                           [](Text& n, std::string_view v) {
                               n.changed();
                               return xml::convert(v, n.max_width_);
                           })
                .attribute("Transparency", &Text::transparency_);
        return t;
    }
};

Text::Text(Atom name, Node* parent) : Node(name, parent) {}
Text::~Text() = default;
// The copy shares the font representation but builds its own impl from it; geometry_ and the
// vertex cache are not copied, so the copy starts with no geometry.
Text::Text(const Text& o, std::nullptr_t)
    : Node(o, nullptr), font_(o.font_), font_text_(o.font_text_), text_(o.text_),
      text_id_(o.text_id_), alignment_(o.alignment_), valignment_(o.valignment_),
      layout_rules_(o.layout_rules_), normalize_(o.normalize_), max_width_(o.max_width_),
      transparency_(o.transparency_), font_rep_(o.font_rep_),
      impl_(o.font_rep_ ? detail::make_text_impl(*o.font_rep_) : nullptr) {}

Node* Text::create(Node* parent, Atom name) {
    return new Text(name, parent);
}

Atom Text::get_type() const {
    static const Atom type("Text");
    return type;
}

std::unique_ptr<Node> Text::clone() const {
    std::unique_ptr<Text> copy(new Text(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Text::accept(NodeVisitor& visitor) {
    NodeVisitor::dispatch(visitor, *this);
}

// ---- settings ----------------------------------------------------------------

void Text::set_font(const FilesystemString& font) {
    // The representation is fetched before any member changes, so if share throws the node keeps
    // its old font. An empty path gives no representation and no impl, which makes update_text
    // drop the geometry.
    std::shared_ptr<font::GenericFontRep> rep =
        font.empty() ? nullptr : font::GenericFontRep::share(font);
    font_ = font;
    font_text_ = font.str();
    font_rep_ = std::move(rep);
    impl_ = font_rep_ ? detail::make_text_impl(*font_rep_) : nullptr;
    // Geometry laid out with the previous font is dropped at once rather than at the next
    // update_text.
    geometry_.reset();
    changed();
}

void Text::set_text(WideString text) {
    // An equal string returns early so it does not force a new layout.
    if (text == text_)
        return;
    text_ = std::move(text);
    changed();
}

void Text::set_alignment(Alignment alignment) {
    alignment_ = alignment;
    changed();
}

void Text::set_valignment(VAlignment valignment) {
    valignment_ = valignment;
    changed();
}

void Text::set_layout_rules(LayoutRules rules) {
    layout_rules_ = rules;
    changed();
}

void Text::set_normalize(bool normalize) {
    normalize_ = normalize;
    changed();
}

void Text::set_max_width(int max_width) {
    max_width_ = max_width;
    changed();
}

void Text::update_text() {
    if (!dirty_)
        return;
    // The flag is cleared first, so the early return for no font or no text still counts as done.
    dirty_ = false;
    if (!impl_ || text_.empty()) {
        geometry_.reset();
        vertices_.invalidate();
        return;
    }
    detail::TextSettings settings{&text_,        alignment_, valignment_,
                                  layout_rules_, normalize_, max_width_};
    // If build throws, dirty_ is set again, the geometry is dropped and the error goes on to the
    // caller.
    try {
        geometry_ = std::make_unique<detail::TextGeometry>(impl_->build(settings));
    } catch (...) {
        dirty_ = true; // asking again repeats the error
        geometry_.reset();
        throw;
    }
    // New geometry means new vertex data; invalidating makes the next render refill the buffer.
    vertices_.invalidate();
}

Rectf Text::get_text_rect() {
    update_text();
    // Text not laid out, or with no font or no characters, gives an empty rectangle.
    return geometry_ ? geometry_->rect : Rectf{};
}

material::TextureSimpleRep* Text::get_text_texture() {
    update_text();
    // The pointer belongs to geometry_ and goes stale when the text is laid out again.
    return geometry_ ? geometry_->texture.get() : nullptr;
}

// ---- attributes by name --------------------------------------------------------

bool Text::set_attribute(Atom name, double value) {
    if (name == names::transparency()) {
        transparency_ = value;
        return true;
    }
    if (name == check_letters())
        return true;
    return Node::set_attribute(name, value);
}

bool Text::set_attribute(Atom name, const FilesystemString& value) {
    if (name == font_name()) {
        // Reloads only when the path differs or no font is loaded; the same path with a loaded
        // font does nothing.
        if (!(value == font_) || !font_rep_)
            set_font(value);
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Text::set_attribute(Atom name, const WideString& value) {
    if (name == names::text()) {
        set_text(value);
        return true;
    }
    if (name == check_letters())
        return true;
    return Node::set_attribute(name, value);
}

bool Text::get_attribute(Atom name, double& value) const {
    if (name == names::transparency()) {
        value = transparency_;
        return true;
    }
    return Node::get_attribute(name, value);
}

// ---- drawing -------------------------------------------------------------------

void Text::render_to_list(hard::RenderList& list, const Node* camera) {
    hard::Hardware* hardware = detail::current_hardware();
    // Nothing is drawn without hardware or a font, or at transparency 1 or more; children still
    // render below.
    if (hardware && impl_ && transparency_ < 1) {
        update_text();
        // Missing geometry, zero quads or no texture all leave texture null and skip the item.
        hard::Texture* texture = geometry_ && geometry_->quads > 0 && geometry_->texture
                                     ? geometry_->texture->get_texture(*hardware)
                                     : nullptr;
        if (texture) {
            const detail::TextGeometry& g = *geometry_;
            hard::VertexBuffer* vb = nullptr;
            try {
                // vertices_ keeps the filled buffer until update_text invalidates it, so the
                // callback runs only after a new layout.
                vb =
                    &vertices_.get(*hardware, impl_->fill_place(), [&](hard::VertexBuffer& buffer) {
                        hard::VertexArrays arrays;
                        arrays.positions = g.positions;
                        arrays.uv0 = g.uvs;
                        return buffer.update(arrays);
                    });
            } catch (const Gluck& e) {
                // A Gluck from filling the buffer is replaced by one carrying impl_->fill_text()
                // with the original where().
                throw Gluck(e.where(), impl_->fill_text());
            }
            hard::RenderItem item;
            item.world = get_world_matrix();
            const bool exact = g.pixel_exact && one_to_one(item.world);
            if (exact) {
                // Put the block's lower-left corner on the pixel grid the way
                // the sprite batch snaps its corners, so each texel covers
                // exactly one pixel.
                const float x = item.world.m[0][3] + g.rect.left,
                            y = item.world.m[1][3] + g.rect.bottom;
                // Example: x = 10.3 moves to 9.5, a shift of -0.8; y = 20.3 moves to 20.5, a shift
                // of +0.2. X lands half a pixel below the rounded value and Y half a pixel above.
                item.world.m[0][3] += (std::floor(x + 0.5f) - 0.5f) - x;
                item.world.m[1][3] += (std::floor(y + 0.5f) + 0.5f) - y;
            }
            // Filtering is off only for snapped text; scaled, turned or non-pixel-exact text is
            // filtered.
            item.filtering = !exact;
            // Negative transparency is clamped to 0.
            item.transparency = std::max(transparency_, 0.0);
            item.stages[0].texture = texture;
            item.stages[0].wrap = false;
            item.stages[0].has_alpha = true;
            item.vertex_buffer = vb;
            // Each quad is drawn as 4 triangles from 12 vertices, so 3 quads give 12 primitives
            // and 36 vertices.
            item.primitive_count = 4 * g.quads;
            item.vertex_count = 12 * g.quads;
            // A text changed before this frame is drawn must not free the
            // texture the list still points at.
            item.owned = g.texture;
            list.add_item(item);
        }
    }
    Node::render_to_list(list, camera);
}

// ---- files ---------------------------------------------------------------------

bool Text::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    // Names listed in Fields are read through the table; any other attribute is left to Node.
    const auto& table = Fields::table();
    if (table.knows_attribute(name))
        return table.read_attribute(*this, name, value);
    return Node::OnAttribute(provider, name, value);
}

bool Text::OnEndNode(xml::Provider& provider) {
    // Lay out now, so that a text its font cannot show fails the scene's
    // load rather than some later frame.
    update_text();
    return Node::OnEndNode(provider);
}

// Each value is written only when it is not Left, Top, Default, zero, false or empty; Font writes
// font_text_, the text as read, and Text is escaped first.
void Text::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    if (!font_text_.empty())
        saver.SaveAttribute("Font", font_text_);
    if (!text_.empty())
        saver.SaveAttribute("Text", detail::write_escaped_text(text_));
    if (!text_id_.empty())
        saver.SaveAttribute("TextId", text_id_);
    if (alignment_ != Alignment::Left)
        saver.SaveAttribute("Alignment", std::string(alignment_words().write(alignment_)));
    if (valignment_ != VAlignment::Top)
        saver.SaveAttribute("VAlignment", std::string(valignment_words().write(valignment_)));
    if (layout_rules_ != LayoutRules::Default)
        saver.SaveAttribute("LayoutRules", std::string(layout_rules_words().write(layout_rules_)));
    if (normalize_)
        saver.SaveAttribute("Normalize", true);
    if (max_width_ != 0)
        saver.SaveAttribute("MaxWidth", max_width_);
    if (transparency_ != 0)
        saver.SaveAttribute("Transparency", transparency_);
}

} // namespace kesto::lib3d::node
