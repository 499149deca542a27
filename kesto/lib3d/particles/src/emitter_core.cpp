/*
 * Runs the particles of one emitter from a shared ParticleSystem: advance() adds elapsed time,
 * emits on the system's period and then ages, kills and animates every live particle, and
 * build_quads() turns the live particles into two triangles each for drawing. Slots, per-particle
 * random draws and per-slot, per-event-type key caches are flat arrays, allocated on the first
 * emission and indexed by slot, so a slot's draws and caches are reset at each birth. Event values
 * come from the system's sorted key lists through a cache that holds a base value and a slope
 * until the next key time, so most updates are one multiply-add per component. build_quads relies
 * on live_count_ from the last advance().
 */
#include "kesto/lib3d/particles/emitter_core.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kesto::lib3d::particles {

namespace {

// Turns the particle's own angle, kept in degrees, into radians for build_quads.
constexpr float kDegrees = kPi / 180.0f;

// How many value components a type's keys use: size a pair, colour, gravity and velocity triples,
// the rest one number in x. It sets how many draws draw_range makes, so it must agree with
// event_components in particle_system.cpp.
int components(EventType t) {
    switch (t) {
    case EventType::size:
        return 2;
    case EventType::color:
    case EventType::gravity:
    case EventType::velocity:
        return 3;
    default:
        return 1;
    }
}

// One draw per component, z first.
Vector3f draw_range(const Vector3f& min, const Vector3f& max, int n) {
    // Components beyond n stay 0 and make no draw, so a pair advances the shared generator twice
    // and a number once.
    Vector3f r{0, 0, 0};
    if (n >= 3)
        r.z = draw_between(min.z, max.z);
    if (n >= 2)
        r.y = draw_between(min.y, max.y);
    r.x = draw_between(min.x, max.x);
    return r;
}

// Used on colour draws only, so each random colour offset lies in 0..1; a range of -0.5 to 0.5 can
// only add 0 to 0.5.
Vector3f clamp01(Vector3f v) {
    return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f), std::clamp(v.z, 0.0f, 1.0f)};
}

Vector3f add(Vector3f a, Vector3f b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// A drawn offset applied to a value the way the drawing key applies it.
Vector3f apply_draw(const EventKey& drawer, Vector3f value, Vector3f r) {
    // With rotation_random the draw is a triple of Euler angles that turns the value instead of
    // being added to it. The drawer's flag decides, so a borrowing key is treated the way its
    // drawer is.
    if (drawer.rotation_random)
        return Matrix4::rotation_euler(r).transform_vector(value);
    return add(value, r);
}

} // namespace

// Each quad is two unshared triangles (6 vertices), so the spans cover quad_count x 6 vertices: 3
// position floats, 4 RGBA colour floats and 2 UV floats each. The buffers may be longer than that.
hard::VertexArrays QuadArrays::arrays() const {
    const std::size_t vertices = static_cast<std::size_t>(quad_count) * 6;
    hard::VertexArrays a;
    a.positions = {positions.data(), vertices * 3};
    a.colours = {colours.data(), vertices * 4};
    a.colour_size = 4;
    a.uv0 = {uvs.data(), vertices * 2};
    return a;
}

// A copy shares the system but none of the particles: set_system starts it empty with its own
// emission phase, and paused_ is set false after that call, so the copy starts unpaused.
EmitterCore::EmitterCore(const EmitterCore& other) {
    set_system(other.system_);
    paused_ = false;
}

// Drops every particle and all per-slot storage; the arrays are sized again on the next emit, so
// their sizes follow the new system's MaxParticles and random key count.
void EmitterCore::set_system(std::shared_ptr<ParticleSystem> system) {
    system_ = std::move(system);
    slots_.clear();
    randoms_.clear();
    caches_.clear();
    alive_slots_ = 0;
    live_count_ = 0;
    time_ = 0;
    accumulator_ = 0;
    if (system_) {
        // Emitters of one system do not emit in step.
        accumulator_ = system_->settings.emission_rate * draw_between(0, 1);
        // A system with Activate false starts paused; an active system leaves paused_ as it was.
        if (!system_->settings.activate)
            paused_ = true;
    }
}

