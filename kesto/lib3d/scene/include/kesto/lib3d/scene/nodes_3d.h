/*
 * Holds the attributes and child-element data of the 3D scene elements so that scenes using them
 * can be read, cloned and saved. Each concrete class pairs a static create(parent, name) factory
 * with a type atom, a visitor accept and a clone built on a protected constructor tagged with
 * std::nullptr_t. Each tagged constructor copies its own level's fields and passes the rest to its
 * base's tagged constructor, down to Node. Primitive3D keeps a list of material definitions, and
 * two constructor flags fix which material child elements a subclass takes. Model keeps the file
 * names, and ModelMorph adds a second pair and a weight.
 */
#pragma once
// The 3D node types. The 2D game does not draw with them: they read, keep
// and save their attributes and materials so that scenes naming them load,
// and a light hands itself to the render list.

#include "kesto/lib3d/material/material.h"
#include "kesto/lib3d/node/node.h"

#include <vector>

namespace kesto::lib3d::node {

// "Light". "Type" is one of "POINT", "SPOT", "DIRECTIONAL".
class Light : public Node {
public:
    // The three values match the three words the "Type" attribute may hold.
    enum class Kind { Point, Spot, Directional };

    explicit Light(Atom name = Atom(), Node* parent = nullptr) : Node(name, parent) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    static Node* create(Node* parent, Atom name);

    Kind get_kind() const { return kind_; }
    const Vector3f& get_diffuse() const { return diffuse_; }
    double get_intensity() const { return intensity_; }

protected:
    // The std::nullptr_t tag keeps this copying constructor apart from the implicit copy
    // constructor; it is protected so only clone and derived classes reach it.
    Light(const Light& other, std::nullptr_t);

private:
    struct Fields;
    // These initial values stay in place for any attribute the scene element leaves out.
    Vector3f diffuse_{1, 1, 1}, ambient_{0, 0, 0}, specular_{0, 0, 0};
    double falloff_ = 1, phi_ = 0, theta_ = 0, intensity_ = 1, shadow_priority_ = 0;
    Kind kind_ = Kind::Point;
    Vector3f attenuation_{1, 0, 0};
};

// "Billboard": a node meant to face the camera ("Restricted": about its
// vertical axis only).
class Billboard : public Node {
public:
    explicit Billboard(Atom name = Atom(), Node* parent = nullptr) : Node(name, parent) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    static Node* create(Node* parent, Atom name);
    bool is_restricted() const { return restricted_; }

protected:
    // Copies restricted_ together with the Node part, so a clone faces the camera the same way.
    Billboard(const Billboard& other, std::nullptr_t) : Node(other, nullptr), restricted_(other.restricted_) {}

private:
    bool restricted_ = false;
};

// Box, Sphere and Plane: primitives with materials from "Shader" children
// (one material) and "Shaders" children (a list of "Shader" elements).
class Primitive3D : public Node {
public:
    const std::vector<material::MaterialDef>& get_shaders() const { return shaders_; }
    bool OnNode(xml::Provider& provider, std::string_view name) override;
    void OnSaveNodes(xml::Saver& saver) override;

protected:
    // The two flags are stored as accepts_shader_ and accepts_shaders_. Box passes true for both,
    // Sphere only for the "Shaders" list and Plane only for the single "Shader".
    Primitive3D(Atom name, Node* parent, bool shader, bool shaders)
        : Node(name, parent), accepts_shader_(shader), accepts_shaders_(shaders) {}
    // The flags are copied along with the materials, so a cloned Plane still takes only a "Shader"
    // child.
    Primitive3D(const Primitive3D& other, std::nullptr_t)
        : Node(other, nullptr), shaders_(other.shaders_), accepts_shader_(other.accepts_shader_),
          accepts_shaders_(other.accepts_shaders_) {}

private:
    std::vector<material::MaterialDef> shaders_;
    bool accepts_shader_, accepts_shaders_;
};

class Box : public Primitive3D {
public:
    explicit Box(Atom name = Atom(), Node* parent = nullptr) : Primitive3D(name, parent, true, true) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    static Node* create(Node* parent, Atom name);

protected:
    Box(const Box& other, std::nullptr_t) : Primitive3D(other, nullptr) {}
};

class Sphere : public Primitive3D {
public:
    explicit Sphere(Atom name = Atom(), Node* parent = nullptr) : Primitive3D(name, parent, false, true) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    static Node* create(Node* parent, Atom name);
    int get_tesselation() const { return tesselation_; }

protected:
    Sphere(const Sphere& other, std::nullptr_t) : Primitive3D(other, nullptr), tesselation_(other.tesselation_) {}

private:
    // A sphere without a tesselation attribute keeps 16.
    int tesselation_ = 16;
};

class Plane : public Primitive3D {
public:
    explicit Plane(Atom name = Atom(), Node* parent = nullptr) : Primitive3D(name, parent, true, false) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    static Node* create(Node* parent, Atom name);

protected:
    Plane(const Plane& other, std::nullptr_t) : Primitive3D(other, nullptr) {}
};

// Models: "Source" and "Shadow" name model files; a morph blends a second
// pair ("Source2", "Shadow2") by "MorphWeight". The names are kept as read.
class Model : public Node {
public:
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    const std::string& get_source() const { return source_; }
    const std::string& get_shadow() const { return shadow_; }

protected:
    // Both constructors are protected, so only ModelFixed, ModelSkeleton and ModelMorph create
    // Model objects.
    Model(Atom name, Node* parent) : Node(name, parent) {}
    Model(const Model& other, std::nullptr_t)
        : Node(other, nullptr), source_(other.source_), shadow_(other.shadow_) {}

private:
    std::string source_, shadow_;
};

class ModelFixed : public Model {
public:
    explicit ModelFixed(Atom name = Atom(), Node* parent = nullptr) : Model(name, parent) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    static Node* create(Node* parent, Atom name);

protected:
    ModelFixed(const ModelFixed& other, std::nullptr_t) : Model(other, nullptr) {}
};

class ModelSkeleton : public Model {
public:
    explicit ModelSkeleton(Atom name = Atom(), Node* parent = nullptr) : Model(name, parent) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    static Node* create(Node* parent, Atom name);

protected:
    ModelSkeleton(const ModelSkeleton& other, std::nullptr_t) : Model(other, nullptr) {}
};

class ModelMorph : public Model {
public:
    explicit ModelMorph(Atom name = Atom(), Node* parent = nullptr) : Model(name, parent) {}
    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    void OnSaveAttributes(xml::Saver& saver) override;
    static Node* create(Node* parent, Atom name);
    double get_morph_weight() const { return morph_weight_; }

protected:
    // The Model part copies the first source and shadow pair; this level adds the second pair and
    // the weight.
    ModelMorph(const ModelMorph& other, std::nullptr_t)
        : Model(other, nullptr), source2_(other.source2_), shadow2_(other.shadow2_),
          morph_weight_(other.morph_weight_) {}

private:
    std::string source2_, shadow2_;
    // A weight of 0 is what a morph keeps when "MorphWeight" is absent.
    double morph_weight_ = 0;
};

} // namespace kesto::lib3d::node
