#pragma once
// The running part of an emitter: its particle slots, emission and the
// vertex data of its quads, without the scene node around it.
//
// The emitter node owns one EmitterCore and calls advance() once a frame and
// build_quads() when it draws; tools and benchmarks use a core on its own as
// a still emitter. The slots are allocated at the first emission (all reset)
// and reused for the emitter's whole life; nothing else allocates per frame
// once the vertex arrays have grown to the slot count.
//
// Positions: particles parented to the emitter live in the emitter's own
// space; the others are born in world space (the emitter's world matrix
// applied to their start position) and stay there.

#include "kesto/lib3d/particles/particle_system.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kesto::lib3d::particles {

// What a particle remembers of one event type: the key it is at and the one
// after it (indices into the list, -1 none), worked out once per key change
// as a line v = base + (age - from) x slope that holds until the age reaches
// `until` (the next key's time, or the first key's before it is reached).
struct KeyCache {
    std::int16_t current = -1;
    std::int16_t next = -1;
    bool turned = false; // a velocity key that turns with the particle's angle
    float until = 0;
    float from = 0;
    Vector3f base{0, 0, 0};
    Vector3f slope{0, 0, 0};
};

struct Particle {
    bool alive = false;
    float age = 0; // seconds since birth
    Vector3f position{0, 0, 0};
    Vector2f size{1, 1}; // width, height
    float angle = 0;     // degrees
    Vector3f colour{1, 1, 1};
    float alpha = 1;
    // Taken at birth, after the start generators.
    Vector3f start_position{0, 0, 0};
    Vector2f start_size{1, 1};
    float start_angle = 0;
    Vector3f start_colour{1, 1, 1};
    float start_alpha = 1;
    // The particle's key caches, one per event type that has keys, live
    // beside the slots in the emitter (EmitterCore::caches), so that the
    // update walks only the caches in use.
};

// One entry of a particle's random table: the draw a random key made for
// this particle (after clamping and the homogeneous rule).
struct RandomDraw {
    Vector3f r{0, 0, 0};
    bool drawn = false;
};

// Vertex data of the quads: six vertices a particle (A, B, C, C, D, A), as
// separate arrays the way VertexArrays wants them.
struct QuadArrays {
    std::vector<float> positions; // 3 per vertex
    std::vector<float> colours;   // 4 per vertex: red, green, blue, alpha
    std::vector<float> uvs;       // 2 per vertex
    int quad_count = 0;
    hard::VertexArrays arrays() const;
};

class EmitterCore {
public:
    EmitterCore() = default;
    // A copy shares the system and starts afresh: no slots, time 0, not
    // paused, a new accumulator phase.
    EmitterCore(const EmitterCore& other);
    EmitterCore& operator=(const EmitterCore&) = delete;

    // Takes a system (or none): the slots are dropped, the time restarts and
    // the accumulator starts at EmissionRate x a random number in [0, 1]. A
    // system that is not activated pauses the emitter; otherwise the pause
    // state stays as it was.
    void set_system(std::shared_ptr<ParticleSystem> system);
    const std::shared_ptr<ParticleSystem>& system() const { return system_; }

    // One frame: time, emission (births transformed by emitter_world when
    // particles are not parented), then the particles when the system is
    // activated. Returns the live count.
    int advance(float dt, const Matrix4& emitter_world);

    // Births up to count particles into dead slots now.
    int emit(int count, const Matrix4& emitter_world);

    // True once the emitter's life is over and no particle lives: the owner
    // may go.
    bool finished() const;

    bool is_paused() const { return paused_; }
    void set_paused(bool paused) { paused_ = paused; }
    float time() const { return time_; }
    float accumulator() const { return accumulator_; }
    void set_accumulator(float a) { accumulator_ = a; }
    int live_count() const { return live_count_; }
    bool has_slots() const { return !slots_.empty(); }
    const std::vector<Particle>& particles() const { return slots_; }
    // The key cache of a slot for the i-th event type that has keys.
    const KeyCache& cache(std::size_t slot, std::size_t i) const {
        return caches_[slot * system_->active_types().size() + i];
    }
    std::vector<Particle>& particles() { return slots_; }

    // Builds the quads of the living particles in slot order. In 2D mode the
    // corners turn by the particle angle only; otherwise by facing (the
    // camera's orientation in the particles' space, translation ignored) and
    // then by the angle. Texture coordinates come from the particle's frame;
    // the picture must be decoded when the system has frames.
    void build_quads(QuadArrays& out, bool mode_2d, const Matrix4& facing) const;

    // The particle update on its own (every slot, time step dt); returns the
    // live count. advance() calls it.
    int update_particles(float dt);

private:
    void birth(Particle& p, std::size_t slot, const Matrix4& emitter_world);
    void apply_generator(const StartGenerator& g, Particle& p);
    Vector3f key_value(EventType type, int index, std::size_t slot);
    Vector3f draw_for(const EventKey& key, EventType type, std::size_t slot);
    void apply_events(Particle& p, std::size_t slot, float dt);
    void refresh_cache(KeyCache& cache, EventType type, const Particle& p, std::size_t slot);

    std::shared_ptr<ParticleSystem> system_;
    std::vector<Particle> slots_;
    std::vector<RandomDraw> randoms_; // slot-major: random_slot_count() per slot
    std::vector<KeyCache> caches_;    // slot-major: one per active event type
    int alive_slots_ = 0;             // slots marked alive, whether or not updated
    int live_count_ = 0;
    float accumulator_ = 0;
    float time_ = 0;
    bool paused_ = false;
};

} // namespace kesto::lib3d::particles