int EmitterCore::advance(float dt, const Matrix4& emitter_world) {
    // A paused emitter's time_ stands still, so its emitter lifetime does not run out either.
    if (!paused_)
        time_ += dt;
    if (!system_)
        return live_count_;
    const SystemSettings& s = system_->settings;
    // Emission runs only while the emitter lifetime lasts (0 means for ever) and the emitter is
    // not paused.
    if ((s.emitter_lifetime == 0 || time_ < s.emitter_lifetime) && !paused_) {
        const float a = accumulator_ + dt;
        if (a >= s.emission_rate) {
            double count;
            if (s.emission_rate > 0) {
                // Every whole period in a is emitted at once. Example: rate 0.1, count 2,
                // accumulator 0.05, dt 0.27: a is 0.32, trunc(3.2) is 3 periods, so 6 particles
                // are asked for and 0.02 s is carried over.
                count = std::trunc(static_cast<double>(a) / s.emission_rate) * s.emission_count;
                accumulator_ = std::fmod(a, s.emission_rate);
            } else {
                // A rate of 0 or less emits EmissionCount particles on every advance().
                count = s.emission_count;
                accumulator_ = 0;
            }
            // More than the slots can never be born; the bound also keeps the
            // conversion defined for any rate.
            emit(static_cast<int>(std::min<double>(count, s.max_particles)), emitter_world);
        } else {
            accumulator_ = a;
        }
    }
    // Particles age and move only when the system has Activate true; otherwise live_count_ keeps
    // its last value.
    if (s.activate)
        live_count_ = update_particles(dt);
    return live_count_;
}

// Fills free slots from index 0 upward until count are born or the slots run out, and returns how
// many were born.
int EmitterCore::emit(int count, const Matrix4& emitter_world) {
    if (!system_ || count <= 0)
        return 0;
    // Allocation on first emission: MaxParticles slots, random_slot_count() draws per slot and one
    // cache per active event type per slot. With MaxParticles 0 nothing is allocated and the size
    // check below makes every emission return 0.
    if (slots_.empty() && system_->settings.max_particles > 0) {
        slots_.assign(static_cast<std::size_t>(system_->settings.max_particles), Particle{});
        randoms_.assign(slots_.size() * static_cast<std::size_t>(system_->random_slot_count()),
                        RandomDraw{});
        caches_.assign(slots_.size() * system_->active_types().size(), KeyCache{});
    }
    int born = 0;
    if (alive_slots_ >= static_cast<int>(slots_.size()))
        return 0; // the usual case of a steady effect: every slot lives
    for (std::size_t i = 0; i < slots_.size() && born < count; ++i)
        if (!slots_[i].alive) {
            birth(slots_[i], i, emitter_world);
            ++born;
        }
    return born;
}

// Finished only when the emitter has a lifetime, that lifetime has passed and the last update
// found no live particle; with a lifetime of 0 it never finishes.
bool EmitterCore::finished() const {
    return system_ && system_->settings.emitter_lifetime != 0 &&
           time_ >= system_->settings.emitter_lifetime && live_count_ == 0;
}

// Clears the slot's particle, its key caches and its random draws so nothing of the previous
// particle in that slot carries over, then runs the start generators in file order; a later
// generator of the same kind overwrites an earlier one.
void EmitterCore::birth(Particle& p, std::size_t slot, const Matrix4& emitter_world) {
    p = Particle{};
    const std::size_t per_slot = static_cast<std::size_t>(system_->random_slot_count());
    const std::size_t types = system_->active_types().size();
    std::fill_n(caches_.begin() + static_cast<std::ptrdiff_t>(slot * types), types, KeyCache{});
    std::fill_n(randoms_.begin() + static_cast<std::ptrdiff_t>(slot * per_slot), per_slot,
                RandomDraw{});
    for (const StartGenerator& g : system_->generators)
        apply_generator(g, p);
    // An unparented particle is placed in world space once, at birth, and then moves on its own; a
    // parented one stays in emitter space.
    if (!system_->settings.parented_to_emitter)
        p.position = emitter_world.transform_point(p.position);
    // refresh_cache ramps the setting types from these start values toward their first key.
    p.start_position = p.position;
    p.start_size = p.size;
    p.start_angle = p.angle;
    p.start_colour = p.colour;
    p.start_alpha = p.alpha;
    p.alive = true;
    ++alive_slots_;
}

