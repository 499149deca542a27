/*
 * Reads animations from XML into typed value tracks and command tracks, binds them to targets and
 * plays them by time. Static field tables describe each element level (track list, track,
 * envelope, key), and each is built once per value type. Animation::OnNode hands the type-named
 * elements to these tables, and OnEndNode recomputes the length. bind resolves target paths
 * through resolve_target_path; until then every TargetRef is empty and set_time writes nothing.
 * set_time writes every bound value track and fires command keys crossed since the last
 * evaluation; advance and advance_looped move the time by speed and clamp or wrap it.
 */
#include "kesto/animate/animation.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/stream_resource.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <cstdlib>

namespace kesto::animate {

namespace {

// ---- values of each track type ------------------------------------------

bool read_value(std::string_view text, float& out) { return xml::convert(text, out); }
bool read_value(std::string_view text, Vector3f& out) { return xml::convert(text, out); }
// Wide values must be valid UTF-8; otherwise the setter answers false and the attribute is
// rejected.
bool read_value(std::string_view text, WideString& out) {
    if (!is_valid_utf8(text))
        return false;
    out = to_wide(text);
    return true;
}
// File names are taken as written and never fail.
bool read_value(std::string_view text, FilesystemString& out) {
    out = FilesystemString(text);
    return true;
}

// Builds a setter that turns a behaviour word such as "REPEAT" into the enum member; an unknown
// word makes the attribute fail.
template <class S> auto behaviour_setter(Behaviour S::*member) {
    return typename xml::Fields<S>::Setter([member](S& target, std::string_view word) {
        auto b = behaviour_from_word(word);
        if (!b)
            return false;
        target.*member = *b;
        return true;
    });
}

// Sends the text through the read_value overload matching the member's type, so one table
// definition serves all four track types.
template <class S, class T> auto value_setter(T S::*member) {
    return typename xml::Fields<S>::Setter(
        [member](S& target, std::string_view text) { return read_value(text, target.*member); });
}

// ---- tables ---------------------------------------------------------------

template <class T> const xml::Fields<EnvelopeKey<T>>& key_fields() {
    using K = EnvelopeKey<T>;
    // Function-local statics: each table is built on first use for its value type and shared by
    // every later read.
    static const xml::Fields<K> table = xml::Fields<K>()
                                            .attribute("Time", &K::time)
                                            .attribute("Value", value_setter(&K::value))
                                            .attribute("Linear", value_setter(&K::linear))
                                            .attribute("Quadratic", value_setter(&K::quadratic))
                                            .attribute("Cubic", value_setter(&K::cubic));
    return table;
}

template <class T> const xml::Fields<KeyEnvelope<T>>& keys_fields() {
    using E = KeyEnvelope<T>;
    static const xml::Fields<E> table = xml::Fields<E>().children("Key", &E::keys, key_fields<T>());
    return table;
}

template <class T> const xml::Fields<KeyEnvelope<T>>& envelope_fields() {
    using E = KeyEnvelope<T>;
    static const xml::Fields<E> table =
        xml::Fields<E>()
            .attribute("PreBehave", behaviour_setter(&E::pre))
            .attribute("PostBehave", behaviour_setter(&E::post))
            .node("Keys", [](E& envelope, xml::Provider& provider) {
                // Key-envelope keys sit inside a nested "Keys" element, while TCB keys below are
                // direct "Key" children of their envelope.
                return xml::read_table(provider, envelope, keys_fields<T>());
            });
    return table;
}

template <class T> const xml::Fields<TcbKey<T>>& tcb_key_fields() {
    using K = TcbKey<T>;
    static const xml::Fields<K> table = xml::Fields<K>()
                                            .attribute("Time", &K::time)
                                            .attribute("Value", value_setter(&K::value))
                                            .attribute("Tension", &K::tension)
                                            .attribute("Continuity", &K::continuity)
                                            .attribute("Bias", &K::bias);
    return table;
}

template <class T> const xml::Fields<TcbEnvelope<T>>& tcb_fields() {
    using E = TcbEnvelope<T>;
    static const xml::Fields<E> table = xml::Fields<E>()
                                            .attribute("LoopKeys", &E::loop_keys)
                                            .attribute("PreBehave", behaviour_setter(&E::pre))
                                            .attribute("PostBehave", behaviour_setter(&E::post))
                                            .children("Key", &E::keys, tcb_key_fields<T>());
    return table;
}

template <class T> const xml::Fields<ValueTrack<T>>& track_fields() {
    using V = ValueTrack<T>;
    static const xml::Fields<V> table =
        xml::Fields<V>()
            .attribute("Target", &V::target_path)
            .attribute("Param", &V::param)
            // Whichever envelope element comes last is the one used.
            .node("Envelope",
                  [](V& track, xml::Provider& provider) {
                      // The envelope is read into a fresh local, and only a fully read one
                      // replaces the track's envelope.
                      KeyEnvelope<T> envelope;
                      if (!xml::read_table(provider, envelope, envelope_fields<T>()))
                          return false;
                      track.envelope = std::move(envelope);
                      return true;
                  })
            .node("EnvelopeTCB", [](V& track, xml::Provider& provider) {
                TcbEnvelope<T> envelope;
                if (!xml::read_table(provider, envelope, tcb_fields<T>()))
                    return false;
                track.envelope = std::move(envelope);
                return true;
            });
    return table;
}

template <class T> const xml::Fields<std::vector<ValueTrack<T>>>& track_list_fields() {
    using L = std::vector<ValueTrack<T>>;
    static const xml::Fields<L> table =
        xml::Fields<L>().node("PrimitiveAnimation", [](L& list, xml::Provider& provider) {
            // Each "PrimitiveAnimation" element appends a new default track before reading it; a
            // failed read leaves that half-filled track in the list and answers false.
            list.emplace_back();
            return xml::read_table(provider, list.back(), track_fields<T>());
        });
    return table;
}

const xml::Fields<CommandKey>& execute_fields() {
    static const xml::Fields<CommandKey> table =
        xml::Fields<CommandKey>().attribute("Time", &CommandKey::time).attribute("Name", &CommandKey::name);
    return table;
}

const xml::Fields<CommandTrack>& command_fields() {
    static const xml::Fields<CommandTrack> table = xml::Fields<CommandTrack>()
                                                       .attribute("Target", &CommandTrack::target_path)
                                                       .children("Execute", &CommandTrack::keys, execute_fields());
    return table;
}

const xml::Fields<std::vector<CommandTrack>>& commands_fields() {
    using L = std::vector<CommandTrack>;
    static const xml::Fields<L> table =
        xml::Fields<L>().node("Command", [](L& list, xml::Provider& provider) {
            // Same pattern for command tracks: one appended entry per "Command" element.
            list.emplace_back();
            return xml::read_table(provider, list.back(), command_fields());
        });
    return table;
}

// ---- applying -------------------------------------------------------------

template <class T> void reset_targets(std::vector<ValueTrack<T>>& tracks) {
    for (auto& track : tracks)
        track.target.reset();
}

template <class T>
bool bind_tracks(std::vector<ValueTrack<T>>& tracks, AnimationTarget& node, bool recursive) {
    bool all = true;
    for (auto& track : tracks) {
        // An empty path binds to node itself; a miss leaves the track empty and logs the path, but
        // the remaining tracks still bind.
        track.target.reset(resolve_target_path(node, track.target_path, recursive));
        if (!track.target) {
            all = false;
            logs::log_if_exists("animation target not found: \"" + track.target_path + "\"\n");
        }
    }
    return all;
}

template <class T> void apply_tracks(const std::vector<ValueTrack<T>>& tracks, float t) {
    for (const auto& track : tracks)
        if (AnimationTarget* target = track.target.get()) {
            // Float tracks go through the double overload of set_attribute; the other types have
            // overloads of their own.
            if constexpr (std::is_same_v<T, float>)
                target->set_attribute(track.param, double(track.evaluate(t)));
            else
                target->set_attribute(track.param, track.evaluate(t));
        }
}

void apply_commands(std::vector<CommandTrack>& tracks, double t) {
    for (auto& track : tracks) {
        // p is the previous evaluation time, starting at -1; it is updated even for tracks without
        // a live target, so a target that dies does not replay keys later.
        double p = track.last_evaluated;
        track.last_evaluated = t;
        AnimationTarget* target = track.target.get();
        if (!target)
            continue;
        for (const auto& key : track.keys) {
            // Moving forward, keys in (p, t] fire: from 0.5 to 1.0 a key at 1.0 fires but one at
            // 0.5 does not. When t < p, after a wrap or a step back, keys after p and keys up to t
            // fire: p 0.9, t 0.1 fires keys at 0.95 and 0.05. With t equal to p nothing fires, and
            // the first call at t 0 fires keys at 0.
            bool fire = t >= p ? (p < key.time && key.time <= t) : (key.time > p || key.time <= t);
            if (fire) {
                target->play_sequence(key.name);
                // A sequence may destroy its own target.
                target = track.target.get();
                // A dead target stops the rest of this track's keys for this evaluation; other
                // tracks go on.
                if (!target)
                    break;
            }
        }
    }
}

template <class T> void max_last_time(const std::vector<ValueTrack<T>>& tracks, double& length) {
    for (const auto& track : tracks)
        length = std::max(length, double(track.last_time()));
}

} // namespace

// ---- Animation --------------------------------------------------------------

std::unique_ptr<Animation> Animation::copy() const {
    // Keys and speed are copied, then every target is cleared and command state reset. The copy
    // starts unbound at time 0 and must be bound before it drives anything.
    auto result = std::make_unique<Animation>();
    result->speed_ = speed_;
    result->length_ = length_;
    result->doubles_ = doubles_;
    result->vectors_ = vectors_;
    result->wides_ = wides_;
    result->files_ = files_;
    result->commands_ = commands_;
    reset_targets(result->doubles_);
    reset_targets(result->vectors_);
    reset_targets(result->wides_);
    reset_targets(result->files_);
    for (auto& track : result->commands_) {
        track.target.reset();
        track.last_evaluated = -1.0;
    }
    return result;
}

bool Animation::bind(AnimationTarget& node, bool recursive) {
    // A second bind does not resolve the paths again; it only rewinds to 0, so targets that were
    // missing at the first bind stay silent.
    if (bound_) {
        time_ = 0;
        set_time(0);
        return true;
    }
    bool all = bind_tracks(doubles_, node, recursive);
    // Writing the call before "&& all" makes every list bind even after an earlier one failed;
    // "all && bind_tracks" would skip the later lists.
    all = bind_tracks(vectors_, node, recursive) && all;
    all = bind_tracks(wides_, node, recursive) && all;
    all = bind_tracks(files_, node, recursive) && all;
    for (auto& track : commands_) {
        track.target.reset(resolve_target_path(node, track.target_path, recursive));
        if (!track.target) {
            all = false;
            logs::log_if_exists("animation target not found: \"" + track.target_path + "\"\n");
        }
    }
    // bound_ is set even when some targets were not found, and set_time(0) applies the start
    // values and fires keys at time 0.
    bound_ = true;
    set_time(0);
    return all;
}

void Animation::set_time(double t) {
    time_ = t;
    // Value envelopes are evaluated in single precision, while command keys are compared against
    // the double time.
    float ft = float(t);
    apply_tracks(doubles_, ft);
    apply_tracks(vectors_, ft);
    apply_tracks(wides_, ft);
    apply_tracks(files_, ft);
    apply_commands(commands_, t);
}

double Animation::advance(double dt) {
    double t = time_ + speed_ * dt;
    double overshoot = 0;
    // Example: length 2, time 1.5, speed 1, dt 1 gives 2.5, so time stops at 2 and 0.5 is
    // returned. A step to -0.3 stops at 0 and returns -0.3. The clamped time is still applied.
    if (t > length_) {
        overshoot = t - length_;
        t = length_;
    } else if (t < 0) {
        overshoot = t;
        t = 0;
    }
    set_time(t);
    return overshoot;
}

long long Animation::advance_looped(double dt) {
    // An animation of zero length is neither moved nor evaluated and reports one wrap.
    if (std::fabs(length_) < 2.220446e-16)
        return 1;
    double t = time_ + speed_ * dt;
    // floor wraps in both directions: with length 2, a time of 5 gives n 2 and time 1, and -0.5
    // gives n -1 and time 1.5. llabs reports the count without its sign.
    double n = std::floor(t / length_);
    t -= n * length_;
    set_time(t);
    return std::llabs(static_cast<long long>(n));
}

// With length 4, a fraction of 0.5 sets time 2.
void Animation::set_phase(double fraction) { set_time(length_ * fraction); }

void Animation::update_length() {
    double length = 0;
    max_last_time(doubles_, length);
    max_last_time(vectors_, length);
    max_last_time(wides_, length);
    max_last_time(files_, length);
    // Only each command track's last key counts toward the length, so keys are taken to be in
    // ascending time order.
    for (const auto& track : commands_)
        if (!track.keys.empty())
            length = std::max(length, track.keys.back().time);
    length_ = length;
}

bool Animation::OnAttribute(xml::Provider&, std::string_view name, std::string_view value) {
    if (name == "Speed")
        return xml::convert(value, speed_);
    return false;
}

bool Animation::OnNode(xml::Provider& provider, std::string_view name) {
    // A nested "Animation" element is parsed into this same object, so its tracks are appended to
    // the lists already read.
    if (name == "Animation")
        return provider.ParseObject(*this); // merged into this one
    // Each element name selects a value type and its track list; "double" fills the float tracks.
    if (name == "double")
        return xml::read_table(provider, doubles_, track_list_fields<float>());
    if (name == "MathVector3f")
        return xml::read_table(provider, vectors_, track_list_fields<Vector3f>());
    if (name == "WString")
        return xml::read_table(provider, wides_, track_list_fields<WideString>());
    if (name == "FilesystemString")
        return xml::read_table(provider, files_, track_list_fields<FilesystemString>());
    if (name == "Commands")
        return xml::read_table(provider, commands_, commands_fields());
    // Any other element name is refused with false.
    return false;
}

bool Animation::OnEndNode(xml::Provider&) {
    // The length is recomputed from all tracks read so far whenever an element ends.
    update_length();
    return true;
}

// ---- loading and paths --------------------------------------------------------

std::unique_ptr<Animation> load_animation(const FilesystemString& name) {
    // A resource that cannot be opened is logged and gives null without attempting a parse.
    auto stream = resource::create_resource(name);
    if (!stream) {
        logs::log_if_exists("cannot open animation \"" + name.str() + "\"\n");
        return nullptr;
    }
    auto animation = std::make_unique<Animation>();
    try {
        xml::StreamResource reader(std::move(stream));
        // Root wraps the animation with the expected root element name "Animation" for the reader.
        xml::Root root(*animation, "Animation");
        // A false result and a thrown Gluck both end at the same "failed to load" log and return
        // null; other exception types are not caught here.
        if (reader.ParseObject(root))
            return animation;
    } catch (const Gluck& error) {
        logs::log_if_exists(std::string(error.what()) + "\n");
    }
    logs::log_if_exists("failed to load animation \"" + name.str() + "\"\n");
    return nullptr;
}

std::unique_ptr<Animation> parse_animation(std::string_view bytes, std::string name) {
    auto animation = std::make_unique<Animation>();
    try {
        if (xml::parse_memory(bytes, "Animation", *animation, name))
            return animation;
    } catch (const Gluck& error) {
        logs::log_if_exists(std::string(error.what()) + "\n");
    }
    logs::log_if_exists("failed to load animation \"" + name + "\"\n");
    return nullptr;
}

AnimationTarget* resolve_target_path(AnimationTarget& node, std::string_view path, bool recursive) {
    // An empty path names node itself.
    if (path.empty())
        return &node;
    AnimationTarget* current = &node;
    bool first = true;
    while (current) {
        std::size_t bar = path.find('|');
        std::string_view name = path.substr(0, bar);
        // Only the first name searches with the caller's recursive flag; later names look only at
        // direct children. With recursive set, "Arm|Hand" finds Arm anywhere below node, then Hand
        // directly under it.
        current = current->find_node(Atom(name), first ? recursive : false);
        first = false;
        // The last name has no "|" after it, so the loop ends with the target found or with null.
        if (bar == std::string_view::npos)
            break;
        path.remove_prefix(bar + 1);
    }
    return current;
}

} // namespace kesto::animate
