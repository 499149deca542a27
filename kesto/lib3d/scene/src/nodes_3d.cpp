/*
 * Gives the 3D node types their shared basics and their XML reading and saving. A macro writes
 * get_type, create, clone and accept for eight types, each of which dispatches to the visitor's
 * visit_3d. Light reads its settings through a field table and writes all of them back. When
 * rendered, it adds a hardware light built from its world matrix. Billboard, Sphere, the models
 * and Primitive3D read and save their few extra attributes or child elements, and each falls back
 * to its base class for names it does not handle.
 */
#include "kesto/lib3d/scene/nodes_3d.h"

#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/lib3d/scene/enums.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/saver.h"

#include <array>

namespace kesto::lib3d::node {

namespace {

// Maps between the Type attribute's words and Light::Kind; read_word uses it when loading and
// write uses it when saving.
constexpr std::array<EnumWord<Light::Kind>, 3> kLightKinds{{
    {"POINT", Light::Kind::Point},
    {"SPOT", Light::Kind::Spot},
    {"DIRECTIONAL", Light::Kind::Directional},
}};
const EnumTable<Light::Kind> light_kind_words{"light Type", kLightKinds};

} // namespace

// The four members every type defines alike.
#define KESTO_NODE_TYPE_BASICS(Type, Name, Visit)                                                  \
    Atom Type::get_type() const {                                                                  \
        static const Atom type(Name);                                                              \
        return type;                                                                               \
    }                                                                                              \
    Node* Type::create(Node* parent, Atom name) { return new Type(name, parent); }                 \
    std::unique_ptr<Node> Type::clone() const {                                                    \
        std::unique_ptr<Type> copy(new Type(*this, nullptr));                                     \
        clone_children_into(*copy);                                                                \
        return copy;                                                                               \
    }                                                                                              \
    void Type::accept(NodeVisitor& visitor) { Visit; }

// clone builds the copy through the type's (const Type&, nullptr_t) constructor, which copies the
// node's own state, and clone_children_into then adds the children.
KESTO_NODE_TYPE_BASICS(Light, "Light", visitor.visit_3d(*this))
KESTO_NODE_TYPE_BASICS(Billboard, "Billboard", visitor.visit_3d(*this))
KESTO_NODE_TYPE_BASICS(Box, "Box", visitor.visit_3d(*this))
KESTO_NODE_TYPE_BASICS(Sphere, "Sphere", visitor.visit_3d(*this))
KESTO_NODE_TYPE_BASICS(Plane, "Plane", visitor.visit_3d(*this))
KESTO_NODE_TYPE_BASICS(ModelFixed, "ModelFixed", visitor.visit_3d(*this))
KESTO_NODE_TYPE_BASICS(ModelSkeleton, "ModelSkeleton", visitor.visit_3d(*this))
KESTO_NODE_TYPE_BASICS(ModelMorph, "ModelMorph", visitor.visit_3d(*this))

#undef KESTO_NODE_TYPE_BASICS

// --- Light ---------------------------------------------------------------------

struct Light::Fields {
    // Built once on first use; "Type" goes through light_kind_words, so a word other than POINT,
    // SPOT or DIRECTIONAL makes read_word fail.
    static const xml::Fields<Light>& table() {
        static const xml::Fields<Light> t = xml::Fields<Light>()
            .attribute("Diffuse", &Light::diffuse_)
            .attribute("Ambient", &Light::ambient_)
            .attribute("Specular", &Light::specular_)
            .attribute("Falloff", &Light::falloff_)
            .attribute("Phi", &Light::phi_)
            .attribute("Theta", &Light::theta_)
            .attribute("Intensity", &Light::intensity_)
            .attribute("ShadowPriority", &Light::shadow_priority_)
            .attribute("Type", [](Light& l, std::string_view v) { return read_word(light_kind_words, v, l.kind_); })
            .attribute("Attenuation", &Light::attenuation_);
        return t;
    }
};

// Copies each light setting one by one, next to the base node part taken from Node(o, nullptr).
Light::Light(const Light& o, std::nullptr_t)
    : Node(o, nullptr), diffuse_(o.diffuse_), ambient_(o.ambient_), specular_(o.specular_),
      falloff_(o.falloff_), phi_(o.phi_), theta_(o.theta_), intensity_(o.intensity_),
      shadow_priority_(o.shadow_priority_), kind_(o.kind_), attenuation_(o.attenuation_) {}

void Light::render_to_list(hard::RenderList& list, const Node* camera) {
    const Matrix4& world = get_world_matrix();
    hard::Light light;
    // Any kind other than Point or Spot becomes a directional light.
    light.kind = kind_ == Kind::Point ? hard::Light::Kind::point
               : kind_ == Kind::Spot  ? hard::Light::Kind::spot
                                      : hard::Light::Kind::directional;
    // The colour is diffuse scaled by intensity: diffuse (1, 0.5, 0) with intensity 2 gives (2, 1,
    // 0).
    light.colour = diffuse_ * static_cast<float>(intensity_);
    light.position = world.get_translation();
    // The light points along the node's local +Z axis carried into world space, so turning the
    // node aims the light.
    light.direction = world.transform_vector({0, 0, 1});
    list.add_light(light);
    Node::render_to_list(list, camera);
}

bool Light::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    const auto& table = Fields::table();
    if (table.knows_attribute(name))
        return table.read_attribute(*this, name, value);
    return Node::OnAttribute(provider, name, value);
}

