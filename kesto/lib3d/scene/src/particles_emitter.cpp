/*
 * Puts a particle system into the scene as a node. The system comes either from a file named by an
 * attribute or from an inline element, and set_system hands it to core_ and drops the per-hardware
 * vertex buffers. life_cycle advances the simulation with the node's world matrix and, once the
 * system is finished, detaches the emitter for deletion. render_to_list has core_ build quads for
 * the live particles, uploads them into the buffer kept for the current hardware, and adds one
 * transparent item.
 */
#include "kesto/lib3d/scene/particles_emitter.h"

#include "draw_support.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/saver.h"

namespace kesto::lib3d::node {

ParticlesEmitter::ParticlesEmitter(Atom name, Node* parent) : Node(name, parent) {}
ParticlesEmitter::~ParticlesEmitter() = default;
// buffers_ and quads_ are not in this list, so the clone builds its own vertex buffers when it is
// first drawn.
ParticlesEmitter::ParticlesEmitter(const ParticlesEmitter& o, std::nullptr_t)
    : Node(o, nullptr), particle_system_(o.particle_system_),
      particle_system_text_(o.particle_system_text_), paused_attribute_(o.paused_attribute_),
      core_(o.core_) {}

Node* ParticlesEmitter::create(Node* parent, Atom name) {
    return new ParticlesEmitter(name, parent);
}

Atom ParticlesEmitter::get_type() const {
    static const Atom type("ParticlesEmitter");
    return type;
}

std::unique_ptr<Node> ParticlesEmitter::clone() const {
    std::unique_ptr<ParticlesEmitter> copy(new ParticlesEmitter(*this, nullptr));
    clone_children_into(*copy);
    return copy;
}

void ParticlesEmitter::accept(NodeVisitor& visitor) {
    NodeVisitor::dispatch(visitor, *this);
}

// Clearing buffers_ makes update_buffer create a fresh buffer for each hardware the next time the
// emitter draws there.
void ParticlesEmitter::set_system(std::shared_ptr<particles::ParticleSystem> system) {
    core_.set_system(std::move(system));
    buffers_.clear();
}

void ParticlesEmitter::life_cycle(double dt) {
    if (!core_.system())
        return;
    // dt is narrowed to float before the core advances.
    core_.advance(static_cast<float>(dt), compute_world_matrix());
    // An emitter with no parent is never removed here, even once it is finished.
    if (core_.finished() && get_parent()) {
        // Nothing may touch this node after the hand-over: without a soul
        // registry it is deleted at once.
        animate::Soul::delete_later(detach());
    }
}

void ParticlesEmitter::update_buffer(hard::Hardware& hardware, bool mode_2d,
                                     const Matrix4& facing) {
    core_.build_quads(quads_, mode_2d, facing);
    // buffers_ keeps one buffer per hardware, keyed by its address; the first draw on a hardware
    // creates that hardware's buffer.
    hard::VertexBuffer* buffer = buffers_.try_find_data(&hardware);
    if (!buffer)
        buffer = &buffers_.set_data(&hardware, hardware.create_vertex_buffer());
    // A failed upload throws Gluck with this method's name instead of drawing.
    if (!buffer->update(quads_.arrays()))
        throw Gluck("kesto::lib3d::node::Emitter::update_buffer", "VertexBuffer::update() failed");
}

void ParticlesEmitter::render_to_list(hard::RenderList& list, const Node* camera) {
    const auto& system = core_.system();
    hard::Hardware* hardware = detail::current_hardware();
    // Nothing is drawn without hardware, a system, slots and at least one live particle, or while
    // load_texture returns null; the children are walked in every case.
    if (hardware && system && core_.has_slots() && core_.live_count() > 0) {
        if (hard::Texture* texture = system->load_texture(*hardware)) {
            const bool parented = system->settings.parented_to_emitter;
            // With parented_to_emitter set, the particles live in the emitter's space and the item
            // carries its world matrix; otherwise they are already in world space and the identity
            // is used.
            const Matrix4 frame = parented ? get_world_matrix() : Matrix4::identity();
            Matrix4 facing = Matrix4::identity();
            if (!list.mode_2d) {
                // The camera's orientation seen from the particles' space.
                const Matrix4 eye = camera ? camera->compute_world_matrix() : list.camera_world();
                facing = frame.inverse() * eye;
                // Zeroing the last column removes the translation, leaving only the orientation
                // the quads should face.
                facing.m[0][3] = facing.m[1][3] = facing.m[2][3] = 0;
            }
            update_buffer(*hardware, list.mode_2d, facing);
            const int quads = quads_.quad_count;
            hard::RenderItem item;
            item.world = frame;
            // Always among the transparent items.
            item.transparency = 0.001;
            item.stages[1].texture = texture;
            item.stages[1].wrap = false;
            item.stages[1].has_alpha = true;
            item.vertex_buffer = buffers_.try_find_data(hardware);
            item.first_vertex = 0;
            // Two triangles and six vertices per quad: 10 quads give 20 primitives and 60
            // vertices.
            item.primitive_count = 2 * quads;
            item.vertex_count = 6 * quads;
            item.blend = system->settings.blend_mode;
            // When build_quads produced no quads, the item is filled in but not added.
            if (quads > 0)
                list.add_item(item);
        }
    }
    Node::render_to_list(list, camera);
}

bool ParticlesEmitter::OnAttribute(xml::Provider& provider, std::string_view name,
                                   std::string_view value) {
    // The file is loaded before the path is stored, and the raw text is kept so the save writes
    // exactly what was read.
    if (name == "ParticleSystem") {
        FilesystemString file(value);
        set_system(particles::load_particle_system(file));
        particle_system_ = file;
        particle_system_text_ = std::string(value);
        return true;
    }
    if (name == "Paused") {
        bool paused = false;
        // A value that does not convert rejects the attribute and leaves the pause state as it
        // was.
        if (!xml::convert(value, paused))
            return false;
        core_.set_paused(paused);
        paused_attribute_ = paused;
        return true;
    }
    return Node::OnAttribute(provider, name, value);
}

// An inline system replaces the current one only when it reads without error. It also clears the
// stored path and text, so no ParticleSystem attribute is saved for it.
bool ParticlesEmitter::OnNode(xml::Provider& provider, std::string_view name) {
    if (name == "ParticleSystem") {
        auto system = std::make_shared<particles::ParticleSystem>();
        if (!system->read(provider))
            return false;
        set_system(std::move(system));
        particle_system_ = FilesystemString();
        particle_system_text_.clear();
        return true;
    }
    return Node::OnNode(provider, name);
}

void ParticlesEmitter::OnSaveAttributes(xml::Saver& saver) {
    Node::OnSaveAttributes(saver);
    if (!particle_system_text_.empty())
        saver.SaveAttribute("ParticleSystem", particle_system_text_);
    // What the scene said: a clone runs unpaused but saves as its original.
    if (paused_attribute_)
        saver.SaveAttribute("Paused", true);
}

} // namespace kesto::lib3d::node
