/*
 * Loads a ParticleSystem from XML and serves its texture, its animation frames and the
 * process-wide random generator. Parsing is table-driven: static Fields tables, built once per
 * generator kind and per event type, map attributes to members and child elements to handlers;
 * generators are appended in file order and event keys inserted by time. When the element ends,
 * check_settings rejects bad values and then calls finish() to number the random keys and link
 * borrowing keys. The picture is read asynchronously by poll_picture during load_texture calls;
 * once it is decoded the frame UVs are built, and one texture per hardware is created and refilled
 * when its contents are lost.
 */
#include "kesto/lib3d/particles/particle_system.h"

#include "kesto/gluck.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/logs/log.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/stream_resource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <span>

namespace kesto::lib3d::particles {

namespace {

using xml::Fields;
using xml::Provider;

// Two key times at most this far apart count as the same time in add_key.
constexpr float kSameTime = 1.1920929e-7f;

// Reads n numbers (1: a number, 2: a pair, 3: a triple) into a 3-vector.
bool read_value(std::string_view text, Vector3f& out, int n) {
    // n must match the type's component count; a pair fills x and y and leaves z as it was.
    if (n == 1)
        return xml::convert(text, out.x);
    if (n == 2) {
        Vector2f v;
        if (!xml::convert(text, v))
            return false;
        out.x = v.x;
        out.y = v.y;
        return true;
    }
    return xml::convert(text, out);
}

// Used by the end-of-element checks, so a NaN or infinite value in a file rejects its element.
bool finite(const Vector3f& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Writes the name of what made a finished element unacceptable on a line of
// its own, the way the reader logs a rejected name.
bool reject(std::string_view name) {
    // Always returns false, so a check can return reject(name) directly.
    logs::log_if_exists(std::string(name) + "\n");
    return false;
}

// --- start generators ---------------------------------------------------------

int generator_components(GeneratorKind kind) {
    // Origin and colour are triples, size a pair, angle and alpha one number.
    switch (kind) {
    case GeneratorKind::origin:
    case GeneratorKind::color:
        return 3;
    case GeneratorKind::size:
        return 2;
    default:
        return 1;
    }
}

// Builds one kind's table; n is captured so Base and the random bounds read as many numbers as the
// kind uses, and only size accepts Homogeneous.
Fields<StartGenerator> make_generator_fields(GeneratorKind kind) {
    const int n = generator_components(kind);
    Fields<StartGenerator> f;
    f.attribute("Base",
                [n](StartGenerator& g, std::string_view v) { return read_value(v, g.base, n); })
        .attribute("RandomMin", [n](StartGenerator& g,
                                    std::string_view v) { return read_value(v, g.random_min, n); })
        .attribute("RandomMax", [n](StartGenerator& g,
                                    std::string_view v) { return read_value(v, g.random_max, n); })
        .on_end([](StartGenerator& g, Provider&) {
            return finite(g.base) && finite(g.random_min) && finite(g.random_max);
        });
    if (kind == GeneratorKind::size)
        f.attribute("Homogeneous", &StartGenerator::homogeneous);
    return f;
}

const Fields<StartGenerator>& generator_fields(GeneratorKind kind) {
    // Built once, on the first call; the array order must follow GeneratorKind, since the kind
    // indexes it.
    static const std::array<Fields<StartGenerator>, 5> tables{
        make_generator_fields(GeneratorKind::origin), make_generator_fields(GeneratorKind::size),
        make_generator_fields(GeneratorKind::color), make_generator_fields(GeneratorKind::angle),
        make_generator_fields(GeneratorKind::alpha)};
    return tables[static_cast<int>(kind)];
}

// --- event keys -----------------------------------------------------------------

int event_components(EventType t) {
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

// A key keeps these values for what its element omits: time 0, value 0, relative; a gravity key
// defaults to the absolute value (0, -9.8, 0).
EventKey default_key(EventType t) {
    EventKey k;
    if (t == EventType::gravity) {
        k.value = {0, -9.8f, 0};
        k.relative = false;
    }
    return k;
}

Fields<EventKey> make_key_fields(EventType type) {
    const int n = event_components(type);
    // With RotationRandom already true, the random triples are Euler angles
    // written in degrees.
    auto random_bound = [n](Vector3f EventKey::*member) {
        return [n, member](EventKey& k, std::string_view v) {
            if (!read_value(v, k.*member, n))
                return false;
            // Giving either bound makes the key random, so a key with only RandomMax draws between
            // 0 and that bound.
            k.random = true;
            if (k.rotation_random) {
                Vector3f& r = k.*member;
                r = {r.x * kPi / 180, r.y * kPi / 180, r.z * kPi / 180};
            }
            return true;
        };
    };
    Fields<EventKey> f;
    f.attribute("Time", &EventKey::time)
        .attribute("Value",
                   [n](EventKey& k, std::string_view v) { return read_value(v, k.value, n); })
        .attribute("Relative", &EventKey::relative)
        .on_end([](EventKey& k, Provider&) {
            return std::isfinite(k.time) && finite(k.value) && finite(k.random_min) &&
                   finite(k.random_max);
        });
    // Gravity accepts no random bounds: its keys never draw, and none finds an earlier random key
    // to borrow from.
    if (type != EventType::gravity) {
        f.attribute("RandomMin", random_bound(&EventKey::random_min));
        f.attribute("RandomMax", random_bound(&EventKey::random_max));
    }
    if (type == EventType::size)
        f.attribute("Homogeneous", &EventKey::homogeneous);
    if (type == EventType::velocity) {
        f.attribute("AffectedByRotation", &EventKey::affected_by_rotation);
        f.attribute("RotationRandom", &EventKey::rotation_random);
    }
    return f;
}

const Fields<EventKey>& key_fields(EventType type) {
    // The array order must follow EventType, since the type indexes it.
    static const std::array<Fields<EventKey>, kEventTypeCount> tables{
        make_key_fields(EventType::alpha),   make_key_fields(EventType::color),
        make_key_fields(EventType::gravity), make_key_fields(EventType::rotation),
        make_key_fields(EventType::size),    make_key_fields(EventType::torque),
        make_key_fields(EventType::velocity)};
    return tables[static_cast<int>(type)];
}

// Reads count reals written the way data files write vectors ("1,2,3,4",
// "1 2 3 4"): blanks before each number, one separator after it.
bool read_reals(std::string_view text, std::span<float> out) {
    // Example "0, 0, 32, 16": after each number exactly one character, the comma, is skipped, and
    // the blank after it is skipped before the next number. Text after the last number is ignored;
    // a missing, unreadable or non-finite number fails.
    std::size_t pos = 0;
    for (float& value : out) {
        // Blanks are the space and the characters tab through carriage return.
        while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
            ++pos;
        std::size_t end = pos;
        // A number runs over digits, signs, points and exponents only, so any other character ends
        // it and is taken as the separator.
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                     std::strchr("+-.eE", text[end]) != nullptr))
            ++end;
        if (end == pos || !xml::convert(text.substr(pos, end - pos), value) ||
            !std::isfinite(value))
            return false;
        pos = end + 1;
    }
    return true;
}

const Fields<FrameRect>& frame_rect_fields() {
    // x, y, width and height in texels.
    static const Fields<FrameRect> table =
        Fields<FrameRect>().attribute("Value", [](FrameRect& r, std::string_view v) {
            float values[4];
            if (!read_reals(v, values))
                return false;
            // Example: Value "8, 0, 16, 16" gives corners (8, 0) and (24, 16).
            r = {values[0], values[1], values[0] + values[2], values[1] + values[3]};
            return true;
        });
    return table;
}

// --- the system element ---------------------------------------------------------

template <class Read> Fields<ParticleSystem>::Setter setting(Read read) {
    // Wraps a reader of SystemSettings so it fits the system table's setter type.
    return [read](ParticleSystem& s, std::string_view v) { return read(s.settings, v); };
}

Fields<ParticleSystem>::Handler generator(GeneratorKind kind) {
    // Each Start element reads into a fresh generator that is appended to the list; a rejected one
    // fails the whole system.
    return [kind](ParticleSystem& s, Provider& p) {
        StartGenerator g;
        g.kind = kind;
        if (!xml::read_table(p, g, generator_fields(kind)))
            return false;
        s.generators.push_back(g);
        return true;
    };
}

Fields<ParticleSystem>::Handler event(EventType type) {
    // add_key keeps each list sorted, so a file may give keys in any order.
    return [type](ParticleSystem& s, Provider& p) {
        EventKey k = default_key(type);
        if (!xml::read_table(p, k, key_fields(type)))
            return false;
        s.add_key(type, k);
        return true;
    };
}

// The event element names in EventType order, used to name a list that is too long.
const char* event_element(EventType type) {
    static const char* const names[kEventTypeCount] = {
        "AlphaEvent", "ColorEvent",  "GravityEvent", "RotationEvent",
        "SizeEvent",  "TorqueEvent", "VelocityEvent"};
    return names[static_cast<int>(type)];
}

bool check_settings(ParticleSystem& s) {
    const SystemSettings& c = s.settings;
    // The cap bounds the slots each emitter allocates for this system.
    if (c.max_particles < 0 || c.max_particles > kMaxParticleSlots)
        return reject("MaxParticles");
    if (c.emission_count < 0)
        return reject("EmissionCount");
    if (c.frames < 0)
        return reject("Frames");
    // A grid needs a positive cell, since build_frame_uvs divides the picture size by it.
    if (s.frame_mode == FrameMode::grid && !(c.frame_size.x > 0 && c.frame_size.y > 0))
        return reject("FrameSize");
    const float times[] = {c.particles_lifetime, c.emitter_lifetime, c.emission_rate,
                           c.frame_delay};
    const char* names[] = {"ParticlesLifetime", "EmitterLifetime", "EmissionRate", "FrameDelay"};
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(times[i]))
            return reject(names[i]);
    if (!std::isfinite(c.frame_size.x) || !std::isfinite(c.frame_size.y))
        return reject("FrameSize");
    // The emitter's key caches keep key indices in 16 bits.
    for (int t = 0; t < kEventTypeCount; ++t)
        if (s.events[static_cast<std::size_t>(t)].size() >
            static_cast<std::size_t>(kMaxKeysPerEvent))
            return reject(event_element(static_cast<EventType>(t)));
    s.finish();
    return true;
}

const Fields<ParticleSystem>& system_fields() {
    static const Fields<ParticleSystem> table =
        Fields<ParticleSystem>()
            .attribute("Name", setting([](SystemSettings& c, std::string_view v) {
                           c.name = std::string(v);
                           return true;
                       }))
            .attribute("MaxParticles", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.max_particles);
                       }))
            .attribute("ParticlesLifetime", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.particles_lifetime);
                       }))
            .attribute("EmitterLifetime", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.emitter_lifetime);
                       }))
            .attribute("EmissionRate", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.emission_rate);
                       }))
            .attribute("EmissionCount", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.emission_count);
                       }))
            .attribute("ParentedToEmitter", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.parented_to_emitter);
                       }))
            .attribute("Texture", setting([](SystemSettings& c, std::string_view v) {
                           c.texture = std::string(v);
                           return true;
                       }))
            .attribute("Frames",
                       [](ParticleSystem& s, std::string_view v) {
                           // A positive count selects a grid and 0 the whole picture, unless
                           // FrameRect elements have chosen explicit frames, which win whatever
                           // their order in the element.
                           if (!xml::convert(v, s.settings.frames))
                               return false;
                           if (s.frame_mode != FrameMode::rects)
                               s.frame_mode =
                                   s.settings.frames > 0 ? FrameMode::grid : FrameMode::whole;
                           return true;
                       })
            .attribute("FrameSize", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.frame_size);
                       }))
            .attribute("FrameDelay", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.frame_delay);
                       }))
            .attribute("Activate", setting([](SystemSettings& c, std::string_view v) {
                           return xml::convert(v, c.activate);
                       }))
            .attribute("BlendMode", setting([](SystemSettings& c, std::string_view v) {
                           return hard::blend_mode_from_name(v, c.blend_mode);
                       }))
            .node("StartOrigin", generator(GeneratorKind::origin))
            .node("StartSize", generator(GeneratorKind::size))
            .node("StartColor", generator(GeneratorKind::color))
            .node("StartAngle", generator(GeneratorKind::angle))
            .node("StartAlpha", generator(GeneratorKind::alpha))
            .node("RotationEvent", event(EventType::rotation))
            .node("TorqueEvent", event(EventType::torque))
            .node("SizeEvent", event(EventType::size))
            .node("ColorEvent", event(EventType::color))
            .node("AlphaEvent", event(EventType::alpha))
            .node("GravityEvent", event(EventType::gravity))
            .node("VelocityEvent", event(EventType::velocity))
            .node("FrameRect",
                  [](ParticleSystem& s, Provider& p) {
                      // The first FrameRect switches to explicit frames and drops any earlier
                      // list; later ones append in file order.
                      FrameRect r;
                      if (!xml::read_table(p, r, frame_rect_fields()))
                          return false;
                      if (s.frame_mode != FrameMode::rects) {
                          s.frame_texels.clear();
                          s.frame_mode = FrameMode::rects;
                      }
                      s.frame_texels.push_back(r);
                      return true;
                  })
            .on_end([](ParticleSystem& s, Provider&) { return check_settings(s); });
    return table;
}

} // namespace

