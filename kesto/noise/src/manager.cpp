/*
 * Keeps the process-wide sound state behind Manager's static functions: the registered back ends,
 * whose last entry is the current one, and a heap list of released channels that exists only while
 * a Manager::Creator lives. ImmortalChannel hands a still-playing channel to that list when it is
 * destroyed or reassigned, Manager::update prunes the finished ones each frame, and unregistering
 * any back end empties the list.
 */
#include "kesto/noise/manager.h"

#include "kesto/gluck.h"
#include "kesto/noise/properties.h"

#include <algorithm>

namespace kesto::noise {
namespace {

std::vector<Hardware*>& hardwares() {
    static std::vector<Hardware*> list;
    return list;
}

// The released channels; null while no Manager::Creator lives.
std::vector<std::unique_ptr<Channel>>* immortal_channels = nullptr;

} // namespace

ImmortalChannel& ImmortalChannel::operator=(ImmortalChannel&& other) noexcept {
    // Without this check, a self-move would release the channel and then take back an already
    // emptied pointer.
    if (this != &other) {
        release();
        channel_ = std::move(other.channel_);
    }
    return *this;
}

ImmortalChannel::~ImmortalChannel() {
    release();
}

void ImmortalChannel::release() {
    if (!channel_)
        return;
    // A finished channel is destroyed here instead of being queued.
    if (channel_->is_finished()) {
        channel_.reset();
        return;
    }
    // A looping effect ends after its current pass.
    channel_->set_property(names().loop, 0.0);
    // With no Creator alive, Manager::release drops the channel, so it is destroyed at once.
    Manager::release(std::move(channel_));
}

Manager::Creator::Creator() {
    // Only one Creator may be alive at a time, because the list is a single global.
    if (immortal_channels)
        throw Gluck("kesto::noise::Manager::Creator::Creator", "immortal_channels already exists");
    immortal_channels = new std::vector<std::unique_ptr<Channel>>();
}

Manager::Creator::~Creator() {
    // Deleting the list destroys every released channel still in it.
    delete immortal_channels;
    immortal_channels = nullptr;
}

Hardware& Manager::get_hardware() {
    if (hardwares().empty())
        throw Gluck("kesto::noise::Manager::get_hardware", "get_hardwares().empty()");
    return *hardwares().back();
}

ImmortalChannel Manager::create_immortal_static_channel(Atom type, std::string_view sound) {
    if (hardwares().empty())
        throw Gluck("kesto::noise::Manager::create_immortal_static_channel",
                    "get_hardwares().empty()");
    return ImmortalChannel(hardwares().back()->create_static_channel(type, sound));
}

void Manager::release(std::unique_ptr<Channel> channel) {
    // A null channel is ignored; a channel that is not queued is destroyed when the parameter goes
    // out of scope on return.
    if (immortal_channels && channel)
        immortal_channels->push_back(std::move(channel));
}

void Manager::update() {
    if (!immortal_channels)
        return;
    // Runs once per frame; channels still playing stay in the list for the next call.
    std::erase_if(*immortal_channels, [](const auto& c) { return c->is_finished(); });
}

std::size_t Manager::released_count() {
    return immortal_channels ? immortal_channels->size() : 0;
}

void Manager::register_hardware(Hardware* hardware) {
    hardwares().push_back(hardware);
}

void Manager::unregister_hardware(Hardware* hardware) {
    // Released channels may belong to the back end that leaves: they end
    // with it rather than outlive it.
    if (immortal_channels)
        immortal_channels->clear();
    std::erase(hardwares(), hardware);
}

} // namespace kesto::noise
