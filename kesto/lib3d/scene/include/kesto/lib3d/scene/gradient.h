#pragma once
// "Gradient": an untextured rectangle placed like an Image whose colour and
// transparency run from the start values to the end values in one of four
// directions.

#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/enums.h"
#include "kesto/lib3d/scene/vertex_cache.h"

namespace kesto::lib3d::node {

class Gradient : public Node {
public:
    explicit Gradient(Atom name = Atom(), Node* parent = nullptr);
    ~Gradient() override;

    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;

    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    Vector2f get_size() const { return {width_, height_}; }
    Direction get_direction() const { return direction_; }

protected:
    Gradient(const Gradient& other, std::nullptr_t);

private:
    struct Fields;
    float width_ = 0, height_ = 0;
    Align align_x_ = Align::Center;
    Align align_y_ = Align::Center;
    Direction direction_ = Direction::Left;
    Vector3f start_color_{1, 1, 1}, end_color_{1, 1, 1};
    float start_transparency_ = 0, end_transparency_ = 0;
    detail::VertexCache vertices_;
    bool built_ = false;
};

} // namespace kesto::lib3d::node