// Each generator sets only its own quantity; quantities no generator sets keep the Particle
// defaults.
void EmitterCore::apply_generator(const StartGenerator& g, Particle& p) {
    switch (g.kind) {
    case GeneratorKind::origin:
        p.position = add(g.base, draw_range(g.random_min, g.random_max, 3));
        break;
    case GeneratorKind::size: {
        Vector3f r;
        if (g.homogeneous) {
            const float d = draw_between(g.random_min.x, g.random_max.x);
            r = {d, d, 0};
        } else {
            r = draw_range(g.random_min, g.random_max, 2);
        }
        p.size = {g.base.x + r.x, g.base.y + r.y};
        break;
    }
    case GeneratorKind::color:
        // Only the random part is clamped to 0..1; base plus it can still leave that range.
        p.colour = add(g.base, clamp01(draw_range(g.random_min, g.random_max, 3)));
        break;
    case GeneratorKind::angle:
        p.angle = g.base.x + draw_between(g.random_min.x, g.random_max.x);
        break;
    case GeneratorKind::alpha:
        p.alpha = g.base.x + draw_between(g.random_min.x, g.random_max.x);
        break;
    }
}

// Each random key draws once per particle, on first use, and keeps the draw in the slot's table at
// random_slot, so every refresh and every key borrowing from it sees the same r. A homogeneous
// size draws one x for both sides; colour draws are clamped as at birth.
Vector3f EmitterCore::draw_for(const EventKey& key, EventType type, std::size_t slot) {
    RandomDraw& entry = randoms_[slot * static_cast<std::size_t>(system_->random_slot_count()) +
                                 static_cast<std::size_t>(key.random_slot)];
    if (!entry.drawn) {
        Vector3f r;
        if (type == EventType::size && key.homogeneous) {
            const float d = draw_between(key.random_min.x, key.random_max.x);
            r = {d, d, 0};
        } else {
            r = draw_range(key.random_min, key.random_max, components(type));
        }
        if (type == EventType::color)
            r = clamp01(r);
        entry = {r, true};
    }
    return entry.r;
}

// A random key adds (or turns by) its own draw; a non-random relative key applies the nearest
// earlier random key's draw, so a particle's random offset carries through the later keys; an
// absolute key gives its value as written.
Vector3f EmitterCore::key_value(EventType type, int index, std::size_t slot) {
    const auto& list = system_->keys(type);
    const EventKey& key = list[static_cast<std::size_t>(index)];
    if (key.random)
        return apply_draw(key, key.value, draw_for(key, type, slot));
    if (key.borrows_from >= 0) {
        const EventKey& drawer = list[static_cast<std::size_t>(key.borrows_from)];
        return apply_draw(drawer, key.value, draw_for(drawer, type, slot));
    }
    return key.value;
}

