#pragma once
// A menu whose buttons lead on by the screen flow: a button whose
// properties hold "Exit" takes that exit, one holding "ExitPush" pushes it
// (the screen stays below and comes back with "#Pop"). The main menu runs on
// it until its own back end arrives.

#include "game/plain_screen.h"
#include "game/screen.h"

namespace tarbell::screens {

// Binds the back end's buttons as above; returns how many were bound.
int BindExitButtons(game::ScreenBackend& backend);

class ExitButtonsScreen : public game::ScreenBackend {
public:
    void OnInitialized() override;
    // Buttons bound to an exit.
    int GetBoundCount() const { return bound_; }

private:
    int bound_ = 0;
};

// The same buttons on a plain screen (title, back button and Esc): the
// level select until its own back end arrives.
class ExitButtonsPlainScreen : public game::PlainScreenBackend {
public:
    void OnInitialized() override;
    int GetBoundCount() const { return bound_; }

private:
    int bound_ = 0;
};

} // namespace tarbell::screens
