#pragma once
// The scene-graph node.
//
// Everything shown is a tree of nodes. A node has a name and a type (atoms),
// a transform (position, Euler rotation in radians, scale), a visibility, an
// ordered list of children it owns (the drawing order), attributes by name
// (what animations and game code write), and optionally an animation it
// owns and advances every frame through its soul while it is visible.
//
// Ownership: a node owns its children. A node built with a parent is owned
// by that parent from then on, so such nodes must be created with new (the
// type registry's creators do exactly that). Deleting a node deletes its
// children first, front to back, and takes it out of its parent's list.
// A node without a parent belongs to whoever created it.
//
// Transforms: local = R · S with the position in the fourth column, R =
// Rz · Ry(-y) · Rx; world = parent world · local, or local alone for an
// absolute node. World matrices are cached and refreshed by render_to_list
// for the visible part of the tree only.
//
// Derived types: override set_attribute / get_attribute for their own names
// and pass every other name to the base class (add "using
// Node::set_attribute;" and "using Node::get_attribute;" so the overloads
// you do not override stay visible); add their drawing in render_to_list and
// then call Node::render_to_list; read their own XML attributes and child
// elements in OnAttribute / OnNode and pass the rest to Node's; override
// clone (a copy constructor plus clone_children_into) and accept.
//
// Main thread only, except the type registry, which is locked.

#include "kesto/animate/animation.h"
#include "kesto/animate/soul.h"
#include "kesto/animate/target.h"
#include "kesto/atom.h"
#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"
#include "kesto/xml/object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kesto::lib3d::hard {
class RenderList;
}

namespace kesto::lib3d::node {

class NodeVisitor;

class Node : public animate::AnimationTarget, public xml::ObjectANSI {
public:
    // Appends itself to parent's children when a parent is given (the parent
    // then owns it).
    explicit Node(Atom name = Atom(), Node* parent = nullptr);
    Node(const Node&) = delete; // use clone()
    Node& operator=(const Node&) = delete;
    ~Node() override;

    // --- attributes by name (animations and game code) -------------------
    bool set_attribute(Atom name, double value) override;
    bool set_attribute(Atom name, const Vector3f& value) override;
    bool set_attribute(Atom name, const FilesystemString& value) override;
    bool set_attribute(Atom name, const WideString& value) override;
    virtual bool get_attribute(Atom name, double& value) const;
    virtual bool get_attribute(Atom name, Vector3f& value) const;
    // Switches to a named state; the base has none.
    bool play_sequence(Atom name) override;
    // "#AnyNode#" is this node; otherwise the children in order, each
    // child's subtree searched before the next child when recursive.
    Node* find_node(Atom name, bool recursive) override;
    const Node* find_node(Atom name, bool recursive) const;
    virtual Atom get_type() const;
    // A parentless copy: same attributes, children cloned, animation copied
    // and bound to the copy.
    virtual std::unique_ptr<Node> clone() const;
    // Adds this node's drawing (none in the base) and walks the visible
    // children, refreshing their world matrices where something changed.
    virtual void render_to_list(hard::RenderList& list, const Node* camera);
    // The top of the displayed tree: an ordinary node asks its parent (null
    // when it has none); the application's root answers itself.
    virtual Node* get_root();
    virtual void accept(NodeVisitor& visitor);

    // --- identity and hierarchy ------------------------------------------
    Atom get_name() const { return name_; }
    void set_name(Atom name) { name_ = name; }
    Node* get_parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    Node* child(std::size_t index) const { return children_[index].get(); }

    // Moves this node to the end of new_parent's children. With keep_local
    // false the local transform is recomputed so that the world transform
    // stays; with true the local values stay. A node without a parent is
    // handed over to new_parent.
    void set_parent(Node* new_parent, bool keep_local);
    // Takes a child in: it becomes the last child. Returns it.
    Node* add_child(std::unique_ptr<Node> child);
    // Takes this node out of its parent's list and hands it to the caller.
    std::unique_ptr<Node> detach();
    // Deletes every child.
    void clear_children();

    // --- transform ---------------------------------------------------------
    const Vector3f& get_position() const { return position_; }
    const Vector3f& get_rotation() const { return rotation_; }
    const Vector3f& get_scale() const { return scale_; }
    void set_position(const Vector3f& p);
    void set_rotation(const Vector3f& r);
    void set_scale(const Vector3f& s);
    bool is_absolute() const { return absolute_; }
    void set_absolute(bool absolute);

