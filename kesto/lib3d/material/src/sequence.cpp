/*
 * Reads animated texture sequences from XML, builds their frame timelines and plays them back. Two
 * field tables share one set of attributes. A plain sequence loads one picture per frame, named
 * from the image plus a zero-padded frame number. A span sequence loads a single picture cut into
 * equal columns. FrameSequence turns a definition into frames with start times and texture reps,
 * and answers which frame covers a time and which pixel and UV rectangle that frame occupies.
 * SequencePlayer holds several sequences with a current index and a time, and advance moves that
 * time according to the current sequence's loop type.
 */
#include "kesto/lib3d/material/sequence.h"

#include "kesto/gluck.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace kesto::lib3d::material {

namespace {

// The only spellings the LoopType attribute accepts, compared exactly, so case matters.
constexpr struct {
    const char* name;
    LoopType type;
} loop_names[] = {{"NONE", LoopType::none},
                  {"FORWARD", LoopType::forward},
                  {"BACKWARD", LoopType::backward},
                  {"PINGPONG", LoopType::pingpong}};

using xml::Fields;

const Fields<FrameTimeDef>& frame_time_fields() {
    static const Fields<FrameTimeDef> table = Fields<FrameTimeDef>()
                                                  .attribute("Index", &FrameTimeDef::index)
                                                  .attribute("Time", &FrameTimeDef::time);
    return table;
}

// The attributes both kinds share.
Fields<SequenceDef> common_fields(bool span) {
    // span is captured by the end handler, so each of the two tables stamps its kind onto every
    // definition it reads.
    Fields<SequenceDef> table;
    table.attribute("Name", &SequenceDef::name)
        .attribute("Image", &SequenceDef::image)
        .attribute("FrameStart", &SequenceDef::frame_start)
        .attribute("FrameEnd", &SequenceDef::frame_end)
        .attribute("FrameTime", &SequenceDef::frame_time)
        .attribute("Width", &SequenceDef::width)
        .attribute("Height", &SequenceDef::height)
        .attribute("LoopType",
                   [](SequenceDef& d, std::string_view v) { return loop_type_from_name(v, d.loop); })
        .attribute("LoopDelay", &SequenceDef::loop_delay)
        .attribute("AllInOne", &SequenceDef::all_in_one)
        .children("Frame", &SequenceDef::frame_times, frame_time_fields())
        .on_end([span](SequenceDef& d, xml::Provider& provider) {
            d.span = span;
            // A span cut into no columns has no frames to show.
            if (span && d.frames_in_file <= 0)
                return false;
            // Every frame is a texture (or a column of one) and an entry of
            // the timeline: a range of millions is a broken file, not an
            // animation.
            const std::int64_t count = span && d.frame_start == d.frame_end
                                           ? std::int64_t{d.frames_in_file}
                                           : std::abs(std::int64_t{d.frame_end} - d.frame_start) + 1;
            // With a span and FrameStart equal to FrameEnd, the count is FramesInFile, matching
            // the constructor's 0..FramesInFile-1. Otherwise a range may run backward: FrameStart
            // 10 and FrameEnd 3 give |3-10|+1 = 8 frames. The 64-bit arithmetic keeps the
            // difference of two ints from overflowing.
            if (count > max_sequence_frames)
                throw GluckBadResource("kesto::lib3d::material::FrameSequence::load",
                                       "Sequence \"" + std::string(d.name.str()) + "\" has " +
                                           std::to_string(count) + " frames, more than " +
                                           std::to_string(max_sequence_frames),
                                       provider.resource_name());
            return true;
        });
    return table;
}

} // namespace

// An unknown name returns false and leaves out as it was.
bool loop_type_from_name(std::string_view name, LoopType& out) {
    for (const auto& entry : loop_names)
        if (name == entry.name) {
            out = entry.type;
            return true;
        }
    return false;
}

// Built once on first use. Plain sequences additionally read the digit width of the frame number.
const Fields<SequenceDef>& sequence_fields() {
    static const Fields<SequenceDef> table =
        common_fields(false).attribute("ImageIndexLength", &SequenceDef::image_index_length);
    return table;
}

