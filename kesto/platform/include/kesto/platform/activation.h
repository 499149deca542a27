#pragma once
// Active / inactive bookkeeping for the application window.
//
// The window system may report focus changes more than once, and a user
// minimise arrives as its own event besides the focus loss. The application
// wants one deactivation per change from active to inactive and one
// activation per change back, so these answer transitions only.
//
// A modal message box always takes the activation away from the window
// while it is open and gives it back when it closes, whatever the window
// system reports about the box.

namespace kesto::platform {

class ActivationTracker {
public:
    enum class Change { none, activated, deactivated };

    Change focus(bool gained) { return set(gained); }
    Change user_minimize() { return set(false); }
    Change begin_modal() { return set(false); }
    Change end_modal() { return set(true); }

    bool active() const { return active_; }

private:
    Change set(bool active) {
        if (active == active_)
            return Change::none;
        active_ = active;
        return active ? Change::activated : Change::deactivated;
    }
    bool active_ = true;
};

} // namespace kesto::platform
