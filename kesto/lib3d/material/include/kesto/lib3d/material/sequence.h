#pragma once
// Frame sequences and their player (the looks of "Animation2D" nodes).
//
// A "Sequence" element takes each frame from a picture of its own (the
// "Image" base name followed by the frame number, zero-padded to
// "ImageIndexLength" digits); a "SpanSequence" cuts all frames from one
// picture, FramesInFile columns of equal width. Frames run from FrameStart
// towards FrameEnd, both included. Each frame lasts FrameTime seconds unless
// a "Frame" child gives its own "Time".
//
// The player holds a list of sequences and plays the current one: t is the
// time in the sequence in seconds, advanced by advance(dt) according to the
// sequence's loop type. Times are doubles so long runs do not drift.

#include "kesto/atom.h"
#include "kesto/lib3d/material/atlas.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/xml/fields.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::material {

enum class LoopType { none, forward, backward, pingpong };
// "NONE", "FORWARD", "BACKWARD", "PINGPONG" (exact words).
bool loop_type_from_name(std::string_view name, LoopType& out);

struct FrameTimeDef {
    int index = 0;
    double time = 0;
};

struct SequenceDef {
    bool span = false; // "SpanSequence"
    Atom name;
    std::string image;
    int frame_start = 0;
    int frame_end = 0;
    double frame_time = 0.3;
    double width = 0;
    double height = 0;
    LoopType loop = LoopType::none;
    double loop_delay = 0;
    int image_index_length = 0;
    int frames_in_file = 0;
    bool all_in_one = false;
    std::vector<FrameTimeDef> frame_times;
};

// The most frames one sequence may have; a longer range fails the load
// (GluckBadResource naming the file).
inline constexpr int max_sequence_frames = 4096;

// Strict tables for the "Sequence" and "SpanSequence" elements.
const xml::Fields<SequenceDef>& sequence_fields();
const xml::Fields<SequenceDef>& span_sequence_fields();

// The picture name of frame n of a "Sequence".
std::string sequence_frame_picture(const std::string& image, int n, int index_length);

class FrameSequence {
public:
    struct Frame {
        int number = 0;
        double start = 0;
        double duration = 0;
        // Sequence: the frame's own picture; span: the shared picture.
        std::shared_ptr<TextureRep> texture;
        int column = 0; // span: which column of the picture
    };

    // Builds the timeline and asks for the pictures.
    explicit FrameSequence(const SequenceDef& def,
                           TextureRep::Loading loading = TextureRep::default_loading());

    Atom name() const { return name_; }
    LoopType loop() const { return loop_; }
    double length() const { return length_; }
    double loop_delay() const { return loop_delay_; }
    Vector2f size() const { return size_; }
    const std::vector<Frame>& frames() const { return frames_; }

    // The frame whose span [start, start + duration) holds t; before the
    // start the first, past the end the last. -1 without frames.
    int frame_at(double t) const;
    // Pixel rectangle of a frame in its picture (its texture must be ready).
    Recti frame_rect(int frame) const;
    UvRect frame_uv(int frame) const;

private:
    Atom name_;
    LoopType loop_ = LoopType::none;
    double loop_delay_ = 0;
    double length_ = 0;
    Vector2f size_{0, 0};
    bool span_ = false;
    int frames_in_file_ = 1;
    std::vector<Frame> frames_;
};

class SequencePlayer {
public:
    void add_sequence(std::shared_ptr<FrameSequence> sequence);
    const std::vector<std::shared_ptr<FrameSequence>>& sequences() const { return sequences_; }

    // "Start": the sequence to begin with (the first when unset or unknown).
    void set_start(Atom name);
    // "Manual": the owner drives the player; advance_auto does nothing.
    void set_manual(bool manual) { manual_ = manual; }
    bool manual() const { return manual_; }

    // Makes the named sequence current and restarts it at time 0; false
    // when there is none of that name.
    bool play_sequence(Atom name);

    // One update of the owner's soul: advance(dt) unless manual.
    void advance_auto(double dt) {
        if (!manual_)
            advance(dt);
    }
    void advance(double dt);

    FrameSequence* current() const;
    int current_index() const { return current_; }
    double time() const { return time_; }
    void set_time(double t) { time_ = t; }
    int direction() const { return direction_; }
    bool finished() const { return finished_; }
    // The frame shown now; -1 without a usable sequence.
    int current_frame() const;

private:
    std::vector<std::shared_ptr<FrameSequence>> sequences_;
    int current_ = -1;
    double time_ = 0;
    int direction_ = 1;
    bool finished_ = false;
    bool manual_ = false;
};

} // namespace kesto::lib3d::material