    // Rebuilt from position, rotation and scale when they changed.
    const Matrix4& get_local_matrix() const;
    // The cached world matrix as the last traversal left it.
    const Matrix4& get_world_matrix() const { return world_; }
    void set_world_matrix(const Matrix4& m) { world_ = m; }
    // The world matrix computed now from the ancestors' transforms (the top
    // node of the chain contributes its cached world matrix).
    Matrix4 compute_world_matrix() const;
    Vector3f get_world_position() const;
    void set_world_position(const Vector3f& p);
    bool is_world_changed() const { return world_changed_; }
    void mark_world_changed() { world_changed_ = true; }

    // --- visibility and the rest -----------------------------------------
    bool is_visible() const { return visible_; }
    void set_visible(bool visible) { visible_ = visible; }
    const std::string& get_target() const { return target_; }
    void set_target(std::string target) { target_ = std::move(target); }
    const Vector3f& get_top_vector() const { return top_vector_; }
    void set_top_vector(const Vector3f& v) { top_vector_ = v; }
    const std::string& get_children_file() const { return children_file_; }

    animate::Animation* get_animation() const { return animation_.get(); }
    // Replaces the node's animation (not bound here).
    void set_animation(std::unique_ptr<animate::Animation> animation);
    bool is_animation_looped() const { return animation_looped_; }
    void set_animation_looped(bool looped) { animation_looped_ = looped; }
    // What the node's soul does each frame: advance the animation while the
    // node is visible and has one.
    void update_animation(double dt);

    // --- XML ----------------------------------------------------------------
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    bool OnNode(xml::Provider& provider, std::string_view name) override;
    bool OnEndNode(xml::Provider& provider) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    void OnSaveNodes(xml::Saver& saver) override;

    // The creator registered for "Node".
    static Node* create(Node* parent, Atom name);

protected:
    // Copies everything but the parent, the children and the animation.
    // For clone(): a derived type's copy constructor calls this one.
    Node(const Node& other, std::nullptr_t);
    // Clones every child of this node under copy and copies the animation,
    // binding it to the copy.
    void clone_children_into(Node& copy) const;
    // Shared by the matching set_attribute overloads.
    void on_transform_changed() {
        linear_dirty_ = true;
        local_dirty_ = true;
        world_changed_ = true;
    }

private:
    class NodeSoul : public animate::Soul {
    public:
        explicit NodeSoul(Node& node) : node_(node) {}
        void life_cycle(double dt) override { node_.update_animation(dt); }

    private:
        Node& node_;
    };

    bool read_children_file(std::string_view file);
    bool read_animation_file(std::string_view file);
    void remove_child(Node* child);

    Atom name_;
    Vector3f position_{0, 0, 0};
    Vector3f rotation_{0, 0, 0};
    Vector3f scale_{1, 1, 1};
    mutable Matrix4 local_ = Matrix4::identity();
    Matrix4 world_ = Matrix4::identity();
    mutable bool local_dirty_ = true;
    // Rotation or scale changed since local_ was built. A move alone only
    // rewrites local_'s translation column, which is all compose() puts the
    // position in: moving sprites skip three rotations a frame.
    mutable bool linear_dirty_ = true;
    bool world_changed_ = true;
    bool absolute_ = false;
    bool visible_ = true;
    std::string target_;
    Vector3f top_vector_{0, 0, 1};
    std::vector<std::unique_ptr<Node>> children_;
    Node* parent_ = nullptr;
    std::string children_file_;
    std::unique_ptr<animate::Animation> animation_;
    bool animation_looped_ = true;
    NodeSoul soul_{*this};
};

// The top of every displayed tree: its own root, drawn with the identity as
// its world matrix.
class RootNode : public Node {
public:
    explicit RootNode(Atom name = Atom()) : Node(name, nullptr) {}
    Node* get_root() override { return this; }
    void render_to_list(hard::RenderList& list, const Node* camera) override;
};

// --- the type registry -------------------------------------------------------

// Makes a node of one type under parent (appended as its last child) with
// the given name. With a null parent the caller owns the result.
using NodeCreator = std::function<Node*(Node* parent, Atom name)>;

// Adds or replaces an entry. "Node" is registered from the start.
void register_node_type(Atom type, NodeCreator creator);
bool is_node_type_registered(Atom type);
// Null when the type is not registered.
Node* create_node(Node* parent, Atom type);

// Builds a plain Node named name under parent and fills it from the scene
// file: a root element "Scene" fills the node itself, a root element naming
// a node type becomes its only child. On failure the node is destroyed and
// GluckBadResource("kesto::lib3d::node::create_from_resource",
// "error parsing resource", file) is thrown. With a null parent the caller
// owns the result.
Node* create_from_resource(Atom name, Node* parent, const FilesystemString& file);
// The same over a document in memory; resource_name is used in errors.
Node* create_from_memory(Atom name, Node* parent, std::string_view bytes,
                         const std::string& resource_name);

} // namespace kesto::lib3d::node
