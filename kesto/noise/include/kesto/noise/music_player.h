#pragma once
// One streamed "2D" channel that fades between tracks.
//
// A new track request fades the playing one out over the fade time, then
// starts the new one at full volume; an empty request fades out and leaves
// the channel stopped. Tracks loop. All changes happen in update(dt).

#include "kesto/noise/hardware.h"

#include <memory>
#include <string>

namespace kesto::noise {

class MusicPlayer {
public:
    // Takes a streamed channel from the current back end.
    explicit MusicPlayer(float fade_seconds);
    virtual ~MusicPlayer();

    void set_track(std::string name) { requested_ = std::move(name); }
    const std::string& requested_track() const { return requested_; }
    const std::string& current_track() const { return current_; }
    // Volume factor 0..1 applied from the next update or track start.
    void set_volume(float volume) { volume_ = volume; }
    float volume() const { return volume_; }
    float fade_level() const { return fade_; }
    void update(float dt);
    Channel& channel() { return *channel_; }

private:
    std::unique_ptr<Channel> channel_;
    float fade_rate_;
    float volume_ = 1;
    float fade_ = 1;
    std::string current_, requested_;
};

} // namespace kesto::noise
