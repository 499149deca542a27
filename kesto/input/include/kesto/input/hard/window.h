#pragma once
// The keyboard and mouse fed by the application window.
//
// The application shell forwards its window's key, character, pointer and
// size events here; this back end owns the two devices.

#include "kesto/input/input.h"

namespace kesto::input::hard::window {

class Creator {
public:
    // A second one while one lives is a Gluck ("keyboard or mouse already
    // exist").
    Creator(bool keyboard, bool mouse);
    ~Creator();
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;

    Keyboard* keyboard() { return keyboard_.get(); }
    Mouse* mouse() { return mouse_.get(); }

    static Creator* find();

private:
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Mouse> mouse_;
};

} // namespace kesto::input::hard::window