// The words in EventType order.
const char* event_type_word(EventType type) {
    static const char* const words[kEventTypeCount] = {"ALPHA", "COLOR",  "GRAVITY", "ROTATION",
                                                       "SIZE",  "TORQUE", "VELOCITY"};
    return words[static_cast<int>(type)];
}

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// read_table reads the attributes and children and then runs check_settings, so a true result
// means the system is already finished.
bool ParticleSystem::read(xml::Provider& provider) {
    return xml::read_table(provider, *this, system_fields());
}

// A key at (nearly) the same time as an existing one replaces it whole, random bounds and flags
// included. Otherwise upper_bound places it after every key with a time not greater, which keeps
// the list sorted. finish() must run again after keys are added to a finished system.
void ParticleSystem::add_key(EventType type, const EventKey& key) {
    auto& list = events[static_cast<int>(type)];
    for (EventKey& existing : list)
        if (std::fabs(existing.time - key.time) <= kSameTime) {
            existing = key;
            return;
        }
    auto at = std::upper_bound(list.begin(), list.end(), key.time,
                               [](float t, const EventKey& k) { return t < k.time; });
    list.insert(at, key);
}

// Example: one list [random, relative, absolute, relative] gives random_slot 0, -1, -1, -1 and
// borrows_from -1, 0, -1, 0. Random slots are counted over all lists, so each random key of the
// system has its own entry in a particle's table.
void ParticleSystem::finish() {
    random_slots_ = 0;
    active_types_.clear();
    // Enum order, which is the order apply_events uses.
    for (int t = 0; t < kEventTypeCount; ++t)
        if (!events[static_cast<std::size_t>(t)].empty())
            active_types_.push_back(static_cast<EventType>(t));
    for (auto& list : events)
        for (std::size_t i = 0; i < list.size(); ++i) {
            EventKey& k = list[i];
            k.random_slot = k.random ? random_slots_++ : -1;
            k.borrows_from = -1;
            // Searches backward from the key for the nearest random key; an absolute key never
            // borrows.
            if (!k.random && k.relative)
                for (std::size_t j = i; j-- > 0;)
                    if (list[j].random) {
                        k.borrows_from = static_cast<int>(j);
                        break;
                    }
        }
}

