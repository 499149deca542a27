/*
 * Turns channel requests into voices on a software mixer. Static sounds are decoded whole into
 * shared PCM buffers, cached per type and sound name, while streams feed a ring buffer that the
 * mixer consumes. ChannelBase keeps each channel's volume, loop, pan and distance properties and
 * turns them into left and right gains, pushing each change to a live voice through the
 * gains_changed and loop_changed hooks. StreamChannel registers with MixerHardware on construction
 * and unregisters on destruction, so update() can refill every live stream's ring and prune cache
 * entries whose buffers are no longer held. Channels hold a reference to their MixerHardware,
 * which must therefore outlive them.
 */
#include "kesto/noise/mixer_hardware.h"

#include "kesto/gluck.h"
#include "kesto/noise/data_source.h"
#include "kesto/noise/properties.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kesto::noise {

// Layout sets the channel count of a ring or PCM buffer and decides which properties a channel
// accepts: pan only for Stereo, and position, speed and distances only for Mono.
enum class Layout { Stereo, Mono, Surround };

namespace {

// The 3D type maps to Mono and the surround type to Surround; every other type, including 2D, is
// Stereo.
Layout layout_of(Atom type) {
    if (type == names().type_3d)
        return Layout::Mono;
    if (type == names().type_surround)
        return Layout::Surround;
    return Layout::Stereo;
}

// Mono gives 1 channel, Stereo 2 and Surround 6.
int channels_of(Layout layout) {
    return layout == Layout::Mono ? 1 : layout == Layout::Stereo ? 2 : 6;
}

// A static sound decoded into memory is limited to ten minutes.
constexpr std::size_t longest_static_seconds = 600;

} // namespace

// Properties every channel keeps, and the gains they give.
class ChannelBase : public Channel {
public:
    ChannelBase(MixerHardware& hardware, Layout layout) : hardware_(hardware), layout_(layout) {}

    // Returns false and leaves state unchanged for any other name, or for a name the layout does
    // not allow. Volume is clamped to 0..1 and pan to -1..1, while distances are stored unclamped.
    bool set_property(Atom name, double value) override {
        const Names& n = names();
        if (name == n.volume) {
            volume_ = std::clamp(value, 0.0, 1.0);
        } else if (name == n.loop) {
            // Any nonzero value turns looping on. Only loop_changed runs, and the early return
            // skips gains_changed, because looping does not affect the gains.
            loop_ = value != 0;
            loop_changed();
            return true;
        } else if (name == n.pan && layout_ == Layout::Stereo) {
            pan_ = std::clamp(value, -1.0, 1.0);
        } else if ((name == n.min_distance || name == n.max_distance) && layout_ == Layout::Mono) {
            (name == n.min_distance ? min_distance_ : max_distance_) = value;
        } else {
            return false;
        }
        gains_changed();
        return true;
    }
    // Vector properties exist only on Mono channels. Position and speed are both stored and the
    // gains recomputed, but gains() reads only the position.
    bool set_property(Atom name, const Vector3f& value) override {
        if (layout_ != Layout::Mono)
            return false;
        if (name == names().position)
            position_ = value;
        else if (name == names().speed)
            speed_ = value;
        else
            return false;
        gains_changed();
        return true;
    }
    // Mirrors the setters: pan and the distances are reported only where the layout accepts them,
    // so a Surround channel reports just volume and loop.
    std::optional<double> get_property(Atom name) const override {
        const Names& n = names();
        if (name == n.volume)
            return volume_;
        if (name == n.loop)
            return loop_ ? 1.0 : 0.0;
        if (name == n.pan && layout_ == Layout::Stereo)
            return pan_;
        if (name == n.min_distance && layout_ == Layout::Mono)
            return min_distance_;
        if (name == n.max_distance && layout_ == Layout::Mono)
            return max_distance_;
        return std::nullopt;
    }

protected:
    // Volume goes through volume_gain first. Stereo then applies the pan pair, Mono applies the
    // distance roll-off and side pan, and Surround puts the plain gain on both outputs.
    Gains gains() const {
        double g = volume_gain(volume_);
        if (layout_ == Layout::Stereo) {
            const PanGains p = pan_gains(pan_);
            return {float(g * p.left), float(g * p.right)};
        }
        if (layout_ == Layout::Mono) {
            // Inverse distance roll-off from the listener at the origin,
            // held beyond the maximum distance, and a plain side pan.
            const double d =
                std::sqrt(double(position_.x) * position_.x + double(position_.y) * position_.y +
                          double(position_.z) * position_.z);
            // Example: position (3, 0, 4) with min distance 1 and the default max gives d = 5 and
            // held = 5, so the gain is scaled by 1/5. Side is then 0.6, giving left 0.4 and right
            // 1.0 of that gain.
            const double held = std::min(std::max(d, min_distance_), max_distance_);
            // With a zero minimum distance and the source at the origin, held is 0 and the 1e-9
            // floor keeps this from dividing by zero; the gain becomes 0.
            g *= min_distance_ / std::max(held, 1e-9);
            // At the origin the direction is undefined, so side is 0 and both outputs get the full
            // gain.
            const double side = d > 0 ? std::clamp(double(position_.x) / d, -1.0, 1.0) : 0.0;
            return {float(g * std::min(1.0, 1 - side)), float(g * std::min(1.0, 1 + side))};
        }
        return {float(g), float(g)};
    }
    // Hooks run after a property change; the base versions do nothing.
    virtual void gains_changed() {}
    virtual void loop_changed() {}

