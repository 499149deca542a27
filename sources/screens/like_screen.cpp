/*
 * Binds the rate and share buttons to a click and a thank-you note, hides the note at start, and
 * pops the screen at most once on the back button or Esc.
 */
#include "like_screen.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "kesto/lib3d/node/node.h"

namespace tarbell::screens {

LikeScreen::LikeScreen() = default;
LikeScreen::~LikeScreen() = default;

void LikeScreen::OnMenuInitialized() {
    // Only "ButtonTwitter" must exist; the other two are bound only when the screen has their
    // controls.
    for (const char* name : {"ButtonRate", "ButtonTwitter", "ButtonFacebook"}) {
        const bool optional = std::string_view(name) != "ButtonTwitter";
        if (optional && !GetScreen().FindControl(kesto::Atom(name)))
            continue;
        GetButton(name).OnClickListeners().Add([this](game::controls::Point) {
            Click();
            Thanks();
        });
    }
    GetButton("ButtonBack").OnClickListeners().Add([this](game::controls::Point) {
        Click();
        Back();
    });
    // The note starts hidden so it appears only after a share or rate click.
    if (kesto::lib3d::node::Node* thanks = FindNode("Thanks"))
        thanks->set_visible(false);
}

// Nothing leaves the computer: the player only hears the click and reads a
// thank-you.
void LikeScreen::Thanks() {
    if (kesto::lib3d::node::Node* thanks = FindNode("Thanks"))
        thanks->set_visible(true);
}

void LikeScreen::Back() {
    // After the first pop request, left_ makes further back clicks and Esc do nothing.
    if (left_)
        return;
    left_ = true;
    GetHost().GetScreenManager().ExitPush("#Pop");
}

void LikeScreen::OnKey(kesto::input::InputEvent& event) {
    if (event.device == "Keyboard" && event.kind == kesto::input::kPressed &&
        event.control == "Esc") {
        event.handled = true;
        Back();
    }
}

} // namespace tarbell::screens
