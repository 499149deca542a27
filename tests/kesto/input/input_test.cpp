/*
 * Tests the input layer built from a Manager, which queues events and hands them to listeners, and
 * window devices (a keyboard and a mouse) that post into it. The fixture creates the Manager's
 * creator before the device creator. Because members are initialised in declaration order, the
 * references manager, keyboard and mouse are taken only after their creators exist. Events wait in
 * the queue until Dispatch, but a device's value() reflects its state at once. Recorder logs each
 * event as "name:device/kind/control", followed by the first character's code when the event
 * carries text.
 */
#include "kesto/gluck.h"
#include "kesto/input/hard/window.h"
#include "kesto/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace kesto::input;

namespace {

// Listener that records every event it hears in a shared log and then runs an optional action. The
// action lets a test mark an event handled, remove a listener or post a new event in the middle of
// dispatch.
struct Recorder : Listener {
    std::string name;
    std::vector<std::string>* log;
    std::function<void(InputEvent&)> action;
    Recorder(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(&l) {}
    void OnEvent(InputEvent& event) override {
        log->push_back(name + ":" + event.device + "/" + std::to_string(event.kind) + "/" + event.control +
                       (event.text.empty() ? "" : "/" + std::to_string(int(event.text[0]))));
        if (action)
            action(event);
    }
};

// Creates both singletons, so a test body cannot create another of either.
class InputTest : public testing::Test {
protected:
    Manager::Creator manager_creator;
    hard::window::Creator devices{true, true};
    Manager& manager = manager_creator.manager();
    Keyboard& keyboard = *devices.keyboard();
    Mouse& mouse = *devices.mouse();
    std::vector<std::string> log;
};

} // namespace

// Named codes map to their names. Unnamed codes 0..255 fall back to "Key#n", and anything outside
// that range is "KeyNone". key_code accepts only the exact spelling key_name produces. It rejects
// a leading zero, a different case, and "Key#n" for a code that has a name. The loop checks that
// the round trip is one-to-one over all 256 codes.
TEST(KeyNames, TableAndFallbacks) {
    EXPECT_EQ(key_name(107), "Plus");
    EXPECT_EQ(key_name(109), "Minus");
    EXPECT_EQ(key_name(186), "Key#186");
    EXPECT_EQ(key_name(0), "Key#0");
    EXPECT_EQ(key_name(255), "Key#255");
    EXPECT_EQ(key_name(256), "KeyNone");
    EXPECT_EQ(key_name(-1), "KeyNone");
    EXPECT_EQ(key_name(123), "F12");
    EXPECT_EQ(key_name(8), "BackSpace");
    EXPECT_EQ(key_code("Enter"), 13);
    EXPECT_EQ(key_code("Key#186"), 186);
    EXPECT_EQ(key_code("Key#13"), -1); // 13 has a name of its own
    EXPECT_EQ(key_code("Key#0186"), -1);
    EXPECT_EQ(key_code("KeyNone"), -1);
    EXPECT_EQ(key_code("enter"), -1);
    for (int vk = 0; vk < 256; ++vk)
        EXPECT_EQ(key_code(key_name(vk)), vk) << vk;
}

// With the fixture's creators alive, a second creator of either kind throws a Gluck naming its
// constructor. find_device then still returns the fixture's devices.
TEST_F(InputTest, CreatorsAreSingletons) {
    try {
        Manager::Creator second;
        FAIL();
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::input::Manager::Creator::Creator");
        EXPECT_EQ(e.description(), "queue or listeners already exist");
    }
    try {
        hard::window::Creator second(true, true);
        FAIL();
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::input::hard::window::Creator::Creator");
        EXPECT_EQ(e.description(), "keyboard or mouse already exist");
    }
    EXPECT_EQ(find_device("Mouse"), &mouse);
    EXPECT_EQ(find_device("Keyboard")->type(), type_keyboard());
}

// A repeated press with the key held produces another kind-1 event, with no release in between.
// The character arrives as a separate kind-2 event carrying its text, code 97. value() drops back
// to 0 on release, and an unknown control reads as 0.
TEST_F(InputTest, HeldKeyRepeatsPressesThenOneRelease) {
    Recorder r("r", log);
    manager.AddListener(&r);
    keyboard.key(65, true);
    EXPECT_EQ(keyboard.value("A"), 1);
    keyboard.key(65, true);
    keyboard.key(65, false);
    keyboard.character(u'a');
    manager.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"r:Keyboard/1/A", "r:Keyboard/1/A", "r:Keyboard/0/A",
                                             "r:Keyboard/2//97"}));
    EXPECT_EQ(keyboard.value("A"), 0);
    EXPECT_EQ(keyboard.value("Nonsense"), 0);
    EXPECT_EQ(keyboard.controlKind("F5"), control_button);
    EXPECT_EQ(keyboard.controlKind("Key#186"), control_button);
    EXPECT_EQ(keyboard.controlKind("Nonsense"), control_unknown);
    manager.RemoveListener(&r);
}

