#include "kesto/lib3d/particles/emitter_core.h"

#include <algorithm>
#include <cmath>

namespace kesto::lib3d::particles {

namespace {

constexpr float kDegrees = kPi / 180.0f;

int components(EventType t) {
    switch (t) {
    case EventType::size: return 2;
    case EventType::color:
    case EventType::gravity:
    case EventType::velocity: return 3;
    default: return 1;
    }
}

// One draw per component, z first.
Vector3f draw_range(const Vector3f& min, const Vector3f& max, int n) {
    Vector3f r{0, 0, 0};
    if (n >= 3)
        r.z = draw_between(min.z, max.z);
    if (n >= 2)
        r.y = draw_between(min.y, max.y);
    r.x = draw_between(min.x, max.x);
    return r;
}

Vector3f clamp01(Vector3f v) {
    return {std::clamp(v.x, 0.0f, 1.0f), std::clamp(v.y, 0.0f, 1.0f), std::clamp(v.z, 0.0f, 1.0f)};
}

Vector3f add(Vector3f a, Vector3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vector3f lerp(Vector3f a, Vector3f b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// A drawn offset applied to a value the way the drawing key applies it.
Vector3f apply_draw(const EventKey& drawer, Vector3f value, Vector3f r) {
    if (drawer.rotation_random)
        return Matrix4::rotation_euler(r).transform_vector(value);
    return add(value, r);
}

} // namespace

hard::VertexArrays QuadArrays::arrays() const {
    const std::size_t vertices = static_cast<std::size_t>(quad_count) * 6;
    hard::VertexArrays a;
    a.positions = {positions.data(), vertices * 3};
    a.colours = {colours.data(), vertices * 4};
    a.colour_size = 4;
    a.uv0 = {uvs.data(), vertices * 2};
    return a;
}

EmitterCore::EmitterCore(const EmitterCore& other) {
    set_system(other.system_);
    paused_ = false;
}

void EmitterCore::set_system(std::shared_ptr<ParticleSystem> system) {
    system_ = std::move(system);
    slots_.clear();
    randoms_.clear();
    live_count_ = 0;
    time_ = 0;
    accumulator_ = 0;
    if (system_) {
        // Emitters of one system do not emit in step.
        accumulator_ = system_->settings.emission_rate * draw_between(0, 1);
        if (!system_->settings.activate)
            paused_ = true;
    }
}

int EmitterCore::advance(float dt, const Matrix4& emitter_world) {
    if (!paused_)
        time_ += dt;
    if (!system_)
        return live_count_;
    const SystemSettings& s = system_->settings;
    if ((s.emitter_lifetime == 0 || time_ < s.emitter_lifetime) && !paused_) {
        const float a = accumulator_ + dt;
        if (a >= s.emission_rate) {
            double count;
            if (s.emission_rate > 0) {
                count = std::trunc(static_cast<double>(a) / s.emission_rate) * s.emission_count;
                accumulator_ = std::fmod(a, s.emission_rate);
            } else {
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
    if (s.activate)
        live_count_ = update_particles(dt);
    return live_count_;
}

int EmitterCore::emit(int count, const Matrix4& emitter_world) {
    if (!system_ || count <= 0)
        return 0;
    if (slots_.empty() && system_->settings.max_particles > 0) {
        slots_.assign(static_cast<std::size_t>(system_->settings.max_particles), Particle{});
        randoms_.assign(slots_.size() * static_cast<std::size_t>(system_->random_slot_count()), RandomDraw{});
    }
    int born = 0;
    for (std::size_t i = 0; i < slots_.size() && born < count; ++i)
        if (!slots_[i].alive) {
            birth(slots_[i], i, emitter_world);
            ++born;
        }
    return born;
}

bool EmitterCore::finished() const {
    return system_ && system_->settings.emitter_lifetime != 0 &&
           time_ >= system_->settings.emitter_lifetime && live_count_ == 0;
}

void EmitterCore::birth(Particle& p, std::size_t slot, const Matrix4& emitter_world) {
    p = Particle{};
    const std::size_t per_slot = static_cast<std::size_t>(system_->random_slot_count());
    std::fill_n(randoms_.begin() + static_cast<std::ptrdiff_t>(slot * per_slot), per_slot, RandomDraw{});
    for (const StartGenerator& g : system_->generators)
        apply_generator(g, p);
    if (!system_->settings.parented_to_emitter)
        p.position = emitter_world.transform_point(p.position);
    p.start_position = p.position;
    p.start_size = p.size;
    p.start_angle = p.angle;
    p.start_colour = p.colour;
    p.start_alpha = p.alpha;
    p.alive = true;
}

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

void EmitterCore::apply_events(Particle& p, std::size_t slot, float dt) {
    for (int t = 0; t < kEventTypeCount; ++t) {
        const auto type = static_cast<EventType>(t);
        const auto& list = system_->events[static_cast<std::size_t>(t)];
        if (list.empty())
            continue;
        const int n = static_cast<int>(list.size());
        KeyCache& cache = p.caches[static_cast<std::size_t>(t)];
        // The current key: the last one the particle's age has reached (ages
        // only grow, so the search goes on from the cached key).
        int k = cache.current < 0 ? 0 : cache.current;
        while (k + 1 < n && list[static_cast<std::size_t>(k + 1)].time <= p.age)
            ++k;
        const bool reached = list[static_cast<std::size_t>(k)].time <= p.age;
        const int next = reached && k + 1 < n ? k + 1 : -1;
        if (k != cache.current || next != cache.next) {
            if (k != cache.current)
                cache.current_value = key_value(type, k, slot);
            if (next >= 0 && next != cache.next && list[static_cast<std::size_t>(next)].relative)
                cache.next_value = key_value(type, next, slot);
            cache.current = k;
            cache.next = next;
        }
        const EventKey& key = list[static_cast<std::size_t>(k)];
        Vector3f v = cache.current_value;
        if (next >= 0) {
            const EventKey& nk = list[static_cast<std::size_t>(next)];
            if (nk.relative)
                v = lerp(v, cache.next_value, (p.age - key.time) / (nk.time - key.time));
        }
        if (is_setting(type) && !reached) {
            // Younger than the first key: ramp from the start value.
            const float f = p.age / key.time;
            switch (type) {
            case EventType::rotation: v.x = p.start_angle + f * (v.x - p.start_angle); break;
            case EventType::alpha: v.x = p.start_alpha + f * (v.x - p.start_alpha); break;
            case EventType::color: v = lerp(p.start_colour, v, f); break;
            default: v = lerp({p.start_size.x, p.start_size.y, 0}, v, f); break;
            }
        }
        switch (type) {
        case EventType::alpha: p.alpha = v.x; break;
        case EventType::color: p.colour = v; break;
        case EventType::rotation: p.angle = v.x; break;
        case EventType::size: p.size = {v.x, v.y}; break;
        case EventType::torque: p.angle += v.x * dt; break;
        case EventType::gravity: p.position = add(p.position, {v.x * dt, v.y * dt, v.z * dt}); break;
        case EventType::velocity:
            if (key.affected_by_rotation) {
                // The angle is taken as radians here, as the files were tuned.
                const float c = std::cos(p.angle), s = std::sin(p.angle);
                v = {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
            }
            p.position = add(p.position, {v.x * dt, v.y * dt, v.z * dt});
            break;
        }
    }
}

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
            continue;
        }
        ++live;
        apply_events(p, i, dt);
    }
    return live;
}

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
    int quads = 0;
    for (const Particle& p : slots_) {
        if (!p.alive)
            continue;
        if (quads == live_count_)
            break; // the count is from the last update; never write past it
        const float hx = p.size.x * 0.5f, hy = p.size.y * 0.5f;
        // Corners A, B, C, D.
        Vector3f c[4] = {{-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}};
        if (p.angle != 0 || !mode_2d) {
            const float a = p.angle * kDegrees;
            const float cs = std::cos(a), sn = std::sin(a);
            for (Vector3f& v : c)
                v = {cs * v.x - sn * v.y, sn * v.x + cs * v.y, 0};
        }
        if (!mode_2d)
            for (Vector3f& v : c)
                v = facing.transform_vector(v);
        for (Vector3f& v : c)
            v = add(v, p.position);
        // The texture holds the picture's bottom row first, so the picture's
        // top edge (frame v0) lies at the larger texture v: A and D get the
        // frame's bottom, B and C its top, and the picture stands upright.
        const FrameRect f = system_->frame_uv(system_->frame_at(p.age));
        const float u0 = f.x0, u1 = f.x1, vb = 1 - f.y1, vt = 1 - f.y0;
        const Vector3f* order[6] = {&c[0], &c[1], &c[2], &c[2], &c[3], &c[0]};
        const float uvs[12] = {u0, vb, u0, vt, u1, vt, u1, vt, u1, vb, u0, vb};
        for (int v = 0; v < 6; ++v) {
            *pos++ = order[v]->x;
            *pos++ = order[v]->y;
            *pos++ = order[v]->z;
            *col++ = p.colour.x;
            *col++ = p.colour.y;
            *col++ = p.colour.z;
            *col++ = p.alpha;
        }
        std::copy(uvs, uvs + 12, uv);
        uv += 12;
        ++quads;
    }
    out.quad_count = quads;
}

} // namespace kesto::lib3d::particles