// Unlike the other savers here, this one writes every light attribute, default or not, with Type
// first as a word from the table.
void Light::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    saver.SaveAttribute("Type", std::string(light_kind_words.write(kind_)));
    saver.SaveAttribute("Diffuse", diffuse_);
    saver.SaveAttribute("Ambient", ambient_);
    saver.SaveAttribute("Specular", specular_);
    saver.SaveAttribute("Falloff", falloff_);
    saver.SaveAttribute("Phi", phi_);
    saver.SaveAttribute("Theta", theta_);
    saver.SaveAttribute("Intensity", intensity_);
    saver.SaveAttribute("ShadowPriority", shadow_priority_);
    saver.SaveAttribute("Attenuation", attenuation_);
}

// --- Billboard -----------------------------------------------------------------

bool Billboard::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    // A value that xml::convert cannot read rejects the attribute.
    if (name == "Restricted")
        return xml::convert(value, restricted_);
    return Node::OnAttribute(provider, name, value);
}

void Billboard::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    // Only a true flag is written.
    if (restricted_)
        saver.SaveAttribute("Restricted", true);
}

// --- primitives ----------------------------------------------------------------

namespace {

// A "Shaders" element: a list of "Shader" elements.
class ShaderList : public xml::ObjectANSI {
public:
    // Holds a reference to the vector it fills, so it must not outlive that vector; in OnNode it
    // lives on the stack only for the duration of ParseObject.
    explicit ShaderList(std::vector<material::MaterialDef>& out) : out_(out) {}
    // Each "Shader" child appends a fresh MaterialDef and fills it through the material field
    // table; any other child name returns false.
    bool OnNode(xml::Provider& provider, std::string_view name) override {
        if (name != "Shader")
            return false;
        out_.emplace_back();
        return xml::read_table(provider, out_.back(), material::material_fields());
    }

private:
    std::vector<material::MaterialDef>& out_;
};

class MaterialWriter : public xml::Object {
public:
    explicit MaterialWriter(const material::MaterialDef& d) : d_(d) {}
    // Writes six of the MaterialDef fields as attributes of one Shader element; d_ must stay valid
    // until SaveNode returns.
    void OnSaveAttributes(xml::Saver& s) override {
        s.SaveAttribute("Diffuse", d_.diffuse);
        s.SaveAttribute("Ambient", d_.ambient);
        s.SaveAttribute("Emissive", d_.emissive);
        s.SaveAttribute("Specular", d_.specular);
        s.SaveAttribute("SpecularPower", d_.specular_power);
        s.SaveAttribute("Transparency", d_.transparency);
    }

private:
    const material::MaterialDef& d_;
};

class ShaderListWriter : public xml::Object {
public:
    explicit ShaderListWriter(const std::vector<material::MaterialDef>& l) : l_(l) {}
    // Writes one Shader element per entry, in vector order, so a reload through ShaderList
    // restores the same order.
    void OnSaveNodes(xml::Saver& s) override {
        for (const auto& d : l_) {
            MaterialWriter w(d);
            s.SaveNode("Shader", w);
        }
    }

private:
    const std::vector<material::MaterialDef>& l_;
};

} // namespace

