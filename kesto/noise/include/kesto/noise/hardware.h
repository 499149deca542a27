#pragma once
// The sound device interface and its channels.
//
// A back end (null, or the mixer behind an SDL audio device) creates two
// kinds of channel: static channels that play a whole decoded sound held in
// memory (shared by every channel of the same type and name, so an effect
// can overlap itself), and streamed channels fed from a queue of data
// sources. Property values are doubles or 3-vectors named by atoms
// (properties.h); a setter answers whether the back end handled the name.
//
// All calls come from the main thread. Channels belong to whoever created
// them; the manager (manager.h) takes over effects that should finish.

#include "kesto/atom.h"
#include "kesto/math.h"
#include "kesto/noise/data_source.h"

#include <memory>
#include <optional>
#include <string_view>

namespace kesto::noise {

class Channel {
public:
    virtual ~Channel() = default;
    virtual bool set_property(Atom name, double value) = 0;
    virtual bool set_property(Atom name, const Vector3f& value) = 0;
    // The value, or nothing when the name is not handled.
    virtual std::optional<double> get_property(Atom name) const = 0;
    // Static channels: play their sound (source must be null). Streamed
    // channels: queue the source; the first one starts the channel.
    virtual void play(std::unique_ptr<DataSource> source = nullptr) = 0;
    virtual void stop() = 0;
    // True when not playing.
    virtual bool is_finished() const = 0;
};

class Hardware {
public:
    virtual ~Hardware() = default;
    virtual bool set_listener_property(Atom name, double value) = 0;
    virtual bool set_listener_property(Atom name, const Vector3f& value) = 0;
    virtual std::optional<double> get_listener_property(Atom name) const = 0;
    // A channel of type "2D", "3D" or "Surround" playing the named sound.
    // A sound that opens as no kind raises GluckBadResource.
    virtual std::unique_ptr<Channel> create_static_channel(Atom type, std::string_view sound) = 0;
    virtual std::unique_ptr<Channel> create_stream_channel(Atom type) = 0;
    // "null" or "sdl" (or "mixer" for the device-less mixer).
    virtual std::string_view name() const = 0;
    // Once per frame: refills streamed channels.
    virtual void update(float dt) = 0;
};

} // namespace kesto::noise