const Fields<SequenceDef>& span_sequence_fields() {
    static const Fields<SequenceDef> table =
        common_fields(true).attribute("FramesInFile", &SequenceDef::frames_in_file);
    return table;
}

std::string sequence_frame_picture(const std::string& image, int n, int index_length) {
    // The width is capped at 32 so the padded number fits the buffer. For example, image "walk_",
    // n 7 and length 3 give "walk_007".
    char digits[64];
    // Zero-padded to the given width; a width of 0 or less writes the plain number.
    std::snprintf(digits, sizeof digits, "%0*d", index_length > 0 ? std::min(index_length, 32) : 0, n);
    return image + digits;
}

// ---- FrameSequence ---------------------------------------------------------

FrameSequence::FrameSequence(const SequenceDef& def, TextureRep::Loading loading)
    : name_(def.name), loop_(def.loop), loop_delay_(def.loop_delay),
      size_{float(def.width), float(def.height)}, span_(def.span) {
    int first = def.frame_start, last = def.frame_end;
    std::shared_ptr<TextureRep> span_texture;
    if (span_) {
        // A missing or non-positive column count becomes 1, so frame_rect never divides by zero.
        frames_in_file_ = def.frames_in_file > 0 ? def.frames_in_file : 1;
        // Equal start and end means every column: FramesInFile 4 gives frames 0 to 3.
        if (first == last) {
            first = 0;
            last = frames_in_file_ - 1;
        }
        span_texture = TextureSequenceFrames::share(FilesystemString(def.image), loading);
    }
    // Counting runs down for a backward range. The loop stops only on n == last, so both ends are
    // included and first == last yields one frame.
    const int step = last >= first ? 1 : -1;
    for (int n = first;; n += step) {
        Frame frame;
        frame.number = n;
        frame.duration = def.frame_time;
        // The first Frame child with a matching index overrides the common FrameTime.
        for (const FrameTimeDef& t : def.frame_times)
            if (t.index == n) {
                frame.duration = t.time;
                break;
            }
        // Starts are a running sum. Durations 100, 50 and 100 give starts 0, 100 and 150, and a
        // length of 250.
        frame.start = length_;
        length_ += frame.duration;
        if (span_) {
            frame.texture = span_texture;
            // The frame number is used directly as the column, so span frames address columns by
            // their own numbers.
            frame.column = n;
        } else {
            frame.texture = TextureSequenceFrameRep::share(
                FilesystemString(sequence_frame_picture(def.image, n, def.image_index_length)), loading);
        }
        frames_.push_back(std::move(frame));
        if (n == last)
            break;
    }
}

// Linear search for the first frame whose end lies past t. With starts 0, 100 and 150, t = 120
// gives frame 1. Negative t gives frame 0, and t at or beyond the length gives the last frame.
int FrameSequence::frame_at(double t) const {
    if (frames_.empty())
        return -1;
    for (std::size_t i = 0; i < frames_.size(); ++i)
        if (t < frames_[i].start + frames_[i].duration)
            return static_cast<int>(i);
    return static_cast<int>(frames_.size()) - 1;
}

Recti FrameSequence::frame_rect(int frame) const {
    // at() throws std::out_of_range for an index outside the frames.
    const Frame& f = frames_.at(frame);
    // Until the picture is decoded the size is unknown, so an empty rectangle is returned.
    if (!f.texture || !f.texture->is_ready())
        return {};
    if (!span_)
        return {0, 0, f.texture->picture_width(), f.texture->picture_height()};
    // Each column is an equal share of the width: 256 pixels over 4 columns gives 64, so column 2
    // starts at x 128.
    const int width = f.texture->picture_width() / frames_in_file_;
    return {f.column * width, 0, width, f.texture->picture_height()};
}

