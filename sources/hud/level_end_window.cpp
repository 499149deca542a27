/*
 * Drives the two end-of-level windows, found by name under the screen's root. The constructor
 * checks every node and button, hides both windows and disables the buttons. ShowComplete or
 * ShowGameOver then fills the figures and slides one window up into its place. Update advances the
 * single running slide. Leave replaces it with a slide back down whose finish callback takes the
 * chosen exit through LevelEndActions. shown_ and leaving_ gate the handlers, so only the first
 * show and the first leave take effect.
 */
#include "hud/level_end_window.h"

#include "game/controls/control.h"
#include "game/screen.h"
#include "hud/player_progress.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/text.h"
#include "kesto/text.h"
#include "level/level.h"
#include "meta/level_manager.h"

namespace tarbell {

using kesto::Atom;
using kesto::lib3d::node::Node;

namespace {

const char* const kWhere = "LevelEndWindow";

// Throws instead of returning null, so callers keep the result as a reference.
Node& Required(Node& root, const char* name) {
    Node* node = root.find_node(Atom(name), true);
    if (!node)
        throw kesto::Gluck(kWhere, std::string("Unable to find key ") + name);
    return *node;
}

} // namespace

LevelEndWindow::LevelEndWindow(game::Screen& screen, PlayerProgress& player,
                               LevelEndActions& actions)
    : root_(screen.GetRootNode()), player_(player), actions_(actions) {
    finish_ = &Required(root_, "FinishWindow");
    gameover_ = &Required(root_, "GameoverWindow");
    // Only checks here that the figure nodes are Text; SetText looks each one up again and skips
    // any that is not.
    for (const char* name : {"FinishTurns", "FinishMaxCombo", "FinishEarned", "FinishTotalScore",
                             "GameoverTurns", "GameoverMaxCombo", "GameoverEarned"})
        if (!dynamic_cast<kesto::lib3d::node::Text*>(&Required(root_, name)))
            throw kesto::Gluck(kWhere, std::string("The node \"") + name + "\" is not a Text");
    finish_->set_visible(false);
    gameover_->set_visible(false);
    // Each button starts disabled; Show enables only the buttons of the window that appeared.
    Bind(screen, "FinishButtonBack", &LevelEndWindow::OnBack);
    Bind(screen, "GameoverButtonBack", &LevelEndWindow::OnBack);
    Bind(screen, "FinishButtonContinue", &LevelEndWindow::OnContinue);
    Bind(screen, "GameoverButtonRestart", &LevelEndWindow::OnRestart);
    Bind(screen, "FinishButtonStore", &LevelEndWindow::OnStore);
    Bind(screen, "GameoverButtonStore", &LevelEndWindow::OnStore);
}

LevelEndWindow::~LevelEndWindow() = default;

void LevelEndWindow::Bind(game::Screen& screen, const char* name,
                          void (LevelEndWindow::*handler)()) {
    game::controls::Control* control = screen.FindControl(Atom(name));
    // A control that exists but is not a Button fails the same way as a missing one.
    auto* button = control ? control->As<game::controls::Button>() : nullptr;
    if (!button)
        throw kesto::Gluck(kWhere, std::string("Unable to find key ") + name);
    control->SetEnabled(false);
    // The name prefix decides the window: "FinishButtonStore" counts as the complete window's,
    // "GameoverButtonStore" as the game over window's.
    buttons_.emplace_back(control, std::string_view(name).starts_with("Finish"));
    // The listener calls the handler on this object through the member pointer.
    button->OnClickListeners().Add([this, handler](game::controls::Point) { (this->*handler)(); });
}

void LevelEndWindow::SetText(const char* node, int value) {
    if (auto* text = dynamic_cast<kesto::lib3d::node::Text*>(root_.find_node(Atom(node), true)))
        text->set_text(kesto::to_wide(std::to_string(value)));
}

void LevelEndWindow::ShowComplete(int score) {
    SetText("FinishEarned", score);
    if (level_) {
        // One is added to FinishedClicks, so 11 finished clicks show 12 turns.
        SetText("FinishTurns", level_->Clicks().FinishedClicks() + 1);
        SetText("FinishMaxCombo", level_->Clicks().bestCombo);
        const LevelManager* catalogue = player_.Catalogue();
        // Without a catalogue the total falls back to this level's score.
        SetText("FinishTotalScore", catalogue ? catalogue->ModeTotal(level_->Entry().mode) : score);
    }
    Show(*finish_, score, true);
}

void LevelEndWindow::ShowGameOver(int score) {
    SetText("GameoverEarned", score);
    if (level_) {
        SetText("GameoverTurns", level_->Clicks().FinishedClicks() + 1);
        SetText("GameoverMaxCombo", level_->Clicks().bestCombo);
    }
    Show(*gameover_, score, false);
}

void LevelEndWindow::Show(Node& window, int, bool won) {
    // A second show is ignored, so a level that reports both outcomes keeps the first window.
    if (shown_)
        return;
    was_win_ = won;
    shown_ = &window;
    // home_ keeps the scene position so the slide out ends at the same offset; the window starts
    // 800 units less in y, so y 100 starts at -700.
    home_ = window.get_position();
    window.set_position({home_.x, home_.y - kSlideDistance, home_.z});
    window.set_visible(true);
    auto slide = std::make_unique<game::MoveAnimation>(&window, kSlideSeconds, home_);
    slide->SetCurve(std::make_unique<game::SineOut>());
    // OnStart is called here because Update, not the level's player, advances this animation.
    slide->OnStart();
    running_ = std::move(slide);
    // Comparing finish with won enables exactly the shown window's buttons.
    for (auto& [control, finish] : buttons_)
        control->SetEnabled(finish == won);
}

void LevelEndWindow::Update(float dt) {
    if (!running_)
        return;
    running_->Advance(dt);
    if (!running_->IsFinished())
        return;
    // running_ is emptied before OnFinish, so IsSliding is false while the finish runs.
    std::unique_ptr<game::BaseAnimation> done = std::move(running_);
    done->OnFinish();
}

void LevelEndWindow::Leave(std::function<void()> action) {
    // Leaving before a window is shown, or a second time, does nothing, so a double click takes
    // one exit.
    if (!shown_ || leaving_)
        return;
    leaving_ = true;
    actions_.PlayClick();
    for (auto& [control, finish] : buttons_)
        control->SetEnabled(false);
    auto slide = std::make_unique<game::MoveAnimation>(
        shown_, kSlideSeconds, kesto::Vector3f{home_.x, home_.y - kSlideDistance, home_.z});
    slide->SetCurve(std::make_unique<game::SineIn>());
    slide->OnStart();
    // The action moves into the callback, which runs when Update finishes the slide out.
    slide->SetFinishedCallback([action = std::move(action)](game::BaseAnimation&) { action(); });
    running_ = std::move(slide);
}

bool LevelEndWindow::GameCompleteTest() {
    // Only after a win and only once per player: the flag is set before the exit is taken.
    if (!was_win_ || player_.GameCompleteShown())
        return false;
    const LevelManager* catalogue = player_.Catalogue();
    // An empty catalogue never counts as all completed.
    if (!catalogue || catalogue->Count() == 0 || !catalogue->AllStandardLevelsCompleted())
        return false;
    player_.SetGameCompleteShown();
    actions_.TakeExit("GameComplete");
    return true;
}

void LevelEndWindow::OnBack() {
    // Back goes to the menu unless the game complete exit was taken.
    Leave([this] {
        if (!GameCompleteTest())
            actions_.TakeExit("Menu");
    });
}

void LevelEndWindow::OnContinue() {
    Leave([this] {
        if (GameCompleteTest())
            return;
        LevelManager* catalogue = player_.Catalogue();
        const LevelProfile* next = nullptr;
        // Exists is checked before GetLevelProfile looks the entry up.
        if (catalogue && level_ && catalogue->Exists(level_->Entry().number, level_->Entry().mode))
            next = catalogue->NextLevel(
                catalogue->GetLevelProfile(level_->Entry().number, level_->Entry().mode));
        // A next level of another mode, or none after the last, goes to the menu.
        if (next && next->mode == GameMode::Standard) {
            actions_.SetLevelToPlay(*next);
            actions_.TakeExit("Restart");
        } else {
            actions_.TakeExit("Menu");
        }
    });
}

void LevelEndWindow::OnRestart() {
    Leave([this] { actions_.TakeExit("Restart"); });
}

void LevelEndWindow::OnStore() {
    // Store neither slides the window out nor sets leaving_, so the window stays up with its
    // buttons enabled.
    if (!shown_ || leaving_)
        return;
    actions_.PlayClick();
    actions_.PushExit("Store");
}

} // namespace tarbell
