/*
 * Keeps the bookkeeping shared by every device. Each resource registers with its hardware when
 * built and unregisters when destroyed, so the hardware can walk them all to lose and restore them
 * around a device loss or reset. start_frame decides each frame whether drawing may go ahead, and
 * it drives that cycle from the device status and the client size. A transform stack with a
 * permanent identity at the bottom holds the current matrix. One global Manager, created and torn
 * down by a ManagerCreator, owns the hardwares and treats the first one added as current.
 */
#include "kesto/lib3d/hard/hardware.h"

#include "kesto/logs/log.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace kesto::lib3d::hard {

// ---- resources -------------------------------------------------------------

HardwareResource::HardwareResource(Hardware& hardware) : hardware_(&hardware) {
    hardware.add_resource(this);
}

// hardware_ is null when the hardware was destroyed first.
HardwareResource::~HardwareResource() {
    if (hardware_)
        hardware_->remove_resource(this);
}

// The count starts at 0 and is incremented before it is returned, so the first id is 1. Being
// atomic, it gives concurrent callers distinct ids.
std::uint32_t VertexBuffer::next_id() {
    static std::atomic<std::uint32_t> counter{0};
    return ++counter;
}


// ---- hardware --------------------------------------------------------------

Hardware::Hardware() { transforms_.push_back(Matrix4::identity()); }

Hardware::~Hardware() {
    // Resources may outlive their hardware in a careless shutdown order; they
    // must not reach back into a destroyed object.
    for (HardwareResource* resource : resources_)
        resource->hardware_ = nullptr;
}

void Hardware::add_resource(HardwareResource* resource) { resources_.push_back(resource); }

void Hardware::remove_resource(HardwareResource* resource) {
    auto it = std::find(resources_.begin(), resources_.end(), resource);
    if (it != resources_.end())
        resources_.erase(it);
}

// Every path that does not draw returns false, and the caller should skip the frame. If a reset
// fails, resources stay lost and reset_size_ is unchanged, so a later frame tries again.
bool Hardware::start_frame() {
    if (is_minimized()) {
        logs::log_if_exists("Hardware::start_frame() : Cannot render in minimized mode\n");
        return false;
    }
    switch (device_status()) {
    case DeviceStatus::lost:
        lose_resources();
        return false;
    case DeviceStatus::can_reset: {
        lose_resources();
        Vector2i size = client_size();
        if (reset_device(size)) {
            reset_size_ = size;
            restore_resources();
        }
        return false;
    }
    case DeviceStatus::ok:
        break;
    }
    Vector2i size = client_size();
    // A change of client size since the last successful reset forces a full lose, reset and
    // restore, just as a device that can reset does.
    if (is_mode_set() && size != reset_size_) {
        lose_resources();
        if (reset_device(size)) {
            reset_size_ = size;
            restore_resources();
        }
        return false;
    }
    if (!is_mode_set())
        throw Gluck(start_frame_place(), "DirectGraphics 9 reported the device is no more operational");
    prepare_frame();
    return true;
}

void Hardware::lose_resources() {
    logs::log_if_exists("Hardware::lose_resources()\n");
    unbind_all();
    // A resource's lose() must not create or destroy resources; copy anyway
    // so a mistake there cannot invalidate the walk.
    std::vector<HardwareResource*> all = resources_;
    for (HardwareResource* resource : all)
        resource->lose();
}

void Hardware::restore_resources() {
    logs::log_if_exists("Hardware::restore_resources()\n");
    std::vector<HardwareResource*> all = resources_;
    for (HardwareResource* resource : all)
        resource->restore();
}

void Hardware::push_transform(const Matrix4& matrix) { transforms_.push_back(matrix); }

void Hardware::multiply_transform(const Matrix4& matrix) {
    // The matrix is multiplied on the right: the top becomes top × matrix.
    transforms_.back() = transforms_.back() * matrix;
}

const Matrix4& Hardware::get_transform() const { return transforms_.back(); }

void Hardware::pop_transform() {
    // The bottom identity stays, so an unbalanced pop cannot empty the stack.
    if (transforms_.size() > 1)
        transforms_.pop_back();
}

// ---- manager ---------------------------------------------------------------

namespace {
Manager* g_manager = nullptr;
}

Hardware& Manager::add(std::unique_ptr<Hardware> hardware) {
    hardwares_.push_back(std::move(hardware));
    // Only the first hardware added becomes current; later ones leave it alone.
    if (!current_)
        current_ = hardwares_.back().get();
    return *hardwares_.back();
}

Manager& Manager::instance() {
    if (!g_manager)
        throw Gluck("kesto::lib3d::hard::Manager::instance", "hardwares don't exist");
    return *g_manager;
}

bool Manager::exists() { return g_manager != nullptr; }

// Only one manager may exist at a time; building a second creator throws.
ManagerCreator::ManagerCreator() {
    if (g_manager)
        throw Gluck("kesto::HardwareManager<kesto::lib3d::hard::Hardware>::Creator",
                    "hardwares already exist");
    manager_ = std::make_unique<Manager>();
    g_manager = manager_.get();
}

ManagerCreator::~ManagerCreator() {
    // The global is cleared only if it still points at this creator's manager.
    if (g_manager == manager_.get())
        g_manager = nullptr;
}

} // namespace kesto::lib3d::hard