// Sets the cache for the particle's age: base is the value at age from, slope the change per
// second, and until the age at which the cache must be refreshed. Example, a setting type with
// keys at 1 s (value 2) and 3 s (value 6, relative), age 1.5: k is 0 and reached, next is 1, slope
// (6 - 2) / 2 = 2, until 3, so age 2 gives 2 + 1 x 2 = 4.
void EmitterCore::refresh_cache(KeyCache& cache, EventType type, const Particle& p,
                                std::size_t slot) {
    const auto& list = system_->keys(type);
    const int n = static_cast<int>(list.size());
    // The current key: the last one the particle's age has reached (ages
    // only grow, so the search goes on from the cached key); the first key
    // while none is reached.
    int k = cache.current < 0 ? 0 : cache.current;
    while (k + 1 < n && list[static_cast<std::size_t>(k + 1)].time <= p.age)
        ++k;
    const EventKey& key = list[static_cast<std::size_t>(k)];
    const bool reached = key.time <= p.age;
    // next is -1 both before the first key and at the last key.
    const int next = reached && k + 1 < n ? k + 1 : -1;
    // Random draws are kept per particle, so working a key's value out again
    // gives the same value.
    const Vector3f value = key_value(type, k, slot);
    cache.current = static_cast<std::int16_t>(k);
    // Only velocity keys with AffectedByRotation are turned; gravity never is.
    cache.turned = type == EventType::velocity && key.affected_by_rotation;
    cache.next = static_cast<std::int16_t>(next);
    cache.from = key.time;
    cache.base = value;
    cache.slope = {0, 0, 0};
    // Before the first key a rate type applies that key's value flat from birth, while a setting
    // type ramps from the particle's start value to it.
    if (!reached) {
        cache.until = key.time;
        if (is_setting(type)) {
            // Younger than the first key: a ramp from the start value.
            Vector3f start;
            switch (type) {
            case EventType::rotation:
                start = {p.start_angle, 0, 0};
                break;
            case EventType::alpha:
                start = {p.start_alpha, 0, 0};
                break;
            case EventType::color:
                start = p.start_colour;
                break;
            default:
                start = {p.start_size.x, p.start_size.y, 0};
                break;
            }
            // Example: start alpha 1, first alpha key 0 at 2 s: slope -0.5, so at age 0.5 alpha is
            // 0.75.
            const float span = key.time;
            cache.from = 0;
            cache.base = start;
            cache.slope = {(value.x - start.x) / span, (value.y - start.y) / span,
                           (value.z - start.z) / span};
        }
        return;
    }
    if (next < 0) {
        // The last key's value holds for the rest of the particle's life.
        cache.until = std::numeric_limits<float>::infinity();
        return;
    }
    const EventKey& nk = list[static_cast<std::size_t>(next)];
    cache.until = nk.time;
    // A relative next key is interpolated toward; an absolute one is a step: the current value
    // holds, slope 0, until the next key's time, then jumps.
    if (nk.relative) {
        const Vector3f target = key_value(type, next, slot);
        const float span = nk.time - key.time;
        cache.slope = {(target.x - value.x) / span, (target.y - value.y) / span,
                       (target.z - value.z) / span};
    }
}

void EmitterCore::apply_events(Particle& p, std::size_t slot, float dt) {
    const auto& types = system_->active_types();
    // This slot's caches, one per active type in active_types() order.
    KeyCache* caches = caches_.data() + slot * types.size();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const EventType type = types[i];
        KeyCache& c = caches[i];
        // Refreshes when the cache is empty or the age has reached until; the negated compare also
        // refreshes on a NaN age.
        if (c.current < 0 || !(p.age < c.until))
            refresh_cache(c, type, p, slot);
        // f is the time since the age at which the cache's base value holds.
        const float f = p.age - c.from;
        // Only the components a type uses are worked out.
        switch (type) {
        case EventType::alpha:
            p.alpha = c.base.x + f * c.slope.x;
            break;
        case EventType::rotation:
            p.angle = c.base.x + f * c.slope.x;
            break;
        case EventType::torque:
            // Torque and the two motion types are rates: each update adds value x dt instead of
            // replacing the quantity.
            p.angle += (c.base.x + f * c.slope.x) * dt;
            break;
        case EventType::size:
            p.size = {c.base.x + f * c.slope.x, c.base.y + f * c.slope.y};
            break;
        case EventType::color:
            p.colour = {c.base.x + f * c.slope.x, c.base.y + f * c.slope.y,
                        c.base.z + f * c.slope.z};
            break;
        case EventType::gravity:
        // Gravity and velocity each move the position directly, so both lists add up; no velocity
        // is stored in the particle.
        case EventType::velocity: {
            Vector3f v{c.base.x + f * c.slope.x, c.base.y + f * c.slope.y,
                       c.base.z + f * c.slope.z};
            if (c.turned) {
                // The angle is taken as radians here, as the files were tuned.
                const float cs = std::cos(p.angle), sn = std::sin(p.angle);
                // A turn in the x-y plane by the particle's angle; z is left alone.
                v = {cs * v.x - sn * v.y, sn * v.x + cs * v.y, v.z};
            }
            p.position = {p.position.x + v.x * dt, p.position.y + v.y * dt,
                          p.position.z + v.z * dt};
            break;
        }
        }
    }
}