UvRect FrameSequence::frame_uv(int frame) const {
    const Frame& f = frames_.at(frame);
    if (!f.texture || !f.texture->is_ready())
        return {};
    // The conversion takes the picture height and the power-of-two texture size, because the
    // picture fills only part of a padded texture.
    return pixel_rect_to_uv(frame_rect(frame), f.texture->picture_height(),
                            f.texture->texture_width(), f.texture->texture_height());
}

// ---- SequencePlayer --------------------------------------------------------

void SequencePlayer::add_sequence(std::shared_ptr<FrameSequence> sequence) {
    sequences_.push_back(std::move(sequence));
    // The first sequence added becomes current.
    if (current_ < 0)
        current_ = 0;
}

// An unknown name changes nothing. Unlike play_sequence, this keeps the play direction and the
// finished flag.
void SequencePlayer::set_start(Atom name) {
    for (std::size_t i = 0; i < sequences_.size(); ++i)
        if (sequences_[i]->name() == name) {
            current_ = static_cast<int>(i);
            time_ = 0;
            return;
        }
}

bool SequencePlayer::play_sequence(Atom name) {
    for (std::size_t i = 0; i < sequences_.size(); ++i)
        if (sequences_[i]->name() == name) {
            current_ = static_cast<int>(i);
            time_ = 0;
            direction_ = 1;
            finished_ = false;
            return true;
        }
    return false;
}

FrameSequence* SequencePlayer::current() const {
    // Null with no sequences, so callers must check before use.
    if (current_ < 0 || current_ >= static_cast<int>(sequences_.size()))
        return nullptr;
    return sequences_[current_].get();
}

int SequencePlayer::current_frame() const {
    FrameSequence* sequence = current();
    return sequence ? sequence->frame_at(time_) : -1;
}

void SequencePlayer::advance(double dt) {
    // finished_ only reports on this step.
    finished_ = false;
    FrameSequence* sequence = current();
    if (!sequence || sequence->frames().empty()) {
        finished_ = true;
        return;
    }
    // D is extra time after the last frame before the loop turns. While t lies past L, frame_at
    // keeps showing the last frame.
    const double L = sequence->length();
    const double D = sequence->loop_delay();
    switch (sequence->loop()) {
    case LoopType::forward:
        // A loop of no length has nowhere to go.
        time_ = L + D > 0 ? std::fmod(time_ + dt, L + D) : 0;
        break;
    case LoopType::backward:
        // Time may fall to -D, where frame_at shows frame 0. Below that it wraps: L 250, D 50 and
        // time -60 give 50 + 250 + fmod(-60, 300) = 240.
        time_ -= dt;
        if (time_ < -D)
            time_ = L + D > 0 ? D + L + std::fmod(time_, L + D) : 0;
        break;
    case LoopType::pingpong: {
        // Time bounces inside [-D/2, L+D/2]. With L 100, D 20, time 105, dt 10 and direction 1,
        // time becomes 115. That is past 110, so it folds to 20 + 200 - 115 = 105 and the
        // direction flips to -1.
        time_ += dt * direction_;
        if (L + D <= 0) {
            time_ = 0;
            break;
        }
        // Each pass folds t back by at least one period, so this ends.
        while (time_ < -D / 2 || time_ > L + D / 2) {
            time_ = std::fmod(time_, 2 * (L + D));
            if (time_ < -D / 2)
                time_ = -D - time_;
            if (time_ > L + D / 2)
                time_ = D + 2 * L - time_;
            direction_ = -direction_;
        }
        break;
    }
    case LoopType::none:
        // Running forward past L moves on to the next sequence from time 0, wrapping to the first,
        // when there are at least two. A lone sequence holds at L. Playing backward is not
        // clamped: time below 0 only raises finished_.
        time_ += dt;
        if (dt >= 0 && time_ > L) {
            if (sequences_.size() >= 2) {
                // With three sequences, index 2 moves on to 0.
                current_ = (current_ + 1) % static_cast<int>(sequences_.size());
                time_ = 0;
            } else {
                time_ = L;
            }
        }
        if (dt <= 0 && time_ < 0)
            finished_ = true;
        break;
    }
}

} // namespace kesto::lib3d::material