// Which form is accepted depends on the accepts_shader_ and accepts_shaders_ flags. Both forms
// append to shaders_, so repeated elements add up instead of replacing each other. With the flag
// off, the element name goes on to Node::OnNode.
bool Primitive3D::OnNode(xml::Provider& provider, std::string_view name) {
    if (name == "Shader" && accepts_shader_) {
        shaders_.emplace_back();
        return xml::read_table(provider, shaders_.back(), material::material_fields());
    }
    if (name == "Shaders" && accepts_shaders_) {
        ShaderList list(shaders_);
        return provider.ParseObject(list);
    }
    return Node::OnNode(provider, name);
}

// The form written follows accepts_shaders_. With it set, every shader goes into one Shaders
// element. Without it, only the first entry is written as a single Shader, so three read entries
// save as one. The shader elements come before the base node's children.
void Primitive3D::OnSaveNodes(xml::Saver& saver) {
    if (!shaders_.empty()) {
        if (accepts_shaders_) {
            ShaderListWriter w(shaders_);
            saver.SaveNode("Shaders", w);
        } else {
            MaterialWriter w(shaders_.front());
            saver.SaveNode("Shader", w);
        }
    }
    Node::OnSaveNodes(saver);
}

// A value xml::convert cannot read rejects the attribute; Tesselation is always written back,
// whatever its value.
bool Sphere::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    if (name == "Tesselation")
        return xml::convert(value, tesselation_);
    return Node::OnAttribute(provider, name, value);
}

void Sphere::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    saver.SaveAttribute("Tesselation", tesselation_);
}

// --- models ----------------------------------------------------------------------

bool Model::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    // Source and Shadow are kept as raw text and accepted without any check.
    if (name == "Source") {
        source_ = value;
        return true;
    }
    if (name == "Shadow") {
        shadow_ = value;
        return true;
    }
    return Node::OnAttribute(provider, name, value);
}

// Each one is written only when it is non-empty.
void Model::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    if (!source_.empty())
        saver.SaveAttribute("Source", source_);
    if (!shadow_.empty())
        saver.SaveAttribute("Shadow", shadow_);
}

// Names not handled here go to Model::OnAttribute, so a morph model also takes Source and Shadow;
// MorphWeight is rejected when its text does not convert.
bool ModelMorph::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    if (name == "Source2") {
        source2_ = value;
        return true;
    }
    if (name == "Shadow2") {
        shadow2_ = value;
        return true;
    }
    if (name == "MorphWeight")
        return xml::convert(value, morph_weight_);
    return Model::OnAttribute(provider, name, value);
}

// Model's attributes are written first, then the second pair and a nonzero weight.
void ModelMorph::OnSaveAttributes(xml::Saver& saver) {
    Model::OnSaveAttributes(saver);
    if (!source2_.empty())
        saver.SaveAttribute("Source2", source2_);
    if (!shadow2_.empty())
        saver.SaveAttribute("Shadow2", shadow2_);
    if (morph_weight_ != 0)
        saver.SaveAttribute("MorphWeight", morph_weight_);
}

} // namespace kesto::lib3d::node