// --- texture and frames -------------------------------------------------------------

void ParticleSystem::poll_picture() {
    // Nothing to do once decoded or without a texture name; otherwise the source is opened on the
    // first call and later calls only check it.
    if (picture_ || settings.texture.empty())
        return;
    const FilesystemString name(settings.texture);
    if (!source_)
        source_ = material::open_picture(name);
    // Not ready yet: a later call polls again.
    if (!source_->is_ready())
        return;
    if (!source_->is_valid())
        throw GluckBadResource(kTexturePlace, "Picture loader is not valid", name.str());
    pictureformat::Picture picture = source_->take_picture();
    // A picture with no level or an empty first level is refused like an invalid loader.
    if (picture.levels.empty() || picture.levels[0].width <= 0 || picture.levels[0].height <= 0)
        throw GluckBadResource(kTexturePlace, "Picture loader is not valid", name.str());
    // The loader is released once the picture is taken; a non-null picture_ marks decoding as
    // done.
    source_.reset();
    picture_width_ = picture.levels[0].width;
    picture_height_ = picture.levels[0].height;
    picture_ = std::make_unique<pictureformat::Picture>(std::move(picture));
    // The frame UVs need the picture's size, so they are built only now.
    build_frame_uvs();
}

bool ParticleSystem::load_picture_now() {
    if (settings.texture.empty())
        return false;
    // Polls until decoded; a bad picture throws out of the loop.
    while (!picture_)
        poll_picture();
    return true;
}

