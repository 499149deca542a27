#include "game_complete_screen.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "kesto/animate/animation.h"
#include "kesto/lib3d/node/node.h"

namespace tarbell::screens {

GameCompleteScreen::GameCompleteScreen() = default;
GameCompleteScreen::~GameCompleteScreen() = default;

void GameCompleteScreen::OnMenuInitialized() {
    // No click sound: the fanfare plays on.
    GetButton("FullscreenButton").OnClickListeners().Add([this](game::controls::Point) {
        Leave();
    });
    anim_root_ = &GetNode("AnimRoot");
}

void GameCompleteScreen::UpdateMenu(double dt) {
    if (time_ < 0) {
        if (kesto::animate::Animation* animation = anim_root_->get_animation())
            animation->set_time(0);
    } else {
        anim_root_->set_visible(true);
    }
    time_ += dt;
}

void GameCompleteScreen::Leave() {
    if (left_)
        return;
    left_ = true;
    GetHost().GetScreenManager().Exit("Exit");
}

void GameCompleteScreen::OnKey(kesto::input::InputEvent& event) {
    if (event.device == "Keyboard" && event.kind == kesto::input::kPressed &&
        (event.control == "Esc" || event.control == "Enter" || event.control == "Space")) {
        event.handled = true;
        Leave();
    }
}

} // namespace tarbell::screens
