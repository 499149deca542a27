#pragma once
// A sound back end over the software mixer, without a device.
//
// Static channels share one decoded Pcm per (type, sound name); each play
// starts a new voice on it. Streamed channels own a ring of five seconds of
// frames in their type's layout, refilled a quarter at a time by update().
// The SDL back end puts this behind an audio device whose callback calls
// mixer().mix(); tests and tarbell-tool call mix() themselves.
//
// Mappings per type: "2D" takes Volume, Pan and Loop and is stereo; "3D"
// takes Volume, Loop, Position, Speed and the distances and is mono;
// "Surround" takes Volume and Loop and keeps six channels, folded to stereo
// by the mixer. "Pitch" and the listener's "Environment" are not handled.

#include "kesto/noise/hardware.h"
#include "kesto/noise/mixer.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kesto::noise {

class StreamChannel;

class MixerHardware : public Hardware {
public:
    // Ring size of streamed channels and the piece refilled at a time.
    static constexpr std::size_t ring_frames = 5 * 22050;
    static constexpr std::size_t quarter_frames = ring_frames / 4; // 27562

    MixerHardware();
    ~MixerHardware() override;

    bool set_listener_property(Atom name, double value) override;
    bool set_listener_property(Atom name, const Vector3f& value) override;
    std::optional<double> get_listener_property(Atom name) const override;
    std::unique_ptr<Channel> create_static_channel(Atom type, std::string_view sound) override;
    std::unique_ptr<Channel> create_stream_channel(Atom type) override;
    std::string_view name() const override { return "mixer"; }
    void update(float dt) override;

    Mixer& mixer() { return mixer_; }
    // Mixer blocks that found a streamed channel's ring empty, over the
    // channels alive now (0 while the refills keep ahead).
    std::uint32_t underruns() const;
    // Frames the device asks for at a time (used by the SDL back end).
    static constexpr int device_frames = 1024;

    // Channels register themselves for update().
    void attach(StreamChannel* channel);
    void detach(StreamChannel* channel);

private:
    Mixer mixer_;
    double global_volume_ = 1;
    Vector3f listener_position_{}, listener_speed_{}, listener_up_{0, 1, 0},
        listener_front_{0, 0, 1};
    std::map<std::pair<std::uint32_t, std::string>, std::weak_ptr<const Pcm>> reps_;
    std::vector<StreamChannel*> streams_;
};

} // namespace kesto::noise
