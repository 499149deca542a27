/*
 * A sound back end that accepts every call and makes no sound. Creator builds one NullHardware,
 * registers it with Manager and keeps it in a file-level pointer until its destructor unregisters
 * and deletes it. Channels remember only scalar properties and report finished at once, since play
 * discards its source.
 */
#include "kesto/noise/hard/null.h"

#include "kesto/gluck.h"
#include "kesto/noise/data_source.h"
#include "kesto/noise/manager.h"

#include <map>

namespace kesto::noise::hard::null {
namespace {

class NullChannel : public Channel {
public:
    bool set_property(Atom name, double value) override {
        values_[name] = value;
        return true;
    }
    bool set_property(Atom, const Vector3f&) override { return true; }
    std::optional<double> get_property(Atom name) const override {
        auto it = values_.find(name);
        // Unset names read 0.0 rather than empty: after set_property(n, 0.5) a get gives 0.5, and
        // before any set it gives 0.
        return it == values_.end() ? std::optional<double>(0.0) : it->second;
    }
    void play(std::unique_ptr<DataSource>) override {}
    void stop() override {}
    bool is_finished() const override { return true; }

private:
    std::map<Atom, double> values_;
};

class NullHardware : public noise::Hardware {
public:
    bool set_listener_property(Atom, double) override { return true; }
    bool set_listener_property(Atom, const Vector3f&) override { return true; }
    std::optional<double> get_listener_property(Atom) const override { return 0.0; }
    std::unique_ptr<Channel> create_static_channel(Atom, std::string_view) override {
        return std::make_unique<NullChannel>();
    }
    std::unique_ptr<Channel> create_stream_channel(Atom) override {
        return std::make_unique<NullChannel>();
    }
    std::string_view name() const override { return "null"; }
    void update(float) override {}
};

NullHardware* instance = nullptr;

} // namespace

Creator::Creator() {
    if (instance)
        throw Gluck("kesto::noise::hard::null::Creator::Creator", "hardware already exists");
    instance = new NullHardware();
    Manager::register_hardware(instance);
}

Creator::~Creator() {
    // Unregister before delete so Manager keeps no pointer to freed hardware.
    Manager::unregister_hardware(instance);
    delete instance;
    instance = nullptr;
}

// Dereferences instance, so call only while this Creator lives.
noise::Hardware& Creator::hardware() {
    return *instance;
}

} // namespace kesto::noise::hard::null
