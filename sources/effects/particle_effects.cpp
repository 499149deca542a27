/*
 * Spawns named particle effects by cloning cached prototype scenes. The first Spawn of a name
 * loads its scene with soul registration switched off and keeps it in prototypes_. That spawn and
 * every later one clone the prototype's children under a fresh EffectNode, which is added to the
 * parent. An EffectNode walks its emitter descendants to pause them or count living particles. Its
 * LifeCycle detaches it and schedules its deletion once it has no children, or once it was stopped
 * and no particle lives.
 */
#include "effects/particle_effects.h"

#include "kesto/animate/soul.h"
#include "kesto/lib3d/scene/particles_emitter.h"
#include "kesto/resource/filesystem_string.h"

namespace tarbell {

namespace node = kesto::lib3d::node;

namespace {

// Depth-first over every descendant, so emitters nested under ordinary nodes are visited too.
template <class Visit> void for_each_emitter(const node::Node& root, Visit visit) {
    for (const auto& child : root.children()) {
        if (auto* emitter = dynamic_cast<node::ParticlesEmitter*>(child.get()))
            visit(*emitter);
        for_each_emitter(*child, visit);
    }
}

// Switches soul registration off for a scope.
class NoSouls {
public:
    // The destructor switches registration back on even when the scene load throws. It sets
    // registration on whatever it was before.
    NoSouls() { kesto::animate::Soul::set_registration_enabled(false); }
    ~NoSouls() { kesto::animate::Soul::set_registration_enabled(true); }
};

} // namespace

EffectNode::EffectNode(kesto::Atom name) : Node(name, nullptr) {}

void EffectNode::Stop() {
    stopping_ = true;
    for_each_emitter(*this, [](node::ParticlesEmitter& e) { e.pause(); });
}

bool EffectNode::HasLivingParticles() const {
    bool living = false;
    for_each_emitter(
        *this, [&](node::ParticlesEmitter& e) { living = living || e.core().live_count() > 0; });
    return living;
}

void EffectNode::LifeCycle() {
    // Without a parent there is nothing to detach from, so a node that was already taken away is
    // left alone.
    if (!get_parent())
        return;
    // Emitters with a lifetime leave by themselves; a stopped effect waits
    // for its last particle.
    if (child_count() == 0 || (stopping_ && !HasLivingParticles()))
        kesto::animate::Soul::delete_later(detach());
}

ParticleEffects::ParticleEffects() = default;
ParticleEffects::~ParticleEffects() = default;

std::string ParticleEffects::SceneFile(std::string_view name) {
    return "data/particles/" + std::string(name) + ".scene";
}

EffectNode* ParticleEffects::Spawn(std::string_view name, node::Node& parent,
                                   const kesto::Vector3f& position) {
    auto it = prototypes_.find(name);
    if (it == prototypes_.end()) {
        // Registration stays off while this guard is in scope, so the prototype's own souls are
        // never registered.
        NoSouls quiet;
        std::unique_ptr<node::Node> scene(node::create_from_resource(
            kesto::Atom(name), nullptr, kesto::FilesystemString(SceneFile(name))));
        // The map compares with std::less<>, so the find above works on the string_view directly;
        // only a new entry copies the name into a std::string.
        it = prototypes_.emplace(std::string(name), std::move(scene)).first;
    }
    auto effect = std::make_unique<EffectNode>(kesto::Atom(name));
    effect->set_position(position);
    for (const auto& child : it->second->children())
        effect->add_child(child->clone());
    // add_child returns the node it was given, which is the EffectNode made above, so the downcast
    // holds.
    return static_cast<EffectNode*>(parent.add_child(std::move(effect)));
}

void ParticleEffects::Clear() {
    // Effects already spawned keep their clones; the next Spawn of a name reads its scene again.
    prototypes_.clear();
}

} // namespace tarbell
