#pragma once
// "Text": a line or block of text in a font. This node reads, keeps and
// saves its attributes; laying the text out and drawing it is the font
// module's work.
//
// "Text" is wide text in which the two characters "\n" and "\t" stand for a
// line break and a tab; "TextId" instead names an entry of the text service.

#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/enums.h"

namespace kesto::lib3d::node {

class Text : public Node {
public:
    explicit Text(Atom name = Atom(), Node* parent = nullptr);
    ~Text() override;

    using Node::get_attribute;
    using Node::set_attribute;
    bool set_attribute(Atom name, double value) override;
    bool set_attribute(Atom name, const WideString& value) override;
    bool get_attribute(Atom name, double& value) const override;
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    const FilesystemString& get_font() const { return font_; }
    const WideString& get_text() const { return text_; }
    void set_text(WideString text) { text_ = std::move(text); }
    const std::string& get_text_id() const { return text_id_; }
    Alignment get_alignment() const { return alignment_; }
    VAlignment get_valignment() const { return valignment_; }
    LayoutRules get_layout_rules() const { return layout_rules_; }
    bool get_normalize() const { return normalize_; }
    int get_max_width() const { return max_width_; }
    double get_transparency() const { return transparency_; }

protected:
    Text(const Text& other, std::nullptr_t);

private:
    struct Fields;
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
};

} // namespace kesto::lib3d::node
