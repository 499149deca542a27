/*
 * Keeps the process-wide list of live devices and of device listeners, the mouse and keyboard
 * state, and the window back end's creator. A device enters the list through join() and leaves
 * through leave(), and each listener hears of it. Mouse and keyboard input first updates the
 * polled state, then posts an InputEvent to the input Manager; with no Manager the event is
 * dropped and only the state changes. The creator allows one instance at a time, builds the
 * keyboard before the mouse and destroys them in reverse.
 */
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/input/input.h"

#include <algorithm>
#include <cmath>

namespace kesto::input {

namespace {

// Built on first use, so a device made at any point finds its list already constructed.
std::vector<Device*>& device_list() {
    static std::vector<Device*> list;
    return list;
}

std::vector<DeviceListener*>& device_listeners() {
    static std::vector<DeviceListener*> list;
    return list;
}

// Events carry no value; listeners poll the device for positions.
void post(const std::string& device, std::int32_t kind, std::string control, WideString text = {}) {
    if (Manager* manager = Manager::find()) {
        InputEvent event;
        event.device = device;
        event.kind = kind;
        event.control = std::move(control);
        event.text = std::move(text);
        manager->Post(event);
    }
}

} // namespace

Atom type_strange() { return Atom("Strange"); }
Atom type_mouse() { return Atom("Mouse"); }
Atom type_joystick() { return Atom("Joystick"); }
Atom type_keyboard() { return Atom("Keyboard"); }

// The derived destructors have already left, so the joined_ guard makes this call a no-op for
// them.
Device::~Device() { leave(); }

void Device::join() {
    if (joined_)
        return;
    joined_ = true;
    device_list().push_back(this);
    // Iterates over a copy, so a listener may add or remove listeners while being told.
    for (DeviceListener* listener : std::vector<DeviceListener*>(device_listeners()))
        listener->OnDeviceAdded(*this);
}

void Device::leave() {
    if (!joined_)
        return;
    joined_ = false;
    std::erase(device_list(), this);
    for (DeviceListener* listener : std::vector<DeviceListener*>(device_listeners()))
        listener->OnDeviceRemoved(*this);
}

const std::vector<Device*>& devices() { return device_list(); }

// The first match in creation order wins when two devices share a name.
Device* find_device(std::string_view name) {
    for (Device* device : device_list())
        if (device->name() == name)
            return device;
    return nullptr;
}

void add_device_listener(DeviceListener* listener) { device_listeners().push_back(listener); }
void remove_device_listener(DeviceListener* listener) { std::erase(device_listeners(), listener); }

// --- Mouse ---------------------------------------------------------------------

double Mouse::value(std::string_view control) const {
    // A window of no size yet reads as the centre rather than dividing by 0.
    if (control == "Axis_X")
        return width_ > 0 ? double(x_) / width_ * 2 - 1 : 0;
    // With height 600, y 150 gives 150 / 600 * 2 - 1 = -0.5, and y 600 gives +1.
    if (control == "Axis_Y")
        return height_ > 0 ? double(y_) / height_ * 2 - 1 : 0;
    if (control == "Left Button")
        return buttons_[0] ? 1 : 0;
    if (control == "Right Button")
        return buttons_[1] ? 1 : 0;
    return 0;
}

int Mouse::controlKind(std::string_view control) const {
    if (control == "Axis_X" || control == "Axis_Y")
        return control_axis;
    if (control == "Left Button" || control == "Right Button")
        return control_button;
    return control_unknown;
}

void Mouse::set_window_size(int width, int height) {
    width_ = width;
    height_ = height;
}

void Mouse::move(int x, int y) {
    x_ = x;
    y_ = y;
    // previous_x_ starts at 0, so a first move to x 0 posts nothing.
    if (std::fabs(double(x) - previous_x_) > 0.001)
        post(name(), kPressed, "Axis_X");
    if (std::fabs(double(y) - previous_y_) > 0.001)
        post(name(), kPressed, "Axis_Y");
    previous_x_ = x;
    previous_y_ = y;
}

void Mouse::button(int index, bool down) {
    // Other indices change nothing and post nothing.
    if (index < 0 || index > 1)
        return;
    buttons_[index] = down;
    post(name(), down ? kPressed : kReleased, index == 0 ? "Left Button" : "Right Button");
}

// --- Keyboard --------------------------------------------------------------

double Keyboard::value(std::string_view control) const {
    const int code = key_code(control);
    // "A" gives 65, which is then looked up in held_; unknown names and "KeyNone" give -1 and so
    // 0.
    return code >= 0 && code < 256 && held_[code] ? 1 : 0;
}

int Keyboard::controlKind(std::string_view control) const {
    return key_code(control) >= 0 ? control_button : control_unknown;
}

void Keyboard::key(int virtual_key, bool down) {
    // Codes outside 0..255 keep no state but are still posted, named "KeyNone".
    if (virtual_key >= 0 && virtual_key < 256)
        held_[virtual_key] = down;
    post(name(), down ? kPressed : kReleased, key_name(virtual_key));
}

// A character outside the basic plane arrives as two events, one per code unit.
void Keyboard::character(char16_t unit) { post(name(), kCharacter, {}, WideString(1, unit)); }

// --- the window back end -----------------------------------------------------

namespace hard::window {

namespace {
Creator* g_creator = nullptr;
}

Creator::Creator(bool keyboard, bool mouse) {
    // Checked before any device is built, and g_creator is set last, so a throwing constructor
    // leaves no creator registered.
    if (g_creator)
        throw Gluck("kesto::input::hard::window::Creator::Creator",
                    "keyboard or mouse already exist");
    if (keyboard)
        keyboard_ = std::make_unique<Keyboard>();
    if (mouse)
        mouse_ = std::make_unique<Mouse>();
    g_creator = this;
}

Creator::~Creator() {
    // Cleared first, so find() no longer answers a creator whose devices are being destroyed.
    g_creator = nullptr;
    mouse_.reset();
    keyboard_.reset();
}

Creator* Creator::find() { return g_creator; }

} // namespace hard::window

} // namespace kesto::input