    MixerHardware& hardware_;
    Layout layout_;
    // By default roll-off is 1/d from distance 1 onward and is held constant only beyond 1e9.
    double volume_ = 1, pan_ = 0, min_distance_ = 1, max_distance_ = 1e9;
    bool loop_ = false;
    Vector3f position_{}, speed_{};
};

// Plays a fully decoded PCM buffer; channels created for the same type and sound share one buffer
// through MixerHardware's cache.
class StaticChannel : public ChannelBase {
public:
    StaticChannel(MixerHardware& hardware, Layout layout, std::shared_ptr<const Pcm> pcm)
        : ChannelBase(hardware, layout), pcm_(std::move(pcm)) {}
    ~StaticChannel() override {
        if (voice_)
            hardware_.mixer().stop(voice_);
    }
    void play(std::unique_ptr<DataSource>) override {
        // Playing again restarts the sound: the earlier pass fades out.
        if (voice_)
            hardware_.mixer().stop(voice_);
        // The voice starts with the current gains and loop flag, so properties set before play
        // take effect.
        voice_ = hardware_.mixer().play(pcm_, gains(), loop_);
    }
    void stop() override {
        if (voice_)
            hardware_.mixer().stop(voice_);
        voice_.reset();
    }
    // A channel that was never played, or was stopped, counts as finished; otherwise the voice's
    // atomic finished flag decides.
    bool is_finished() const override { return !voice_ || voice_->finished.load(); }

private:
    void gains_changed() override {
        if (voice_)
            hardware_.mixer().set_gains(voice_, gains());
    }
    void loop_changed() override {
        if (voice_)
            hardware_.mixer().set_loop(voice_, loop_);
    }
    std::shared_ptr<const Pcm> pcm_;
    std::shared_ptr<Voice> voice_;
};

// Streams a queue of DataSources through a ring buffer that the mixer reads; MixerHardware::update
// calls refill() to keep the ring topped up.
class StreamChannel : public ChannelBase {
public:
    StreamChannel(MixerHardware& hardware, Layout layout) : ChannelBase(hardware, layout) {
        // Registering lets MixerHardware::update refill this ring and lets underruns() add up its
        // count. The destructor detaches the channel so no dangling pointer stays in the list.
        hardware_.attach(this);
    }
    ~StreamChannel() override {
        stop();
        hardware_.detach(this);
    }
    // A null source is ignored. While a source is queued, a new one is appended and plays after
    // it. Only the first source starts a fresh ring and voice, and the ring's rate comes from that
    // source.
    void play(std::unique_ptr<DataSource> source) override {
        if (!source)
            return;
        queue_.push_back(std::move(source));
        if (queue_.size() > 1)
            return;
        if (voice_)
            hardware_.mixer().stop(voice_);
        ring_ = std::make_shared<Ring>(channels_of(layout_), MixerHardware::ring_frames);
        ring_->rate = queue_.front()->sample_rate();
        // The ring is filled completely before the voice starts, so playback begins with a full
        // buffer.
        fill(MixerHardware::ring_frames);
        voice_ = hardware_.mixer().play(ring_, gains());
    }
    // Clearing the queue drops every pending source; with an empty queue, refill returns at once.
    void stop() override {
        if (voice_)
            hardware_.mixer().stop(voice_);
        voice_.reset();
        queue_.clear();
    }
    bool is_finished() const override { return !voice_ || voice_->finished.load(); }

