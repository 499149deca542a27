#include "kesto/lib3d/scene/particles_emitter.h"

#include "kesto/gluck.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/saver.h"

namespace kesto::lib3d::node {

ParticlesEmitter::ParticlesEmitter(Atom name, Node* parent) : Node(name, parent) {}
ParticlesEmitter::~ParticlesEmitter() = default;
ParticlesEmitter::ParticlesEmitter(const ParticlesEmitter& o, std::nullptr_t)
    : Node(o, nullptr), particle_system_(o.particle_system_),
      particle_system_text_(o.particle_system_text_), paused_(o.paused_) {}

Node* ParticlesEmitter::create(Node* parent, Atom name) { return new ParticlesEmitter(name, parent); }

Atom ParticlesEmitter::get_type() const {
    static const Atom type("ParticlesEmitter");
    return type;
}

std::unique_ptr<Node> ParticlesEmitter::clone() const {
    std::unique_ptr<ParticlesEmitter> copy(new ParticlesEmitter(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void ParticlesEmitter::accept(NodeVisitor& visitor) { NodeVisitor::dispatch(visitor, *this); }

bool ParticlesEmitter::OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) {
    if (name == "ParticleSystem") {
        FilesystemString file(value);
        auto stream = resource::create_resource(file);
        if (!stream || !stream->is_valid())
            throw GluckBadResource("kesto::lib3d::node::Emitter::OnAttribute", "Failed to load", file.str());
        particle_system_ = file;
        particle_system_text_ = std::string(value);
        return true;
    }
    if (name == "Paused")
        return xml::convert(value, paused_);
    return Node::OnAttribute(provider, name, value);
}

void ParticlesEmitter::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    if (!particle_system_text_.empty())
        saver.SaveAttribute("ParticleSystem", particle_system_text_);
    if (paused_)
        saver.SaveAttribute("Paused", true);
}

} // namespace kesto::lib3d::node
