#pragma once
// A stand-in render list that records which nodes drew, and a node type
// that draws by recording its name and the world matrix it drew with.

#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/node/visitor.h"

#include <string>
#include <vector>

namespace kesto::lib3d::hard {
class RenderList {
public:
    std::vector<std::string> drawn;
    std::vector<kesto::Matrix4> matrices;
};
} // namespace kesto::lib3d::hard

namespace kesto::lib3d::node {
// Borrows a 2D type's name, so that visitor fallbacks can be tested.
class Image : public Node {
public:
    using Node::Node;
    using Node::get_attribute;
    using Node::set_attribute;

    static Node* create(Node* parent, Atom name) { return new Image(name, parent); }
    Atom get_type() const override { return Atom("Image"); }
    void render_to_list(hard::RenderList& list, const Node* camera) override {
        list.drawn.push_back(get_name().str());
        list.matrices.push_back(get_world_matrix());
        Node::render_to_list(list, camera);
    }
    std::unique_ptr<Node> clone() const override {
        std::unique_ptr<Node> copy(new Image(*this, nullptr));
        clone_children_into(*copy);
        return copy;
    }
    void accept(NodeVisitor& visitor) override { NodeVisitor::dispatch(visitor, *this); }
    bool set_attribute(Atom name, double value) override {
        if (name == Atom("Transparency")) {
            transparency = value;
            return true;
        }
        return Node::set_attribute(name, value);
    }
    bool play_sequence(Atom name) override {
        sequences.push_back(name.str());
        return true;
    }

    double transparency = 0;
    std::vector<std::string> sequences;
};
} // namespace kesto::lib3d::node
