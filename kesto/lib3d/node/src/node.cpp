/*
 * Implements the scene-graph node: a tree in which each parent owns its children through
 * unique_ptrs and each child keeps a raw back pointer, with local transforms, lazily rebuilt
 * matrices, attributes, cloning and animation. Setters mark the local matrix and the
 * world_changed_ flag; render_to_list then walks down from the root, rebuilding a child's world
 * matrix only when it or an ancestor changed, and clears the flags behind it. compute_world_matrix
 * instead multiplies up the parent chain on demand, so reparenting and world-position queries stay
 * correct between frames. Ownership moves go through add_child, detach and remove_child, which
 * keep parent_ and children_ in step.
 */
#include "kesto/lib3d/node/node.h"

#include "kesto/lib3d/node/visitor.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kesto::lib3d::node {

namespace {

// Each atom is built on its first call and then reused, so the comparisons below always meet the
// same Atom objects and do not depend on static initialisation order.
const Atom& atom_visibility() { static const Atom a("Visibility"); return a; }
const Atom& atom_opacity() { static const Atom a("Opacity"); return a; }
const Atom& atom_position() { static const Atom a("Position"); return a; }
const Atom& atom_rotation() { static const Atom a("Rotation"); return a; }
const Atom& atom_scale() { static const Atom a("Scale"); return a; }
const Atom& atom_any_node() { static const Atom a("#AnyNode#"); return a; }
const Atom& atom_node_type() { static const Atom a("Node"); return a; }

// Splits an affine matrix into position, Euler rotation and scale (the
// inverse of Matrix4::compose for positive scales).
void decompose(const Matrix4& m, Vector3f& position, Vector3f& rotation, Vector3f& scale) {
    position = m.get_translation();
    Matrix4 r = Matrix4::identity();
    float s[3];
    for (int col = 0; col < 3; ++col) {
        Vector3f axis{m.m[0][col], m.m[1][col], m.m[2][col]};
        // Each column's length is that axis's scale: a column (0, 2, 0) gives a scale of 2 and the
        // rotation column (0, 1, 0).
        s[col] = axis.length();
        // A zero-length column leaves a zero rotation column instead of dividing by zero.
        float inv = s[col] != 0 ? 1.0f / s[col] : 0.0f;
        for (int row = 0; row < 3; ++row)
            r.m[row][col] = m.m[row][col] * inv;
    }
    scale = {s[0], s[1], s[2]};
    rotation = euler_from_matrix(r);
}

} // namespace

// The parent takes ownership at once, since its children_ now holds this pointer; a node built
// with a parent must therefore be heap-allocated and is freed by that parent.
Node::Node(Atom name, Node* parent) : name_(name) {
    if (parent) {
        parent_ = parent;
        parent->children_.emplace_back(this);
    }
}

// Copies only the node's own state; parent, children and animation stay empty for clone() and
// clone_children_into to fill.
Node::Node(const Node& other, std::nullptr_t)
    : Object(other), AnimationTarget(other), ObjectANSI(other), name_(other.name_), position_(other.position_),
      rotation_(other.rotation_), scale_(other.scale_), absolute_(other.absolute_),
      visible_(other.visible_), target_(other.target_), top_vector_(other.top_vector_),
      children_file_(other.children_file_), animation_looped_(other.animation_looped_) {}

Node::~Node() {
    expire_references();
    soul_.set_active(false);
    animation_.reset();
    // Children go first, front to back; they must not look for us meanwhile.
    auto children = std::move(children_);
    children_.clear();
    for (auto& child : children) {
        child->parent_ = nullptr;
        child.reset();
    }
    // Last, this node leaves its parent's list; remove_child only releases the pointer, so the
    // parent does not delete it a second time.
    if (parent_)
        parent_->remove_child(this);
}

void Node::remove_child(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& p) { return p.get() == child; });
    if (it != children_.end()) {
        it->release(); // the child is being destroyed or moved by its caller
        children_.erase(it);
    }
}

// ---- attributes ---------------------------------------------------------------

bool Node::set_attribute(Atom name, double value) {
    if (name == atom_visibility()) {
        // Any value above 0.5 shows the node: 1.0 shows it, 0.5 and 0.0 hide it.
        visible_ = value > 0.5;
        return true;
    }
    if (name == atom_opacity()) {
        // Hides at 0.5 and below, but stays unhandled so a derived type can
        // turn the same value into transparency.
        visible_ = value > 0.5;
        return false;
    }
    return false;
}

