#pragma once
// Particle systems: what an emitter runs.
//
// A ParticleSystem is the parsed description of one effect: how many
// particles an emitter may hold, how often and how many it emits, how long
// particles and the emitter live, what a particle looks like at birth (the
// start generators, run in file order) and how its look changes with its
// age (events: per event type a list of keys sorted by time). It is read
// from a file with the root element "ParticleSystem" or from the same
// element inline in a scene, and shared (std::shared_ptr) between the
// emitter that loaded it and that emitter's clones. It never changes after
// loading, except for its texture, which is made per hardware on first use.
//
// Units: seconds, scene units (pixels on 2D screens), angles in degrees for
// the particle's own angle; colours and alpha 0..1.
//
// Random draws: every draw is min + (max - min) * n / 32767 with n from
// draw_random(), one process-wide generator. Multi-component values draw z,
// then y, then x (pairs: y, then x).
//
// Main thread only.

#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::xml {
class Provider;
}
namespace kesto::pictureformat {
struct Picture;
}
namespace kesto::lib3d::material {
class PictureSource;
}

namespace kesto::lib3d::particles {

// The event types in the fixed order the particle update applies them (the
// order of their type words: "ALPHA", "COLOR", "GRAVITY", "ROTATION",
// "SIZE", "TORQUE", "VELOCITY").
enum class EventType : std::uint8_t { alpha, color, gravity, rotation, size, torque, velocity };
inline constexpr int kEventTypeCount = 7;
const char* event_type_word(EventType type);
// "Setting" types replace a quantity; the others ("rate" types) add
// value x dt to it.
constexpr bool is_setting(EventType t) {
    return t == EventType::alpha || t == EventType::color || t == EventType::rotation ||
           t == EventType::size;
}

enum class GeneratorKind : std::uint8_t { origin, size, color, angle, alpha };

// One start generator: the quantity becomes base + r, r drawn between
// random_min and random_max.
struct StartGenerator {
    GeneratorKind kind = GeneratorKind::origin;
    Vector3f base{0, 0, 0};
    Vector3f random_min{0, 0, 0};
    Vector3f random_max{0, 0, 0};
    bool homogeneous = false; // size: one draw (x) for both sides
};

// One timed key of an event list. Every value is kept as a 3-vector; number
// types use x, the size type x and y.
struct EventKey {
    float time = 0; // particle age, seconds
    Vector3f value{0, 0, 0};
    bool relative = true;
    bool random = false; // "RandomMin" or "RandomMax" was given
    Vector3f random_min{0, 0, 0};
    Vector3f random_max{0, 0, 0};
    bool homogeneous = false;          // size
    bool affected_by_rotation = false; // velocity
    bool rotation_random = false;      // velocity: r is a triple of Euler angles (radians)
    // Filled when loading is finished: the key's entry in a particle's
    // random table (random keys only), and for a relative key that does not
    // draw the nearest earlier key of the list that does (-1: none).
    int random_slot = -1;
    int borrows_from = -1;
};

enum class FrameMode : std::uint8_t { whole, grid, rects };

// A rectangle by its corners: texels from the picture's top-left corner, or
// texture coordinates with v counted from the picture's top.
struct FrameRect {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    constexpr bool operator==(const FrameRect&) const = default;
};

struct SystemSettings {
    std::string name;
    int max_particles = 0;
    float particles_lifetime = 0; // 0: particles never die of age
    float emitter_lifetime = 0;   // 0: the emitter emits for ever
    float emission_rate = 0;      // seconds between emissions (a period)
    int emission_count = 0;       // particles per emission
    bool parented_to_emitter = true;
    std::string texture;
    int frames = 0;
    Vector2f frame_size{0, 0}; // texels
    float frame_delay = 0.03f; // seconds per frame
    bool activate = true;
    hard::BlendMode blend_mode = hard::BM_ALPHA;
};

// Upper bound of "MaxParticles": a larger value is refused when loading, so
// that a damaged file cannot make every emitter allocate gigabytes.
inline constexpr int kMaxParticleSlots = 1 << 16;
// Upper bound of the keys of one event type (a particle keeps key indices
// in 16 bits).
inline constexpr int kMaxKeysPerEvent = 4096;

class ParticleSystem {
public:
    ParticleSystem();
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    SystemSettings settings;
    std::vector<StartGenerator> generators;
    std::array<std::vector<EventKey>, kEventTypeCount> events;
    FrameMode frame_mode = FrameMode::whole;
    // Explicit frames as read ("FrameRect"), in texels.
    std::vector<FrameRect> frame_texels;

