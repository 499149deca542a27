/*
 * Links every button whose properties name "Exit" or "ExitPush" to the screen manager, and returns
 * how many were linked. Both screen classes call it when they initialize and keep the count.
 */
#include "exit_buttons_screen.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/services.h"

#include <string>

namespace tarbell::screens {

int BindExitButtons(game::ScreenBackend& backend) {
    int bound = 0;
    for (const auto& control : backend.GetScreen().GetControls()) {
        auto* button = control->As<game::controls::Button>();
        if (!button)
            continue;
        const game::Properties& properties = button->GetProperties();
        const std::string exit = properties.Get("Exit");
        const std::string push = properties.Get("ExitPush");
        if (exit.empty() && push.empty())
            continue;
        ++bound;
        // The backend is captured by reference, so it must outlive its buttons; the exit names are
        // captured by copy. When both properties are set, ExitPush wins.
        button->OnClickListeners().Add([&backend, exit, push](game::controls::Point) {
            // The application service is told the button was handled before the screen changes.
            backend.GetHost().GetApplicationService().NotifyButtonHandled();
            game::ScreenManager& manager = backend.GetHost().GetScreenManager();
            if (!push.empty())
                manager.ExitPush(push);
            else
                manager.Exit(exit);
        });
    }
    return bound;
}

void ExitButtonsScreen::OnInitialized() { bound_ = BindExitButtons(*this); }

void ExitButtonsPlainScreen::OnInitialized() {
    // The plain screen sets itself up first, and its buttons are bound after.
    PlainScreenBackend::OnInitialized();
    bound_ = BindExitButtons(*this);
}

} // namespace tarbell::screens
