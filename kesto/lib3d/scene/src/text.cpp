#include "kesto/lib3d/scene/text.h"

#include "draw_support.h"
#include "names.h"

#include "kesto/lib3d/node/visitor.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

namespace kesto::lib3d::node {

struct Text::Fields {
    static const xml::Fields<Text>& table() {
        static const xml::Fields<Text> t = xml::Fields<Text>()
            .attribute("Font", [](Text& n, std::string_view v) {
                n.font_ = FilesystemString(v);
                n.font_text_ = std::string(v);
                return true;
            })
            .attribute("Text", [](Text& n, std::string_view v) { return detail::read_escaped_text(v, n.text_); })
            .attribute("TextId", &Text::text_id_)
            .attribute("Alignment", [](Text& n, std::string_view v) { return read_word(alignment_words(), v, n.alignment_); })
            .attribute("VAlignment", [](Text& n, std::string_view v) { return read_word(valignment_words(), v, n.valignment_); })
            .attribute("LayoutRules", [](Text& n, std::string_view v) { return read_word(layout_rules_words(), v, n.layout_rules_); })
            .attribute("Normalize", &Text::normalize_)
            .attribute("MaxWidth", &Text::max_width_)
            .attribute("Transparency", &Text::transparency_);
        return t;
    }
};

Text::Text(Atom name, Node* parent) : Node(name, parent) {}
Text::~Text() = default;
Text::Text(const Text& o, std::nullptr_t)
    : Node(o, nullptr), font_(o.font_), font_text_(o.font_text_), text_(o.text_),
      text_id_(o.text_id_), alignment_(o.alignment_), valignment_(o.valignment_),
      layout_rules_(o.layout_rules_), normalize_(o.normalize_), max_width_(o.max_width_),
      transparency_(o.transparency_) {}

Node* Text::create(Node* parent, Atom name) { return new Text(name, parent); }

Atom Text::get_type() const {
    static const Atom type("Text");
    return type;
}

std::unique_ptr<Node> Text::clone() const {
    std::unique_ptr<Text> copy(new Text(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Text::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

bool Text::set_attribute(Atom name, double value) {
    if (name == names::transparency()) {
        transparency_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Text::set_attribute(Atom name, const WideString& value) {
    if (name == names::text()) {
        text_ = value;
        return true;
    }
    return Node::set_attribute(name, value);
}

bool Text::get_attribute(Atom name, double& value) const {
    if (name == names::transparency()) {
        value = transparency_;
        return true;
    }
    return Node::get_attribute(name, value);
}

bool Text::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = Fields::table();
    if (table.knows_attribute(name))
        return table.read_attribute(*this, name, value);
    return Node::OnAttribute(provider, name, value);
}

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