hard::Texture* ParticleSystem::load_texture(hard::Hardware& hardware) {
    if (settings.texture.empty())
        return nullptr;
    poll_picture();
    if (!picture_)
        return nullptr;
    // One texture is kept per hardware.
    hard::Texture* texture = textures_.try_find_data(&hardware);
    if (!texture) {
        // The texture gets the picture's size, format and level count.
        texture = &textures_.set_data(
            &hardware, hardware.create_texture(picture_width_, picture_height_, picture_->format,
                                               static_cast<int>(picture_->levels.size())));
        fill(*texture);
    } else if (texture->contents_lost()) {
        fill(*texture);
    }
    return texture;
}

void ParticleSystem::fill(hard::Texture& texture) const {
    const int bpp = pictureformat::format_size(picture_->format);
    // Only levels that both the texture and the picture have are copied.
    const int levels = std::min<int>(texture.levels(), static_cast<int>(picture_->levels.size()));
    for (int l = 0; l < levels; ++l) {
        const auto& level = picture_->levels[l];
        hard::LockedRect rect = texture.lock(l);
        if (!rect.bits)
            throw GluckBadResource(kTexturePlace, "Picture data is not valid",
                                   FilesystemString(settings.texture).str());
        // Rows and columns are clipped to the smaller of the picture level and the locked
        // rectangle; source rows are packed (width x bytes per texel), destination rows lie pitch
        // bytes apart.
        const int width = std::min(level.width, rect.width);
        const int height = std::min(level.height, rect.height);
        const std::size_t row_bytes = static_cast<std::size_t>(level.width) * bpp;
        // Rows stay bottom first, as every texture of the engine holds them.
        for (int y = 0; y < height; ++y)
            std::memcpy(rect.bits + static_cast<std::size_t>(y) * rect.pitch,
                        level.rows.data() + static_cast<std::size_t>(y) * row_bytes,
                        static_cast<std::size_t>(width) * bpp);
        texture.unlock(l);
    }
}

