#pragma once
// "ParticlesEmitter": a node that runs a particle system.
//
// The system comes from the file named by the "ParticleSystem" attribute or
// from a "ParticleSystem" child element written inline; a new one replaces
// the previous. Every frame the emitter's soul advances the particles
// (emission, ages, events) and render_to_list hands one render item with all
// the quads in one vertex buffer per hardware. An emitter whose lifetime is
// over and whose particles are all gone takes itself out of its parent and
// is deleted at the end of the frame's update.
//
// Clones share the system and start afresh (no particles, time 0, not
// paused). pause() stops emission and the emitter's clock while the living
// particles go on, so an effect can fade out.
//
// Main thread only.

#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/particles/emitter_core.h"

#include <memory>

namespace kesto::lib3d::node {

class ParticlesEmitter : public Node {
public:
    explicit ParticlesEmitter(Atom name = Atom(), Node* parent = nullptr);
    ~ParticlesEmitter() override;

    Atom get_type() const override;
    std::unique_ptr<Node> clone() const override;
    void accept(NodeVisitor& visitor) override;
    void render_to_list(hard::RenderList& list, const Node* camera) override;
    bool OnAttribute(xml::Provider& provider, std::string_view name,
                     std::string_view value) override;
    bool OnNode(xml::Provider& provider, std::string_view name) override;
    void OnSaveAttributes(xml::Saver& saver) override;

    static Node* create(Node* parent, Atom name);

    // The frame's update (the soul calls it): advances the particles and
    // removes the emitter once its life is over and no particle lives.
    void life_cycle(double dt);
    void pause() { core_.set_paused(true); }

    // Replaces the system (the file name is kept for saving only).
    void set_system(std::shared_ptr<particles::ParticleSystem> system);
    const std::shared_ptr<particles::ParticleSystem>& get_system() const { return core_.system(); }
    const FilesystemString& get_particle_system() const { return particle_system_; }
    bool is_paused() const { return core_.is_paused(); }
    void set_paused(bool paused) { core_.set_paused(paused); }
    const particles::EmitterCore& core() const { return core_; }
    particles::EmitterCore& core() { return core_; }

protected:
    ParticlesEmitter(const ParticlesEmitter& other, std::nullptr_t);

private:
    class EmitterSoul : public animate::Soul {
    public:
        explicit EmitterSoul(ParticlesEmitter& emitter) : emitter_(emitter) {}
        void life_cycle(double dt) override { emitter_.life_cycle(dt); }

    private:
        ParticlesEmitter& emitter_;
    };

    void update_buffer(hard::Hardware& hardware, bool mode_2d, const Matrix4& facing);

    FilesystemString particle_system_;
    std::string particle_system_text_;
    bool paused_attribute_ = false;
    particles::EmitterCore core_;
    particles::QuadArrays quads_;
    hard::HardwareDependentObject<ParticlesEmitter, hard::VertexBuffer> buffers_;
    EmitterSoul soul_{*this};
};

// The name the engine's documentation uses for this node class.
using Emitter = ParticlesEmitter;

} // namespace kesto::lib3d::node
