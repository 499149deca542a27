#include "credits_screen.h"

#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "game/animation/group_animation.h"
#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"

#include <algorithm>

namespace tarbell::screens {

using kesto::lib3d::node::Node;

CreditsScreen::CreditsScreen() = default;

CreditsScreen::~CreditsScreen() {
    game::AnimationPlayer::Instance().Stop(kRollGroup);
}

void CreditsScreen::OnMenuInitialized() {
    GetButton("ButtonBack").OnClickListeners().Add([this](game::controls::Point) {
        Click();
        Back();
    });
    game::controls::Control* scroll = GetScreen().FindControl(kesto::Atom("scroll"));
    scroll_ = scroll ? scroll->As<game::controls::Scroll>() : nullptr;
    if (!scroll_)
        throw kesto::Gluck("CreditsScreen::OnInitialized", "Unable to find key scroll");

    // The scroll stops at the end of the text: that is where the roll starts
    // (scroll offsets grow downwards through the text).
    scroll_->SetOffset({0, 100000});
    start_ = scroll_->GetOffset().y;
    roll_ = start_;
    Node* credits = GetRootNode().find_node(kesto::Atom("Credits"), false);
    if (!credits)
        throw kesto::Gluck("CreditsScreen::OnInitialized", "Unable to find node Credits");
    // Each line of the text goes out of sight as a whole once it leaves the
    // window, so nothing runs over the title or the Back button.
    const kesto::Vector3f origin = credits->get_position();
    bool lines = false;
    for (const std::unique_ptr<Node>& line : credits->children()) {
        const kesto::Vector3f at = line->get_position();
        scroll_->AddItem(*line, kesto::Rectf{origin.x + at.x - 10, origin.y + at.y - kLineHalf, 20,
                                             2 * kLineHalf});
        lines = true;
    }
    if (!lines)
        scroll_->AddItem(*credits);
    ApplyRoll();

    if (start_ <= 0)
        return;
    // A slow start, a steady middle and a gentle stop; a short text eases
    // over a third of its length at each end.
    const float ease = std::min(kEase, start_ / 3);
    const float steady = (start_ - 2 * ease) / kSpeed;
    const auto step = [this](float to, float seconds, std::unique_ptr<game::EasingCurve> curve) {
        auto value = std::make_unique<game::ValueAnimation>(&roll_, seconds, to,
                                                            [this](float*) { ApplyRoll(); });
        value->SetCurve(std::move(curve));
        return value;
    };
    auto roll = std::make_unique<game::SequenceAnimation>(
        std::make_unique<game::WaitAnimation>(1.0f),
        step(start_ - ease, 2 * ease / kSpeed, std::make_unique<game::SineIn>()),
        step(ease, steady, std::make_unique<game::Linear>()),
        step(0, 2 * ease / kSpeed, std::make_unique<game::SineOut>()));
    roll->SetFinishedCallback([this](game::BaseAnimation&) { rolling_ = false; });
    rolling_ = true;
    game::AnimationPlayer::Instance().Play(kRollGroup, std::move(roll));
}

void CreditsScreen::ApplyRoll() {
    if (scroll_)
        scroll_->SetOffset({0, roll_});
}

void CreditsScreen::UpdateMenu(double dt) {
    game::AnimationPlayer::Instance().Advance(float(dt));
}

void CreditsScreen::Back() {
    if (left_)
        return;
    left_ = true;
    GetHost().GetScreenManager().Exit("Menu");
}

void CreditsScreen::OnKey(kesto::input::InputEvent& event) {
    if (event.kind != kesto::input::kPressed)
        return;
    if (event.device == "Mouse" && event.control == "Left Button") {
        // The reader takes over: the text stays where it is and can be dragged.
        game::AnimationPlayer::Instance().Stop(kRollGroup);
        rolling_ = false;
    } else if (event.device == "Keyboard" && event.control == "Esc") {
        event.handled = true;
        Back();
    }
}

} // namespace tarbell::screens