void ParticleSystem::build_frame_uvs() {
    frame_uvs_.clear();
    // Texels are divided by the picture size to give texture coordinates.
    const float w = static_cast<float>(picture_width_), h = static_cast<float>(picture_height_);
    if (frame_mode == FrameMode::rects) {
        for (const FrameRect& r : frame_texels)
            frame_uvs_.push_back({r.x0 / w, r.y0 / h, r.x1 / w, r.y1 / h});
    } else if (frame_mode == FrameMode::grid) {
        const Vector2f cell = settings.frame_size;
        // The cap keeps the int conversion defined for very small cells. Example: 128 x 64
        // picture, 32 x 32 cells, 6 frames: 4 columns; frame 5 is column 1, row 1, uv (0.25, 0.5)
        // to (0.5, 1).
        const int columns = static_cast<int>(std::min(w / cell.x, 65536.0f));
        // A cell wider than the picture has no grid: the whole picture is used.
        if (columns >= 1)
            for (int i = 0; i < settings.frames; ++i) {
                const float x = static_cast<float>(i % columns) * cell.x;
                const float y = static_cast<float>(i / columns) * cell.y;
                frame_uvs_.push_back({x / w, y / h, (x + cell.x) / w, (y + cell.y) / h});
            }
    }
    // The list is never left empty: with no frame the whole picture is frame 0, which frame_uv and
    // frame_at rely on.
    if (frame_uvs_.empty())
        frame_uvs_.push_back({0, 0, 1, 1});
}