bool Node::set_attribute(Atom name, const Vector3f& value) {
    if (name == atom_position()) {
        set_position(value);
        return true;
    }
    if (name == atom_rotation()) {
        set_rotation(value);
        return true;
    }
    if (name == atom_scale()) {
        set_scale(value);
        return true;
    }
    return false;
}

bool Node::set_attribute(Atom, const FilesystemString&) { return false; }
bool Node::set_attribute(Atom, const WideString&) { return false; }

bool Node::get_attribute(Atom name, double& value) const {
    if (name == atom_visibility()) {
        value = visible_ ? 1.0 : 0.0;
        return true;
    }
    return false;
}

bool Node::get_attribute(Atom name, Vector3f& value) const {
    if (name == atom_position())
        value = position_;
    else if (name == atom_rotation())
        value = rotation_;
    else if (name == atom_scale())
        value = scale_;
    else
        return false;
    return true;
}

bool Node::play_sequence(Atom) { return false; }

Node* Node::find_node(Atom name, bool recursive) {
    // The wildcard matches this node itself; otherwise only descendants are searched, and this
    // node's own name is never compared.
    if (name == atom_any_node())
        return this;
    // Depth first in child order: a child's whole subtree is searched before its next sibling, so
    // with recursive set the first match in that order wins.
    for (const auto& child : children_) {
        if (child->name_ == name)
            return child.get();
        if (recursive)
            if (Node* found = child->find_node(name, true))
                return found;
    }
    return nullptr;
}

const Node* Node::find_node(Atom name, bool recursive) const {
    return const_cast<Node*>(this)->find_node(name, recursive);
}

Atom Node::get_type() const { return atom_node_type(); }

std::unique_ptr<Node> Node::clone() const {
    std::unique_ptr<Node> copy(new Node(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void Node::clone_children_into(Node& copy) const {
    for (const auto& child : children_)
        copy.add_child(child->clone());
    // The copied animation is bound to the copy, so it drives the cloned nodes and not the
    // originals.
    if (animation_) {
        copy.animation_ = animation_->copy();
        copy.animation_->bind(copy, true);
    }
}

void Node::render_to_list(hard::RenderList& list, const Node* camera) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i].get();
        if (!child->visible_) {
            // Its matrices stay as they are, but it must catch up when shown.
            if (world_changed_)
                child->world_changed_ = true;
            continue;
        }
        // A child's world matrix is rebuilt when this node's world moved or the child's own
        // transform changed; an absolute child ignores its parent. Setting the child's flag makes
        // its children rebuild in turn, and the child clears it at the end of its own call.
        if (world_changed_ || child->world_changed_) {
            child->world_ = child->absolute_ ? child->get_local_matrix()
                                             : world_ * child->get_local_matrix();
            child->world_changed_ = true;
        }
        child->render_to_list(list, camera);
    }
    // Cleared only after every child has seen it.
    world_changed_ = false;
}

Node* Node::get_root() { return parent_ ? parent_->get_root() : nullptr; }

void Node::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

// ---- hierarchy ------------------------------------------------------------------

