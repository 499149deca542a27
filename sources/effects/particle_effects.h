#pragma once
// The game's particle effects by name, for screens and the level.
//
// An effect is a small scene of particle emitters, "data/particles/" + name
// + ".scene": "group_burst" (a removed group), "monster_born",
// "monster_highlight", "lightning_sparks" and "bubbles" (lasting). Spawn
// places a copy under a parent node; the first spawn of a name reads its
// scene once, later ones clone it, so the copies share their particle
// systems and pictures.
//
// Lifetime: the node Spawn returns belongs to the parent. Effects whose
// emitters have a lifetime take themselves away once every particle is gone;
// a lasting effect stays until its parent goes or it is stopped with Stop(),
// after which its particles fade and it goes too. Keep the returned pointer
// only while you know the effect lives (or until you stop it).
//
// The library must be destroyed before the rendering hardware (the cached
// scenes hold textures made for it); a screen owns one. Main thread only.

#include "kesto/lib3d/node/node.h"
#include "kesto/math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tarbell {

// The node holding one spawned effect's emitters.
class EffectNode : public kesto::lib3d::node::Node {
public:
    explicit EffectNode(kesto::Atom name);
    // Stops emission; the node goes once the living particles are gone.
    void Stop();
    bool IsStopping() const { return stopping_; }
    // True while a particle of one of its emitters lives.
    bool HasLivingParticles() const;
    // The frame's check (its soul calls it): goes when nothing is left to show.
    void LifeCycle();

private:
    class EffectSoul : public kesto::animate::Soul {
    public:
        explicit EffectSoul(EffectNode& node) : node_(node) {}
        void life_cycle(double) override { node_.LifeCycle(); }

    private:
        EffectNode& node_;
    };

    bool stopping_ = false;
    EffectSoul soul_{*this};
};

class ParticleEffects {
public:
    ParticleEffects();
    ~ParticleEffects();
    ParticleEffects(const ParticleEffects&) = delete;
    ParticleEffects& operator=(const ParticleEffects&) = delete;

    // A copy of the effect at position (in parent's space) as parent's last
    // child. A scene that cannot be read raises the scene loader's
    // GluckBadResource naming the file.
    EffectNode* Spawn(std::string_view name, kesto::lib3d::node::Node& parent,
                      const kesto::Vector3f& position);
    // Stops a spawned effect (see EffectNode::Stop).
    static void Stop(EffectNode& effect) { effect.Stop(); }
    // Forgets the scenes read so far.
    void Clear();

    static std::string SceneFile(std::string_view name);

private:
    // Read with the soul registry switched off, so the originals never run.
    std::map<std::string, std::unique_ptr<kesto::lib3d::node::Node>, std::less<>> prototypes_;
};

} // namespace tarbell
