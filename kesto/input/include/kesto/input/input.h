#pragma once
// Input: devices, events, listeners.
//
// The window's keyboard and mouse messages become InputEvent values with
// readable control names ("Left Button", "Axis_X", "Enter", "F5", "A"). They
// wait in one queue until the frame's update calls Manager::dispatch(),
// which hands each to the listeners in registration order until one marks
// it handled. Code may also poll a device's state by control name.
//
// Threads: post() may be called from any thread (the queue has its own
// lock); everything else runs on the main thread. The lock is never held
// while a listener runs, so a listener may post events; they are delivered
// in the same dispatch.

#include "kesto/atom.h"
#include "kesto/text.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::input {

struct InputEvent {
    std::string device;    // "Mouse" or "Keyboard"
    std::int32_t kind = 0; // 0 released, 1 pressed or moved, 2 character typed
    std::string control;   // button, key or axis name; empty for characters
    WideString text;       // the typed character (kind 2)
    double value = 0;      // always 0 for mouse and keyboard
    bool handled = false;  // set by a listener to stop the event
};

inline constexpr std::int32_t kReleased = 0;
inline constexpr std::int32_t kPressed = 1;
inline constexpr std::int32_t kCharacter = 2;

class Listener {
public:
    virtual ~Listener() = default;
    virtual void OnEvent(InputEvent& event) = 0;
};

class Manager {
public:
    Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Appends a copy of the event (any thread).
    void Post(const InputEvent& event);
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    // Delivers every queued event, including those posted meanwhile.
    void Dispatch();

    std::size_t queued() const;

    // The manager of the running program; Gluck when there is none.
    static Manager& instance();
    static Manager* find();

    // Builds the process-wide manager; a second one while it lives is a
    // Gluck ("queue or listeners already exist"). Destroying it drops the
    // queued events and the listeners.
    class Creator {
    public:
        Creator();
        ~Creator();
        Creator(const Creator&) = delete;
        Creator& operator=(const Creator&) = delete;
        Manager& manager() { return *manager_; }

    private:
        std::unique_ptr<Manager> manager_;
    };

private:
    bool take(InputEvent& event);

    mutable std::mutex lock_;
    std::deque<InputEvent> queue_;
    std::vector<Listener*> listeners_;
};

// --- devices -------------------------------------------------------------------

// Device types.
Atom type_strange();
Atom type_mouse();
Atom type_joystick();
Atom type_keyboard();

enum ControlKind : int { control_unknown = 0, control_button = 1, control_axis = 2 };

class Device {
public:
    Device() = default;
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual std::string name() const = 0;
    virtual Atom type() const = 0;
    // Polled state of a control; 0 for unknown names.
    virtual double value(std::string_view control) const = 0;
    virtual int controlKind(std::string_view control) const = 0;
    virtual int reserved() const { return 0; }

protected:
    // The concrete device joins the global list (telling the device
    // listeners) once it is fully built, and leaves it before it is torn
    // down.
    void join();
    void leave();

private:
    bool joined_ = false;
};

class DeviceListener {
public:
    virtual ~DeviceListener() = default;
    virtual void OnDeviceAdded(Device& device) = 0;
    virtual void OnDeviceRemoved(Device& device) = 0;
};

// The live devices in creation order.
const std::vector<Device*>& devices();
Device* find_device(std::string_view name);
void add_device_listener(DeviceListener* listener);
void remove_device_listener(DeviceListener* listener);

class Mouse : public Device {
public:
    Mouse() { join(); }
    ~Mouse() override { leave(); }
    std::string name() const override { return "Mouse"; }
    Atom type() const override { return type_mouse(); }
    // "Axis_X" / "Axis_Y": -1 at the left / top edge, +1 at the right /
    // bottom edge of the window; buttons 1 while held.
    double value(std::string_view control) const override;
    int controlKind(std::string_view control) const override;

    void set_window_size(int width, int height);
    // Stores the position and posts "Axis_X" / "Axis_Y" for the axes that
    // moved by more than 0.001.
    void move(int x, int y);
    // Button 0 = left, 1 = right.
    void button(int index, bool down);

    int width() const { return width_; }
    int height() const { return height_; }
    int x() const { return x_; }
    int y() const { return y_; }

private:
    int width_ = 0, height_ = 0;
    int x_ = 0, y_ = 0;
    double previous_x_ = 0, previous_y_ = 0;
    bool buttons_[2] = {false, false};
};

class Keyboard : public Device {
public:
    Keyboard() { join(); }
    ~Keyboard() override { leave(); }
    std::string name() const override { return "Keyboard"; }
    Atom type() const override { return type_keyboard(); }
    double value(std::string_view control) const override;
    int controlKind(std::string_view control) const override;

    // A Windows virtual-key number; repeated presses post again.
    void key(int virtual_key, bool down);
    // One UTF-16 code unit typed.
    void character(char16_t unit);

private:
    bool held_[256] = {};
};

// --- key names -----------------------------------------------------------------

// The name of a Windows virtual-key number: the named keys, "Key#" + the
// number for other codes up to 255, "KeyNone" beyond.
std::string key_name(int virtual_key);
// The number named so, or -1 ("KeyNone" and unknown names).
int key_code(std::string_view name);

} // namespace kesto::input