    // Refills every whole quarter the mixer has passed.
    void refill() {
        if (!ring_ || queue_.empty())
            return;
        const std::size_t q = MixerHardware::quarter_frames;
        // Free space is frames minus (written - consumed), and a quarter is written only when a
        // whole quarter is free. Example: when written equals consumed + frames the ring is full
        // and nothing is written; once the mixer consumes one quarter, one fill(q) runs.
        while (!queue_.empty() &&
               ring_->written.load() + q <= ring_->consumed.load() + ring_->frames)
            fill(q);
    }
    // Reports the current ring's count only, or 0 before any play.
    std::uint32_t underruns() const { return ring_ ? ring_->underruns.load() : 0; }

private:
    void gains_changed() override {
        if (voice_)
            hardware_.mixer().set_gains(voice_, gains());
    }

    // Writes up to `frames` frames from the queue at the write position;
    // marks the end when the last source is exhausted (looping restarts it).
    void fill(std::size_t frames) {
        Ring& ring = *ring_;
        const int channels = ring.channels;
        std::size_t done = 0;
        // Counts restarts of a looping source that gave no data. Such a source is restarted once,
        // then dropped, so it cannot spin forever.
        std::size_t restarts_without_data = 0;
        while (done < frames && !queue_.empty()) {
            DataSource& source = *queue_.front();
            // At most 4096 frames are read per pass, which bounds the size of the scratch buffers.
            const std::size_t want = std::min<std::size_t>(frames - done, 4096);
            // scratch_ holds the source's channel count and converted_ holds the ring's, so
            // convert_layout bridges a source and a ring with different layouts.
            scratch_.resize(want * std::size_t(source.channels()));
            const std::size_t got = source.read(scratch_.data(), want);
            if (got == 0) {
                // Only the last queued source loops; an exhausted source with others behind it is
                // popped so that the next one follows.
                if (queue_.size() == 1 && loop_ && restarts_without_data++ == 0) {
                    source.restart();
                    continue;
                }
                queue_.pop_front();
                continue;
            }
            restarts_without_data = 0;
            converted_.resize(got * std::size_t(channels));
            convert_layout({scratch_.data(), got * std::size_t(source.channels())},
                           source.channels(), converted_, channels);
            // Copy into the ring, wrapping at its end.
            std::uint64_t at = ring.written.load() % ring.frames;
            std::size_t copied = 0;
            while (copied < got) {
                // Example: in a ring of 100 frames, with the write position at 90 and 25 frames
                // got, 10 frames go at the end and 15 at the start, leaving the position at 15.
                const std::size_t n = std::min<std::size_t>(got - copied, ring.frames - at);
                std::copy_n(converted_.data() + copied * std::size_t(channels),
                            n * std::size_t(channels),
                            ring.samples.data() + at * std::size_t(channels));
                copied += n;
                at = (at + n) % ring.frames;
            }
            // written advances only after the copy, so the count never includes samples that are
            // not yet in the ring.
            ring.written.fetch_add(got);
            done += got;
        }
        // Once every source is used up, end is set to the total written, inside mixer().locked,
        // marking where playback stops.
        if (queue_.empty())
            hardware_.mixer().locked([&] { ring.end.store(ring.written.load()); });
    }