// Ages each live particle first and kills it once it reaches ParticlesLifetime, before its events
// run; returns the live count after this step.
int EmitterCore::update_particles(float dt) {
    if (!system_)
        return 0;
    const float lifetime = system_->settings.particles_lifetime;
    int live = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Particle& p = slots_[i];
        if (!p.alive)
            continue;
        p.age += dt;
        if (lifetime > 0 && p.age >= lifetime) {
            p.alive = false;
            --alive_slots_;
            continue;
        }
        ++live;
        apply_events(p, i, dt);
    }
    return live;
}

// Writes one quad per live particle, at most live_count_. The buffers grow to fit (18 position, 24
// colour and 12 UV floats per quad) and never shrink.
void EmitterCore::build_quads(QuadArrays& out, bool mode_2d, const Matrix4& facing) const {
    out.quad_count = 0;
    if (!system_ || live_count_ <= 0)
        return;
    const std::size_t need = static_cast<std::size_t>(live_count_);
    if (out.positions.size() < need * 18) {
        out.positions.resize(need * 18);
        out.colours.resize(need * 24);
        out.uvs.resize(need * 12);
    }
    float* pos = out.positions.data();
    float* col = out.colours.data();
    float* uv = out.uvs.data();
    // Without animation every quad uses frame 0, looked up once here.
    const bool animated = system_->has_picture() && system_->frame_count() > 1;
    FrameRect frame = system_->frame_uv(0);
    int quads = 0;
    for (const Particle& p : slots_) {
        if (!p.alive)
            continue;
        if (quads == live_count_)
            break; // the count is from the last update; never write past it
        const float hx = p.size.x * 0.5f, hy = p.size.y * 0.5f;
        // Corners A (-hx, -hy), B (-hx, hy), C (hx, hy), D (hx, -hy), turned
        // by the angle: A = -C, D = -B.
        Vector3f a{-hx, -hy, 0}, b{-hx, hy, 0};
        // In 2D an unturned quad skips the trigonometry; in 3D the corners are always worked out
        // because facing turns them next.
        if (p.angle != 0 || !mode_2d) {
            const float r = p.angle * kDegrees;
            const float cs = std::cos(r), sn = std::sin(r);
            a = {-cs * hx + sn * hy, -sn * hx - cs * hy, 0};
            b = {-cs * hx - sn * hy, -sn * hx + cs * hy, 0};
        }
        if (!mode_2d) {
            // facing turns only the corner offsets into the view plane; the centre stays at the
            // particle's position.
            a = facing.transform_vector(a);
            b = facing.transform_vector(b);
        }
        const Vector3f& o = p.position;
        const Vector3f corners[4] = {{o.x + a.x, o.y + a.y, o.z + a.z},
                                     {o.x + b.x, o.y + b.y, o.z + b.z},
                                     {o.x - a.x, o.y - a.y, o.z - a.z},
                                     {o.x - b.x, o.y - b.y, o.z - b.z}};
        // Two triangles, A B C and C D A.
        static constexpr int order[6] = {0, 1, 2, 2, 3, 0};
        for (int v : order) {
            pos[0] = corners[v].x;
            pos[1] = corners[v].y;
            pos[2] = corners[v].z;
            pos += 3;
            col[0] = p.colour.x;
            col[1] = p.colour.y;
            col[2] = p.colour.z;
            col[3] = p.alpha;
            col += 4;
        }
        // The texture holds the picture's bottom row first, so the picture's
        // top edge (frame y0) lies at the larger texture v: A and D get the
        // frame's bottom, B and C its top, and the picture stands upright.
        if (animated)
            frame = system_->frame_uv(system_->frame_at(p.age));
        // Example: a frame covering the picture's top half (y0 0, y1 0.5) gets vb 0.5 and vt 1.
        const float u0 = frame.x0, u1 = frame.x1, vb = 1 - frame.y1, vt = 1 - frame.y0;
        // Same order as the vertices: A, B, C, C, D, A.
        const float uvs[12] = {u0, vb, u0, vt, u1, vt, u1, vt, u1, vb, u0, vb};
        std::copy(uvs, uvs + 12, uv);
        uv += 12;
        ++quads;
    }
    out.quad_count = quads;
}

} // namespace kesto::lib3d::particles
