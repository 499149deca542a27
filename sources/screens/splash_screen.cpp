/*
 * Builds the splash sequence from the logo files, plays it in the shared animation player and
 * exits the screen when it ends. OnInitialized clones the prototype node once per logo and chains
 * fade groups and waits into one sequence. Update advances the player and the click timer, and
 * Skip fast-forwards the sequence. sequence_ points at the sequence the player owns and is cleared
 * by its finished callback, so Skip stops touching it once it is done.
 */
#include "splash_screen.h"

#include "game/animation/animation_player.h"
#include "game/animation/group_animation.h"
#include "game/controls/control.h"
#include "game/root.h"
#include "game/screen_manager.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/resource.h"

namespace tarbell::screens {

namespace {
constexpr const char* kGroup = "SplashAnimation";
} // namespace

SplashScreen::SplashScreen() = default;

SplashScreen::~SplashScreen() {
    // The sequence may still be in the player: it must not call back into
    // a screen that is gone.
    game::AnimationPlayer::Instance().Clear();
}

void SplashScreen::OnInitialized() {
    using kesto::lib3d::node::Node;
    Node& root = GetRootNode();
    Node* prototype = root.find_node(kesto::Atom("logo_prototype"), true);

    logos_ = {"data/splash/logo1", "data/splash/logo2"};
    // The third logo is optional: it is listed only when its picture resource can be created.
    if (kesto::resource::create_resource(kesto::FilesystemString("data/splash/logo3.png")))
        logos_.push_back("data/splash/logo3");

    std::vector<Node*> shown;
    for (const std::string& logo : logos_) {
        // Without a prototype each logo still takes a slot, holding null, so the number of steps
        // stays the same and the null slots get no fade.
        Node* copy = nullptr;
        if (prototype) {
            copy = root.add_child(prototype->clone());
            copy->set_attribute(kesto::Atom("Src"), kesto::FilesystemString(logo));
        }
        shown.push_back(copy);
    }

    auto sequence = std::make_unique<game::SequenceAnimation>();
    const std::size_t n = shown.size();
    // n logos give n+1 steps: step i fades out logo i-1 and fades in logo i together, then waits.
    // With two logos: fade in 1 and hold 1 s; cross-fade 1 to 2 and hold; fade out 2 and wait 0.
    for (std::size_t i = 0; i <= n; ++i) {
        auto group = std::make_unique<game::ParallelAnimation>();
        if (i >= 1 && shown[i - 1])
            group->Add(std::make_unique<game::FadeAnimation>(shown[i - 1], kFadeSeconds, true));
        if (i < n && shown[i])
            group->Add(std::make_unique<game::FadeAnimation>(shown[i], kFadeSeconds, false));
        sequence->Append(std::move(group));
        sequence->Append(std::make_unique<game::WaitAnimation>(i < n ? kHoldSeconds : 0.0f));
    }
    // finished_ keeps Exit from running a second time if the callback fires again.
    sequence->SetFinishedCallback([this](game::BaseAnimation&) {
        sequence_ = nullptr;
        if (!finished_) {
            finished_ = true;
            GetHost().GetScreenManager().Exit("Exit");
        }
    });

    game::controls::Control* control = GetScreen().FindControl(kesto::Atom("ScreenButton"));
    auto* button = control ? control->As<game::controls::Button>() : nullptr;
    if (!button)
        throw kesto::Gluck("SplashScreen::OnInitialized", "Unable to find key Btn");
    button->OnClickListeners().Add([this](game::controls::Point) { Skip(); });

    sequence_ = sequence.get();
    game::AnimationPlayer::Instance().Play(kGroup, std::move(sequence));
}

void SplashScreen::Update(double dt) {
    game::AnimationPlayer::Instance().Advance(float(dt));
    elapsed_ += dt;
}

void SplashScreen::Skip() {
    if (elapsed_ < kIgnoreClicksSeconds || !sequence_)
        return;
    if (sequence_->IsFinished())
        return;
    // The first advance ends the current step. The loop then keeps advancing while the front step
    // is a node animation, so skipping a hold also completes the fade after it.
    sequence_->Advance(sequence_->Front()->Duration());
    while (!sequence_->IsFinished() && sequence_->Front()->IsNodeAnimation())
        sequence_->Advance(sequence_->Front()->Duration());
}

} // namespace tarbell::screens