    std::deque<std::unique_ptr<DataSource>> queue_;
    std::shared_ptr<Ring> ring_;
    std::shared_ptr<Voice> voice_;
    // These buffers are reused between fills rather than allocated on each refill.
    std::vector<std::int16_t> scratch_, converted_;
};

MixerHardware::MixerHardware() = default;
MixerHardware::~MixerHardware() = default;

// Global volume is the only scalar listener property. It is clamped to 0..1 and passed through
// volume_gain to the mixer as the master gain.
bool MixerHardware::set_listener_property(Atom name, double value) {
    if (name != names().global_volume)
        return false;
    global_volume_ = std::clamp(value, 0.0, 1.0);
    mixer_.set_master(float(volume_gain(global_volume_)));
    return true;
}

// Position, speed, up and front are stored as given; any other name returns false and changes
// nothing.
bool MixerHardware::set_listener_property(Atom name, const Vector3f& value) {
    const Names& n = names();
    Vector3f* target = name == n.position ? &listener_position_
                       : name == n.speed  ? &listener_speed_
                       : name == n.up     ? &listener_up_
                       : name == n.front  ? &listener_front_
                                          : nullptr;
    if (!target)
        return false;
    *target = value;
    return true;
}

std::optional<double> MixerHardware::get_listener_property(Atom name) const {
    if (name == names().global_volume)
        return global_volume_;
    return std::nullopt;
}

// Looks up a still-held PCM buffer for this type and sound. On a miss it opens the sound, decodes
// it whole at the layout's channel count and caches a weak reference, so the buffer lives only
// while some channel holds it. A sound that cannot be opened throws GluckBadResource, with the
// open report's text added when it lists problems.
std::unique_ptr<Channel> MixerHardware::create_static_channel(Atom type, std::string_view sound) {
    const Layout layout = layout_of(type);
    // The type is part of the key because the same sound decodes to a different channel count for
    // each layout.
    auto key = std::make_pair(type.id(), std::string(sound));
    // operator[] inserts an empty entry on a miss. lock() on that entry yields null, so the miss
    // path runs and fills it.
    std::shared_ptr<const Pcm> pcm = reps_[key].lock();
    if (!pcm) {
        OpenReport report;
        auto source = open_data_source(sound, &report);
        if (!source)
            throw GluckBadResource("kesto::noise::hard::sdl::ChannelStaticRep::ChannelStaticRep",
                                   report.problems.empty()
                                       ? "Could not create DataSource for static channel"
                                       : "Could not create DataSource for static channel (" +
                                             report.text() + ")",
                                   std::string(sound));
        auto decoded = std::make_shared<Pcm>();
        decoded->rate = source->sample_rate();
        decoded->channels = channels_of(layout);
        // The limit passed to read_whole is 600 times the sample rate, for example 26,460,000 at
        // 44100 Hz.
        decoded->samples = read_whole(*source, decoded->channels,
                                      longest_static_seconds * std::size_t(source->sample_rate()));
        pcm = decoded;
        reps_[key] = pcm;
    }
    return std::make_unique<StaticChannel>(*this, layout, std::move(pcm));
}

std::unique_ptr<Channel> MixerHardware::create_stream_channel(Atom type) {
    return std::make_unique<StreamChannel>(*this, layout_of(type));
}

// Refills every attached stream, then erases cache entries whose buffers no channel still holds.
void MixerHardware::update(float) {
    for (StreamChannel* s : streams_)
        s->refill();
    std::erase_if(reps_, [](const auto& entry) { return entry.second.expired(); });
}

// Sums the underrun counts of the attached streams; a destroyed stream's count drops out of the
// total.
std::uint32_t MixerHardware::underruns() const {
    std::uint32_t total = 0;
    for (const StreamChannel* s : streams_)
        total += s->underruns();
    return total;
}

// Streams are kept as raw pointers, and each StreamChannel removes itself in its destructor.
void MixerHardware::attach(StreamChannel* channel) {
    streams_.push_back(channel);
}
void MixerHardware::detach(StreamChannel* channel) {
    std::erase(streams_, channel);
}

} // namespace kesto::noise
