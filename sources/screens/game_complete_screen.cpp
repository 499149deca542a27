/*
 * Plays the scene's node animations under "AnimRoot" once the screen starts, and leaves by the
 * exit "Exit" on a full-screen click or on Esc, Enter or Space.
 */
#include "game_complete_screen.h"

#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "kesto/animate/animation.h"
#include "kesto/lib3d/node/node.h"

#include <vector>

namespace tarbell::screens {

GameCompleteScreen::GameCompleteScreen() = default;
GameCompleteScreen::~GameCompleteScreen() = default;

void GameCompleteScreen::OnMenuInitialized() {
    // No click sound: the fanfare plays on.
    GetButton("FullscreenButton").OnClickListeners().Add([this](game::controls::Point) {
        Leave();
    });
    anim_root_ = &GetNode("AnimRoot");
    // The node animations the scene gives AnimRoot and the nodes inside it
    // (a pop-in, a bobbing trophy) play from the moment it shows.
    std::vector<kesto::lib3d::node::Node*> pending{anim_root_};
    // A depth-first walk using an explicit stack; a node is kept only if its animation is already
    // bound or binds now.
    while (!pending.empty()) {
        kesto::lib3d::node::Node* node = pending.back();
        pending.pop_back();
        if (kesto::animate::Animation* animation = node->get_animation())
            if (animation->is_bound() || animation->bind(*node, false))
                animated_.push_back(node);
        for (const auto& child : node->children())
            pending.push_back(child.get());
    }
}

void GameCompleteScreen::UpdateMenu(double dt) {
    // While time_ is below zero, the root animation is held at its start; from zero on, the root
    // shows and every kept node advances by dt.
    if (time_ < 0) {
        if (kesto::animate::Animation* animation = anim_root_->get_animation())
            animation->set_time(0);
    } else {
        anim_root_->set_visible(true);
        for (kesto::lib3d::node::Node* node : animated_)
            node->update_animation(dt);
    }
    // Counts up each frame, which ends the hold once it reaches zero.
    time_ += dt;
}

void GameCompleteScreen::Leave() {
    // Prevents a second Exit when a click and a key both arrive.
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