    const std::vector<EventKey>& keys(EventType t) const { return events[static_cast<int>(t)]; }
    // Entries of a particle's random table (keys that draw).
    int random_slot_count() const { return random_slots_; }
    // The event types that have keys, in the order they are applied.
    const std::vector<EventType>& active_types() const { return active_types_; }

    // Reads the element the provider stands at (attributes and children of a
    // "ParticleSystem" element) into this system and finishes it. False when
    // anything was rejected; the rejected name is logged.
    bool read(xml::Provider& provider);
    // Numbers the random keys and links relative keys to the key they
    // borrow a draw from. read() calls it; code that builds a system by hand
    // calls it once when done.
    void finish();

    // Inserts a key into its list in time order; a key within 1.1920929e-7 s
    // of an existing one replaces it.
    void add_key(EventType type, const EventKey& key);

    // --- texture ---------------------------------------------------------
    // Makes the texture for a hardware when the picture is there; nullptr
    // without "Texture" or while the picture is being read. A picture that
    // cannot be decoded raises GluckBadResource
    // ("kesto::lib3d::particles::ParticleSystem::load_texture",
    // "Picture loader is not valid", picture name).
    hard::Texture* load_texture(hard::Hardware& hardware);
    // Reads and decodes the picture now, without a hardware (tools). False
    // without "Texture"; the same error as load_texture for a bad picture.
    bool load_picture_now();
    // Texture coordinates of a frame (v counted from the picture's top);
    // valid once the picture is decoded, the whole picture before.
    FrameRect frame_uv(int frame) const;
    bool has_picture() const { return picture_ != nullptr; }
    int frame_count() const;
    // The frame a particle of this age shows.
    int frame_at(float age) const;
    int picture_width() const { return picture_width_; }
    int picture_height() const { return picture_height_; }

private:
    void poll_picture();
    void build_frame_uvs();
    void fill(hard::Texture& texture) const;

    int random_slots_ = 0;
    std::vector<EventType> active_types_;
    std::unique_ptr<material::PictureSource> source_;
    std::unique_ptr<pictureformat::Picture> picture_;
    int picture_width_ = 0, picture_height_ = 0;
    std::vector<FrameRect> frame_uvs_;
    hard::HardwareDependentObject<ParticleSystem, hard::Texture> textures_;
};

// Reads a system file: GluckBadResource("kesto::lib3d::node::Emitter::OnAttribute",
// "Failed to load", file) when it cannot be opened, "Parse failed" when it
// is rejected.
std::shared_ptr<ParticleSystem> load_particle_system(const FilesystemString& file);
// The same over bytes in memory; resource_name names the source in errors.
std::shared_ptr<ParticleSystem> parse_particle_system(std::string_view bytes,
                                                      const std::string& resource_name);

// The place of the loading errors.
inline constexpr const char* kLoadPlace = "kesto::lib3d::node::Emitter::OnAttribute";
inline constexpr const char* kTexturePlace =
    "kesto::lib3d::particles::ParticleSystem::load_texture";

// --- random numbers ----------------------------------------------------------
inline constexpr int kRandomMax = 32767;
// 0..32767, uniform.
int draw_random();
// min + (max - min) * draw / 32767.
float draw_between(float min, float max);
// Restarts the generator (tests and tools that want repeatable runs).
void seed_random(std::uint32_t seed);

} // namespace kesto::lib3d::particles