// Marking Left Button handled keeps it from third. Removing third inside second's action also
// keeps the Right Button events from it, so third logs nothing at all.
TEST_F(InputTest, HandledStopsLaterListenersAndRemovalTakesEffectAtOnce) {
    Recorder first("first", log), second("second", log), third("third", log);
    second.action = [&](InputEvent& e) {
        if (e.control == "Left Button")
            e.handled = true;
        if (e.control == "Right Button")
            manager.RemoveListener(&third);
    };
    manager.AddListener(&first);
    manager.AddListener(&second);
    manager.AddListener(&third);
    mouse.button(0, true);
    mouse.button(1, true);
    mouse.button(1, false);
    manager.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"first:Mouse/1/Left Button", "second:Mouse/1/Left Button",
                                             "first:Mouse/1/Right Button", "second:Mouse/1/Right Button",
                                             "first:Mouse/0/Right Button", "second:Mouse/0/Right Button"}));
    manager.RemoveListener(&first);
    manager.RemoveListener(&second);
}

// The key B is posted while A is being delivered and still arrives in the same Dispatch, which
// leaves the queue empty.
TEST_F(InputTest, EventsPostedDuringDispatchArriveInTheSameDispatch) {
    Recorder r("r", log);
    r.action = [&](InputEvent& e) {
        if (e.control == "A")
            keyboard.key(66, true);
    };
    manager.AddListener(&r);
    keyboard.key(65, true);
    manager.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"r:Keyboard/1/A", "r:Keyboard/1/B"}));
    EXPECT_EQ(manager.queued(), 0u);
    manager.RemoveListener(&r);
}

// Four threads post 1000 events each before any listener exists. The queue keeps all 4000 until
// the counter listens and Dispatch runs.
TEST_F(InputTest, PostingFromManyThreadsLosesNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                manager.Post(InputEvent{.device = "Keyboard", .kind = 1, .control = "A"});
        });
    for (auto& t : threads)
        t.join();
    int seen = 0;
    struct Counter : Listener {
        int* n;
        void OnEvent(InputEvent&) override { ++*n; }
    } counter;
    counter.n = &seen;
    manager.AddListener(&counter);
    manager.Dispatch();
    EXPECT_EQ(seen, 4000);
    manager.RemoveListener(&counter);
}

// In a 960×640 window, Axis_X = x / 480 - 1 and Axis_Y = y / 320 - 1. For example, (480, 160)
// gives (0, -0.5). Moving to (960, 160) changes only x, so only one Axis_X event follows.
TEST_F(InputTest, MouseAxesAndMotionEvents) {
    Recorder r("r", log);
    manager.AddListener(&r);
    mouse.set_window_size(960, 640);
    mouse.move(480, 160);
    EXPECT_DOUBLE_EQ(mouse.value("Axis_X"), 0);
    EXPECT_DOUBLE_EQ(mouse.value("Axis_Y"), -0.5);
    mouse.move(960, 160); // only across
    manager.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"r:Mouse/1/Axis_X", "r:Mouse/1/Axis_Y", "r:Mouse/1/Axis_X"}));
    EXPECT_DOUBLE_EQ(mouse.value("Axis_X"), 1);
    mouse.move(0, 0);
    EXPECT_DOUBLE_EQ(mouse.value("Axis_X"), -1);
    EXPECT_DOUBLE_EQ(mouse.value("Axis_Y"), -1);
    EXPECT_EQ(mouse.controlKind("Axis_Y"), control_axis);
    EXPECT_EQ(mouse.controlKind("Left Button"), control_button);
    EXPECT_EQ(mouse.controlKind("Wheel"), control_unknown);
    EXPECT_EQ(mouse.value("Wheel"), 0);
    // A zero window size makes the axis read 0 instead of dividing by zero.
    mouse.set_window_size(0, 0); // before the first size message
    EXPECT_EQ(mouse.value("Axis_X"), 0);
    manager.RemoveListener(&r);
}

// Plain TEST, so no fixture singletons exist. Creating the devices announces Keyboard then Mouse,
// and destroying them removes them in the reverse order. With no Manager, the key event goes
// nowhere.
TEST(InputDevices, ListenersHearAdditionsAndRemovals) {
    struct Watch : DeviceListener {
        std::vector<std::string> seen;
        void OnDeviceAdded(Device& d) override { seen.push_back("+" + d.name()); }
        void OnDeviceRemoved(Device& d) override { seen.push_back("-" + d.name()); }
    } watch;
    add_device_listener(&watch);
    {
        hard::window::Creator devices(true, true);
        EXPECT_EQ(devices.keyboard()->value("A"), 0); // no manager: events go nowhere
        devices.keyboard()->key(65, true);
    }
    remove_device_listener(&watch);
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"+Keyboard", "+Mouse", "-Mouse", "-Keyboard"}));
    EXPECT_TRUE(devices().empty());
}
