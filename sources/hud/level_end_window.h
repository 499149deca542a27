#pragma once
// The two windows that close a level: "FinishWindow" when it was won,
// "GameoverWindow" when it was lost. A window slides in from its place in
// the scene (0.5 s), shows the level's figures in its text nodes
// ("FinishTurns", "FinishMaxCombo", "FinishEarned", "FinishTotalScore";
// "GameoverTurns", "GameoverMaxCombo", "GameoverEarned") and waits for one
// of its buttons:
//   "FinishButtonBack", "GameoverButtonBack"  the menu ("Menu");
//   "FinishButtonContinue"  the next Standard level ("Restart" after making
//                            it the level to play), else "Menu";
//   "GameoverButtonRestart" the same level again ("Restart");
//   "FinishButtonStore", "GameoverButtonStore"  the store, pushed at once.
// All but the store buttons slide the window out (0.5 s) and act when that
// ends. From the complete window, the first time every Standard level is
// completed, the player is marked and "GameComplete" replaces Back and
// Continue.
//
// The screen owns the controller, advances it with Update and acts for it
// through LevelEndActions. Main thread only.

#include "game/animation/base_animation.h"
#include "kesto/math.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {
class Screen;
namespace controls {
class Control;
}
} // namespace game
namespace kesto::lib3d::node {
class Node;
}

namespace tarbell {
class Level;
struct LevelProfile;
} // namespace tarbell

namespace tarbell {

class PlayerProgress;

class LevelEndActions {
public:
    virtual ~LevelEndActions() = default;
    // The button click cue.
    virtual void PlayClick() = 0;
    virtual void TakeExit(std::string_view exit) = 0;
    virtual void PushExit(std::string_view exit) = 0;
    // The catalogue entry the next game screen plays.
    virtual void SetLevelToPlay(const LevelProfile& record) = 0;
};

class LevelEndWindow {
public:
    static constexpr float kSlideSeconds = 0.5f;
    // How far below its place a window starts and ends its slide.
    static constexpr float kSlideDistance = 800.0f;

    // Finds the windows and binds their buttons: Gluck("LevelEndWindow",
    // "Unable to find key " + name) for a missing button or node. The
    // windows start hidden.
    LevelEndWindow(game::Screen& screen, PlayerProgress& player, LevelEndActions& actions);
    ~LevelEndWindow();

    void SetLevel(Level* level) { level_ = level; }
    void ShowComplete(int score);
    void ShowGameOver(int score);
    // Advances the running slide; at its end runs what was waiting for it.
    void Update(float dt);

    bool IsShown() const { return shown_ != nullptr; }
    bool WasWin() const { return was_win_; }
    bool IsSliding() const { return running_ != nullptr; }
    kesto::lib3d::node::Node* Shown() const { return shown_; }

private:
    void Show(kesto::lib3d::node::Node& window, int score, bool won);
    void SetText(const char* node, int value);
    void Bind(game::Screen& screen, const char* name, void (LevelEndWindow::*handler)());
    // Slides the window out, then runs action.
    void Leave(std::function<void()> action);
    // True when it took the "GameComplete" exit.
    bool GameCompleteTest();
    void OnBack();
    void OnContinue();
    void OnRestart();
    void OnStore();

    kesto::lib3d::node::Node& root_;
    PlayerProgress& player_;
    LevelEndActions& actions_;
    Level* level_ = nullptr;
    kesto::lib3d::node::Node* finish_ = nullptr;
    kesto::lib3d::node::Node* gameover_ = nullptr;
    kesto::lib3d::node::Node* shown_ = nullptr;
    kesto::Vector3f home_{0, 0, 0};
    std::unique_ptr<game::BaseAnimation> running_;
    // Each button with whether it belongs to the complete window.
    std::vector<std::pair<game::controls::Control*, bool>> buttons_;
    bool was_win_ = false;
    bool leaving_ = false;
};

} // namespace tarbell
