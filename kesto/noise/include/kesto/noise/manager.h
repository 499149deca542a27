#pragma once
// The sound manager: the list of back ends and the channels left to finish.
//
// Back ends register themselves while their creator lives; the most recent
// one is current. Effects are played through "immortal" handles: when a
// handle goes away while its sound still plays, the channel stops looping
// and is handed to the manager, which destroys it once it has finished
// (checked by update(), once per frame).

#include "kesto/noise/hardware.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kesto::noise {

// A static channel that is released to the manager when the handle dies.
class ImmortalChannel {
public:
    ImmortalChannel() = default;
    explicit ImmortalChannel(std::unique_ptr<Channel> channel) : channel_(std::move(channel)) {}
    ImmortalChannel(ImmortalChannel&&) noexcept = default;
    ImmortalChannel& operator=(ImmortalChannel&& other) noexcept;
    ~ImmortalChannel();
    Channel* operator->() const { return channel_.get(); }
    Channel& operator*() const { return *channel_; }
    explicit operator bool() const { return channel_ != nullptr; }

private:
    void release();
    std::unique_ptr<Channel> channel_;
};

class Manager {
public:
    class Creator {
    public:
        // A second live creator raises Gluck("...Manager::Creator::Creator",
        // "immortal_channels already exists").
        Creator();
        ~Creator();
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;
    };

    // The most recently registered back end; Gluck when there is none.
    static Hardware& get_hardware();
    static ImmortalChannel create_immortal_static_channel(Atom type, std::string_view sound);
    // Takes over a channel until it finishes; without a manager it is
    // destroyed at once.
    static void release(std::unique_ptr<Channel> channel);
    // Destroys released channels that have finished.
    static void update();
    // Released channels still playing (for tests).
    static std::size_t released_count();

    // Called by back-end creators. Unregistering destroys the released
    // channels, which may belong to the back end that is going.
    static void register_hardware(Hardware* hardware);
    static void unregister_hardware(Hardware* hardware);
};

} // namespace kesto::noise
