#pragma once
// Animations: the content of an ".anim" file.
//
// An Animation is a set of tracks. A value track drives one attribute of
// one target through time with an envelope; a command track calls
// play_sequence on its target when the time passes one of its keys. Tracks
// name their targets by path (names joined by "|") and are resolved once,
// by bind, against the node the animation belongs to; the references are
// weak, so a destroyed target silences its track.
//
// Reading: an Animation is an XML object (narrow facet, strict) for the
// root element "Animation"; load_animation wraps the usual pattern.
// Times are seconds; the length is the largest last-key time of all tracks.
// Main thread only.

#include "kesto/animate/envelope.h"
#include "kesto/animate/target.h"
#include "kesto/atom.h"
#include "kesto/xml/object.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kesto::animate {

template <class T> struct ValueTrack {
    std::string target_path; // "Target": names joined by "|"; empty = the bound node
    Atom param;              // "Param": the attribute written
    // The envelope element read last decides which kind is used.
    std::variant<KeyEnvelope<T>, TcbEnvelope<T>> envelope;
    TargetRef<> target;

    T evaluate(float t) const {
        return std::visit([t](const auto& e) { return e.evaluate(t); }, envelope);
    }
    float last_time() const {
        return std::visit([](const auto& e) { return e.last_time(); }, envelope);
    }
};

struct CommandKey {
    double time = 0;
    Atom name;
};

struct CommandTrack {
    std::string target_path;
    std::vector<CommandKey> keys;
    double last_evaluated = -1.0; // so that keys at time 0 fire on the first evaluation
    TargetRef<> target;
};

class Animation : public xml::ObjectANSI {
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // A new animation with the same tracks, unbound, at time 0.
    std::unique_ptr<Animation> copy() const;

    // Resolves every track against node and applies time 0. True when every
    // track found its target. Once bound, later calls only apply time 0 and
    // answer true.
    bool bind(AnimationTarget& node, bool recursive);
    bool is_bound() const { return bound_; }

    // Evaluates every bound track at t and applies the values.
    void set_time(double t);
    // Moves by speed·dt and stops at the ends: returns the part of the step
    // beyond the length (positive) or before 0 (negative), else 0.
    double advance(double dt);
    // Moves by speed·dt and wraps around the length; returns how many times
    // it wrapped. An animation of zero length does nothing and returns 1.
    long long advance_looped(double dt);
    // set_time(length · fraction).
    void set_phase(double fraction);

    double time() const { return time_; }
    double length() const { return length_; }
    double speed() const { return speed_; }
    void set_speed(double speed) { speed_ = speed; }

    // Recomputes the length from the tracks (done after reading).
    void update_length();

    std::vector<ValueTrack<float>>& double_tracks() { return doubles_; }
    std::vector<ValueTrack<Vector3f>>& vector_tracks() { return vectors_; }
    std::vector<ValueTrack<WideString>>& wide_tracks() { return wides_; }
    std::vector<ValueTrack<FilesystemString>>& file_tracks() { return files_; }
    std::vector<CommandTrack>& command_tracks() { return commands_; }

    // XML facet.
    bool OnAttribute(xml::Provider& provider, std::string_view name, std::string_view value) override;
    bool OnNode(xml::Provider& provider, std::string_view name) override;
    bool OnEndNode(xml::Provider& provider) override;

private:
    double speed_ = 1.0;
    double length_ = 0.0;
    double time_ = 0.0;
    bool bound_ = false;
    std::vector<ValueTrack<float>> doubles_;
    std::vector<ValueTrack<Vector3f>> vectors_;
    std::vector<ValueTrack<WideString>> wides_;
    std::vector<ValueTrack<FilesystemString>> files_;
    std::vector<CommandTrack> commands_;
};

// Opens name and reads it with the root element "Animation". Returns null
// when the file is missing or rejected; the reasons are in the log (the
// rejected element or attribute name, or the parser's message).
std::unique_ptr<Animation> load_animation(const FilesystemString& name);
// The same over bytes in memory (tests, tools).
std::unique_ptr<Animation> parse_animation(std::string_view bytes, std::string name = {});

// Follows a target path from node: the first name with find_node(name,
// recursive), each further one as a direct child. Null on any miss.
AnimationTarget* resolve_target_path(AnimationTarget& node, std::string_view path, bool recursive);

} // namespace kesto::animate