// Counted from the settings, so it is known before the picture is decoded; frame_at uses the built
// UVs instead once they exist.
int ParticleSystem::frame_count() const {
    switch (frame_mode) {
    case FrameMode::grid:
        return settings.frames;
    case FrameMode::rects:
        return static_cast<int>(frame_texels.size());
    default:
        return 1;
    }
}

int ParticleSystem::frame_at(float age) const {
    const int n = picture_ ? static_cast<int>(frame_uvs_.size()) : frame_count();
    if (n <= 1 || !(settings.frame_delay > 0))
        return 0;
    // Example: FrameDelay 0.03 and 4 frames: age 0.1 gives floor(3.33) = 3, frame 3; age 0.13
    // gives 4, which wraps to frame 0.
    const double f = std::floor(static_cast<double>(age) / settings.frame_delay);
    // A negative age, a NaN or an overflow gives frame 0.
    if (!(f >= 0) || !std::isfinite(f))
        return 0;
    return static_cast<int>(std::fmod(f, static_cast<double>(n)));
}

FrameRect ParticleSystem::frame_uv(int frame) const {
    // Before the picture is decoded, FrameRect's defaults cover the whole texture.
    if (frame_uvs_.empty())
        return {};
    // The frame index wraps around the list of frames.
    return frame_uvs_[static_cast<std::size_t>(frame) % frame_uvs_.size()];
}

// --- loading ------------------------------------------------------------------------

namespace {

// Malformed XML is reported by the reader as a Gluck of its own; a system
// file reports every refusal the same way, naming the file.
template <class Parse> void parse_or_throw(const std::string& name, Parse parse) {
    bool parsed = false;
    try {
        // A GluckBadResource keeps its own place and message; any other Gluck is logged and
        // becomes "Parse failed"; exceptions of other types pass through.
        parsed = parse();
    } catch (const GluckBadResource&) {
        throw;
    } catch (const Gluck& e) {
        logs::log_if_exists(std::string(e.what()) + "\n");
    }
    // A parse that returns false, such as a table rejection already logged by reject, also becomes
    // "Parse failed".
    if (!parsed)
        throw GluckBadResource(kLoadPlace, "Parse failed", name);
}

} // namespace

std::shared_ptr<ParticleSystem> load_particle_system(const FilesystemString& file) {
    // A missing or unreadable stream is reported as "Failed to load" before any parsing.
    auto stream = resource::create_resource(file);
    if (!stream || !stream->is_valid())
        throw GluckBadResource(kLoadPlace, "Failed to load", file.str());
    auto system = std::make_shared<ParticleSystem>();
    parse_or_throw(file.str(), [&] {
        xml::TableObject<ParticleSystem> reader(*system, system_fields());
        // The document's root element must be ParticleSystem.
        xml::Root root(reader, "ParticleSystem");
        xml::StreamResource stream_reader(std::move(stream));
        return stream_reader.ParseObject(root);
    });
    return system;
}

std::shared_ptr<ParticleSystem> parse_particle_system(std::string_view bytes,
                                                      const std::string& resource_name) {
    auto system = std::make_shared<ParticleSystem>();
    parse_or_throw(resource_name, [&] {
        xml::TableObject<ParticleSystem> reader(*system, system_fields());
        return xml::parse_memory(bytes, "ParticleSystem", reader, resource_name);
    });
    return system;
}

// --- random numbers -------------------------------------------------------------------

namespace {
// One state for the whole process, starting at 1; seed_random resets it, which makes runs
// repeatable.
std::uint32_t random_state = 1;
}

int draw_random() {
    // A linear congruential step with unsigned 32-bit wrap; bits 16 to 30 of the new state are
    // returned, giving 0..32767.
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int>((random_state >> 16) & 0x7fff);
}

float draw_between(float min, float max) {
    // Dividing by 32767 makes both ends reachable: a draw of 0 gives min and a draw of 32767 gives
    // max.
    return min + (max - min) * (static_cast<float>(draw_random()) / kRandomMax);
}

void seed_random(std::uint32_t seed) {
    random_state = seed;
}

} // namespace kesto::lib3d::particles
