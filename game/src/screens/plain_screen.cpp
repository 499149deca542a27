/*
 * Screen backend that reads its screen's properties to show a title, wire a back button and react
 * to the Esc key. OnInitialized reads "BackExit" (default "#Pop") and looks the title up through
 * TextService by "TitleId", else takes the literal "Title" property. It writes that title to the
 * "Title" node's Text attribute, hooks the back button's click and registers with the input
 * manager. The button and Esc both end in GoBack, whose left_ flag lets the exit run at most once.
 * The destructor removes the listener only if it was added.
 */
#include "game/plain_screen.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "game/services.h"
#include "game/text_service.h"
#include "kesto/lib3d/node/node.h"

namespace game {

PlainScreenBackend::PlainScreenBackend() = default;

// Removes the listener only when OnInitialized registered it, and only if an input manager still
// exists at that moment.
PlainScreenBackend::~PlainScreenBackend() {
    if (listening_)
        if (kesto::input::Manager* manager = kesto::input::Manager::find())
            manager->RemoveListener(this);
}

ScreenBackendCreator PlainScreenBackend::Creator() {
    return [] { return std::make_unique<PlainScreenBackend>(); };
}

void PlainScreenBackend::OnInitialized() {
    Screen& screen = GetScreen();
    const Properties& properties = screen.GetProperties();
    back_exit_ = properties.Get("BackExit", "#Pop");

    kesto::WideString title;
    bool has_title = false;
    if (properties.Has("TitleId"))
        if (const TextService* texts = GetHost().GetService<TextService>()) {
            title = texts->Lookup(kesto::Atom(properties.Get("TitleId")));
            // A lookup that misses returns kTextNotFound; treating that as no title lets the
            // literal "Title" property below take over.
            has_title = title != kTextNotFound;
        }
    if (!has_title && properties.Has("Title")) {
        title = kesto::to_wide(properties.Get("Title"), "game::PlainScreenBackend::OnInitialized");
        has_title = true;
    }
    if (has_title)
        if (auto* node = GetRootNode().find_node(kesto::Atom("Title"), true))
            node->set_attribute(kesto::Atom("Text"), title);

    // The button's name is itself a property, so a screen can point at a differently named button;
    // a missing control or a non-button is ignored.
    const std::string button = properties.Get("BackButton", "ButtonBack");
    if (controls::Control* control = screen.FindControl(kesto::Atom(button)))
        if (auto* back = control->As<controls::Button>())
            back->OnClickedListeners().Add([this](controls::Control&) {
                // NotifyButtonHandled is sent only for the click that actually leaves; later
                // clicks still reach GoBack, which returns at once.
                if (!left_)
                    GetHost().GetApplicationService().NotifyButtonHandled();
                GoBack();
            });

    if (kesto::input::Manager* manager = kesto::input::Manager::find()) {
        manager->AddListener(this);
        listening_ = true;
    }
}

void PlainScreenBackend::OnEvent(kesto::input::InputEvent& event) {
    // Only a keyboard press of Esc counts, and only while the screen is neither covered nor
    // already left.
    if (covered_ || left_ || event.device != "Keyboard" || event.kind != kesto::input::kPressed ||
        event.control != "Esc")
        return;
    event.handled = true;
    GoBack();
}

void PlainScreenBackend::GoBack() {
    if (left_)
        return;
    // left_ is set before Exit so that a click or key arriving during or after the exit cannot
    // request a second exit.
    left_ = true;
    ScreenManager& manager = GetHost().GetScreenManager();
    manager.Exit(back_exit_);
}

} // namespace game
