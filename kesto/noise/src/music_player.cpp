/*
 * Plays one looping music track on a 2D stream channel. When a different track is requested, the
 * current one fades out at fade_rate_ per second, and the new one then starts at full volume.
 */
#include "kesto/noise/music_player.h"

#include "kesto/noise/data_source.h"
#include "kesto/noise/manager.h"
#include "kesto/noise/properties.h"

#include <algorithm>

namespace kesto::noise {

MusicPlayer::MusicPlayer(float fade_seconds)
    : channel_(Manager::get_hardware().create_stream_channel(names().type_2d)),
      fade_rate_(1.0f / fade_seconds) {
    channel_->set_property(names().loop, 1.0);
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::update(float dt) {
    const Atom volume = names().volume;
    if (requested_ != current_) {
        fade_ -= dt * fade_rate_;
        channel_->set_property(volume, double(std::max(fade_, 0.0f) * volume_));
        // Example: with 2 s fades and dt 0.5, fade_ goes 0.75, 0.5, 0.25, 0, -0.25, so the switch
        // happens on the fifth update, or sooner if the track has ended.
        if (fade_ >= 0 && !channel_->is_finished())
            return;
        channel_->stop();
        current_ = requested_;
        if (current_.empty())
            return;
        fade_ = 1;
        channel_->set_property(volume, double(volume_));
        if (auto source = open_data_source(current_))
            channel_->play(std::move(source));
        return;
    }
    fade_ = std::clamp(fade_ + dt * fade_rate_, 0.0f, 1.0f);
    channel_->set_property(volume, double(fade_ * volume_));
}

} // namespace kesto::noise
