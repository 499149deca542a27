#include "exit_buttons_screen.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/services.h"

#include <string>

namespace tarbell::screens {

void ExitButtonsScreen::OnInitialized() {
    for (const auto& control : GetScreen().GetControls()) {
        auto* button = control->As<game::controls::Button>();
        if (!button)
            continue;
        const game::Properties& properties = button->GetProperties();
        const std::string exit = properties.Get("Exit");
        const std::string push = properties.Get("ExitPush");
        if (exit.empty() && push.empty())
            continue;
        ++bound_;
        button->OnClickListeners().Add([this, exit, push](game::controls::Point) {
            GetHost().GetApplicationService().NotifyButtonHandled();
            game::ScreenManager& manager = GetHost().GetScreenManager();
            if (!push.empty())
                manager.ExitPush(push);
            else
                manager.Exit(exit);
        });
    }
}

} // namespace tarbell::screens
