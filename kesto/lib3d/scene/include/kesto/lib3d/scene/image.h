#pragma once
// "Image": a picture on a rectangle, the most used leaf of the 2D screens.
//
// The rectangle is "Width" x "Height" scene units (the picture's pixel size
// when negative or absent), aligned on the node's origin by "AlignX" and
// "AlignY", and shows from both sides. "Transparency" runs from 0 (opaque)
// to 1; at 0.998 and above nothing is drawn. The picture is shared with
// every other user of the same file.

#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/enums.h"
#include "kesto/lib3d/scene/vertex_cache.h"

#include <memory>

namespace kesto::lib3d::material {
class TextureSimpleRep;
}

namespace kesto::lib3d::node {

class Image : public Node {
public:
    explicit Image(Atom name = Atom(), Node* parent = nullptr);
    ~Image() override;

    using Node::get_attribute;
    using Node::set_attribute;
    bool set_attribute(Atom name, double value) override;
    bool set_attribute(Atom name, const Vector3f& value) override;
    bool set_attribute(Atom name, const FilesystemString& value) override;
    bool get_attribute(Atom name, double& value) const override;
    bool get_attribute(Atom name, Vector3f& value) const override;
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;

    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    // Replaces the picture (an empty name removes it).
    void set_src(const FilesystemString& src);
    const FilesystemString& get_src() const { return src_; }
    double get_transparency() const { return transparency_; }
    void set_transparency(double t) { transparency_ = t; }
    const Vector3f& get_color() const { return color_; }
    void set_color(const Vector3f& c) { color_ = c; }
    // The drawn size: the attributes, or the picture's pixels where negative.
    Vector2f get_size() const;
    Align get_align_x() const { return align_x_; }
    Align get_align_y() const { return align_y_; }

protected:
    Image(const Image& other, std::nullptr_t);

private:
    struct Fields;
    double transparency_ = 0;
    Vector3f color_{1, 1, 1};
    Align align_x_ = Align::Center;
    Align align_y_ = Align::Center;
    int width_ = -1, height_ = -1;
    bool alpha_test_ = false;
    float alpha_reference_ = 0;
    FilesystemString src_;
    std::string src_text_; // as written, for saving
    std::shared_ptr<material::TextureSimpleRep> texture_;
    detail::VertexCache vertices_;
    // What the vertex data was built from.
    Vector2f built_origin_{0, 0}, built_size_{-1, -1}, built_uv_scale_{0, 0};
};

} // namespace kesto::lib3d::node