void Node::set_parent(Node* new_parent, bool keep_local) {
    assert(new_parent && new_parent != this);
    // Walks up from the new parent; meeting this node means the move would make a cycle, and the
    // move is refused even where asserts are compiled out.
    for (Node* up = new_parent; up; up = up->parent_)
        if (up == this) {
            assert(false && "a node cannot move below itself");
            return;
        }
    Matrix4 world;
    // The world matrix is taken before detaching, while the old parent chain is still in place.
    if (!keep_local && !absolute_)
        world = compute_world_matrix();
    // A node with no parent is taken over as a heap-allocated node that nothing else owns; the new
    // parent then owns it.
    std::unique_ptr<Node> self = parent_ ? detach() : std::unique_ptr<Node>(this);
    new_parent->add_child(std::move(self));
    if (keep_local || absolute_) {
        on_transform_changed();
        return;
    }
    // The new local transform keeps the world transform unchanged: with translations only, world
    // (5, 0, 0) under a parent at (2, 0, 0) gives local (3, 0, 0).
    Matrix4 local = new_parent->compute_world_matrix().inverse() * world;
    decompose(local, position_, rotation_, scale_);
    on_transform_changed();
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    // A child must be detached first; world_changed_ makes the next render compute its world under
    // this parent.
    assert(child && !child->parent_);
    child->parent_ = this;
    child->world_changed_ = true;
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::unique_ptr<Node> Node::detach() {
    if (!parent_)
        return nullptr;
    Node* parent = parent_;
    // remove_child releases rather than deletes, so ownership passes to the caller through the
    // returned pointer.
    parent->remove_child(this);
    parent_ = nullptr;
    return std::unique_ptr<Node>(this);
}

void Node::clear_children() {
    while (!children_.empty()) {
        // Children are freed from the back; parent_ is cleared before each is destroyed so its
        // destructor does not search this list.
        std::unique_ptr<Node> child = std::move(children_.back());
        children_.pop_back();
        child->parent_ = nullptr;
    }
}

// ---- transform --------------------------------------------------------------------

void Node::set_position(const Vector3f& p) {
    // An unchanged value returns early, leaving the matrices and the world flag untouched.
    if (p == position_)
        return;
    position_ = p;
    world_changed_ = true;
    // When the rotation or scale part is already stale, the full compose in get_local_matrix picks
    // up the new position too, so only the flag is set.
    if (linear_dirty_) {
        local_dirty_ = true;
        return;
    }
    // The translation column goes in now rather than when the frame reads
    // the matrix: a multiply loading whole rows straight after three single
    // stores into them waited for the stores on every moving node.
    local_.m[0][3] = p.x;
    local_.m[1][3] = p.y;
    local_.m[2][3] = p.z;
}

void Node::set_rotation(const Vector3f& r) {
    if (r == rotation_)
        return;
    rotation_ = r;
    on_transform_changed();
}

void Node::set_scale(const Vector3f& s) {
    if (s == scale_)
        return;
    scale_ = s;
    on_transform_changed();
}

void Node::set_absolute(bool absolute) {
    if (absolute == absolute_)
        return;
    absolute_ = absolute;
    // The world matrix depends on absolute_, so the next render must recompute it.
    world_changed_ = true;
}

const Matrix4& Node::get_local_matrix() const {
    // Rebuilt lazily on read: a stale rotation or scale recomposes the whole matrix, a stale
    // position only rewrites the translation column.
    if (linear_dirty_) {
        local_ = Matrix4::compose(position_, rotation_, scale_);
        linear_dirty_ = false;
    } else if (local_dirty_) {
        local_.m[0][3] = position_.x;
        local_.m[1][3] = position_.y;
        local_.m[2][3] = position_.z;
    }
    local_dirty_ = false;
    return local_;
}

Matrix4 Node::compute_world_matrix() const {
    if (absolute_)
        return get_local_matrix();
    if (parent_)
        return parent_->compute_world_matrix() * get_local_matrix();
    // A node without a parent returns its stored world matrix, which RootNode::render_to_list sets
    // to identity; deeper nodes multiply up the chain on every call, so the result does not wait
    // for a render.
    return world_;
}

Vector3f Node::get_world_position() const {
    // For a root or absolute node the local position already is the world position.
    if (!parent_ || absolute_)
        return position_;
    return parent_->compute_world_matrix().transform_point(position_);
}

void Node::set_world_position(const Vector3f& p) {
    if (!parent_ || absolute_) {
        set_position(p);
        return;
    }
    // With a parent translated to (10, 0, 0), world (12, 0, 0) becomes local (2, 0, 0).
    set_position(parent_->compute_world_matrix().inverse().transform_point(p));
}

// ---- animation ---------------------------------------------------------------------

void Node::set_animation(std::unique_ptr<animate::Animation> animation) {
    animation_ = std::move(animation);
}

void Node::update_animation(double dt) {
    // Hidden nodes do not advance their animation, so it resumes where it stopped once shown.
    if (!visible_ || !animation_)
        return;
    if (animation_looped_)
        animation_->advance_looped(dt);
    else
        animation_->advance(dt);
}

void RootNode::render_to_list(hard::RenderList& list, const Node* camera) {
    // The root's world is reset to identity every frame before its children are walked.
    set_world_matrix(Matrix4::identity());
    Node::render_to_list(list, camera);
}

} // namespace kesto::lib3d::node
