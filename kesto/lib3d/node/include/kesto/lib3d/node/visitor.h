#pragma once
// Visiting a scene by node type.
//
// A NodeVisitor has one operation per engine node type. Every operation
// falls back to visit(Node&) unless overridden, so adding a node type never
// breaks an existing visitor. The 3D types share visit_3d.
//
// A type's accept() calls dispatch(visitor, *this) rather than
// visitor.visit(*this): dispatch remembers the node as a Node, which is how
// the fallbacks reach visit(Node&) without knowing the derived classes.

namespace kesto::lib3d::node {

class Node;
class Image;
class Sprite;
class Text;
class Animation2D;
class ParticlesEmitter;
class Gradient;
class Plume2D;
class Trace;
class SpriteGrouper;
class CameraParallel;
class CameraPerspective;

class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;

    virtual void visit(Node& node) {}
    virtual void visit(Image& node) { fallback(); }
    virtual void visit(Sprite& node) { fallback(); }
    virtual void visit(Text& node) { fallback(); }
    virtual void visit(Animation2D& node) { fallback(); }
    virtual void visit(ParticlesEmitter& node) { fallback(); }
    virtual void visit(Gradient& node) { fallback(); }
    virtual void visit(Plume2D& node) { fallback(); }
    virtual void visit(Trace& node) { fallback(); }
    virtual void visit(SpriteGrouper& node) { fallback(); }
    virtual void visit(CameraParallel& node) { fallback(); }
    virtual void visit(CameraPerspective& node) { fallback(); }
    // Boxes, spheres, planes, lights, models, billboards.
    virtual void visit_3d(Node& node) { visit(node); }

    // Calls the operation for T with node remembered as a Node.
    template <class T> static void dispatch(NodeVisitor& visitor, T& node) {
        Node* outer = visitor.current_;
        visitor.current_ = &node; // T derives from Node where this is instantiated
        visitor.visit(node);
        visitor.current_ = outer;
    }

private:
    void fallback() {
        if (current_)
            visit(*current_);
    }
    Node* current_ = nullptr;
};

} // namespace kesto::lib3d::node
