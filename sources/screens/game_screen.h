#pragma once
// The game screen: plays one level, with its HUD, the pause panel, the
// yes/no question before leaving, the mana button and the windows that
// close the level.
//
// The level to play is the catalogue entry given to SetLevelToPlay (the
// level select and the "Continue" button of the complete window set it);
// without one, the screen's property "Level" ("data/levels/level01.xml"
// when it has none). The level is built under the node "Field", placed so
// that field units are the design screen's pixels seen through the screen
// camera; a left-button release on the field clicks it.
//
// The screen document must provide the buttons "PauseButton", "ReturnBTN",
// "ManaButton", "ManaBTN", "ExitButton", "RestartButton", "MainMenuBTN",
// "dialogYes", "dialogNo" and the end windows' six buttons, the nodes
// "Pause" (the shade, faded alone), "Options" (the panel sliding in from
// the left), "YesNoDialog" with the Text "DialogText", and every node of
// the HUD (hud/game_hud.h). A document without one is refused when the
// screen starts, naming the file and the node.
//
// Pausing (the pause button, Esc, or the window losing the focus) stops the
// level and slides the panel in; Esc or "ReturnBTN" slides it out and the
// level runs again. "ExitButton", "RestartButton" and "MainMenuBTN" ask
// first ("level_quit", "level_restart") and take "Menu", "Restart" or
// "MainMenu" on Yes. The mana button buys mana from the player's wallet
// (ManaButtonAmount), or opens the store over the game when the wallet is
// empty. When the level has ended and its sequence has played, the player
// is saved and the complete or game-over window opens.
//
// One game screen exists at a time; Current() finds it.

#include "game/screen.h"
#include "gameplay/field_metrics.h"
#include "hud/level_end_window.h"
#include "kesto/input/input.h"
#include "kesto/math.h"
#include "meta/level_profile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace game {
class AnimationPlayer;
class BaseAnimation;
} // namespace game
namespace tarbell {
class GameplayRandom;
class Level;
class LevelSounds;
class AchievementCollection;
class AchievementsAdapter;
} // namespace tarbell

namespace tarbell {
class GameHud;
class ParticleEffects;
class PlayerProgress;
class LevelTutorialSlot;
class PreloadedPictures;
} // namespace tarbell

namespace tarbell::screens {

class GameScreen : public game::ScreenBackend, public kesto::input::Listener {
public:
    static constexpr const char* kDefaultLevel = "data/levels/level01.xml";
    static constexpr float kPauseFadeSeconds = 0.05f;
    static constexpr float kOptionsFadeSeconds = 0.01f;
    static constexpr float kOptionsSlideSeconds = 0.25f;
    static constexpr float kOptionsHiddenX = -600.0f; // times the field's scale
    // The mana button does nothing within this much of full mana.
    static constexpr float kManaButtonMargin = 5.0f;

    GameScreen();
    ~GameScreen() override;

    // The running game screen, or null.
    static GameScreen* Current();
    // True while the pause panel has finished sliding in.
    static bool IsPausePanelShown();
    // The catalogue entry the next game screen plays; "Restart" keeps it,
    // every other exit of the game screen forgets it.
    static void SetLevelToPlay(const LevelProfile& record);
    static void ClearLevelToPlay();
    static const std::optional<LevelProfile>& LevelToPlay();

    void OnInitialized() override;
    void Update(double dt) override;
    void OnUncovered() override;
    void OnCovered() override { covered_ = true; }
    void OnEvent(kesto::input::InputEvent& event) override;

    // Finds the button and adds the handler to its clicks; Gluck
    // ("GameScreen::BindButton", "Unable to find key " + name) when the
    // screen has no button of that name.
    void BindButton(std::string_view name, std::function<void()> handler);

    // Pauses or resumes with the button click; quiet leaves the click out
    // (the window losing the focus pauses without a sound).
    void SetPaused(bool paused, bool quiet = false);
    bool IsPaused() const { return paused_; }
    // The question is up.
    bool IsConfirming() const { return confirming_; }
    const std::string& PendingExit() const { return pending_exit_; }
    // The mana button, as a click on it does.
    void OnManaButton();
    // Clicks the field where the pointer at these axes (-1 to 1, y down)
    // points on the design screen.
    void ClickAt(kesto::Vector2f axes);
    // The level reported its end: save, and open the end window.
    void OnLevelFinished(int score, bool won);

    // Null before initialisation.
    Level* GetLevel() const { return level_.get(); }
    GameHud* GetHud() const { return hud_; }
    LevelEndWindow* GetEndWindow() const { return end_window_.get(); }
    const std::string& GetLevelFile() const { return level_file_; }
    bool IsFinished() const { return finished_; }
    // The design screen size: the field's picture size.
    kesto::Vector2f GetDesignSize() const { return design_; }
    // The player the screen plays for (PlayerProgress::Current() unless set
    // before initialisation).
    PlayerProgress& Player() const;
    // The node over the field and the HUD where hints and notices go.
    kesto::lib3d::node::Node& InterfaceLayer();
    // Pixels between the screen's left edge and the 1024-wide layout.
    float LayoutMargin() const;
    void SetPlayer(PlayerProgress* player) { player_ = player; }

private:
    class Host;
    class EndActions;

    void CheckDocument();
    void BuildLevel();
    void Confirm(const char* textKey, const char* exit);
    void OnYes();
    void OnNo();
    void OnStore();
    void EnableButton(const char* name, bool enabled);
    void EnablePanelButtons(bool enabled);
    void EnableDialogButtons(bool enabled);
    void PlayClick();
    void TakeExit(std::string_view exit);

    std::string level_file_;
    kesto::Vector2f design_{1024, 768};
    FieldMetrics metrics_;
    // The field's offset as the sizes file gives it: within the 1024-wide
    // layout. A wider screen adds half of its extra width (BuildLevel).
    float layout_offset_x_ = 0.0f;
    kesto::lib3d::node::Node* field_ = nullptr; // under the screen's root
    kesto::lib3d::node::Node* pause_ = nullptr;
    kesto::lib3d::node::Node* options_ = nullptr;
    kesto::lib3d::node::Node* dialog_ = nullptr;
    PlayerProgress* player_ = nullptr;
    std::unique_ptr<Host> host_;
    std::unique_ptr<EndActions> end_actions_;
    std::unique_ptr<LevelSounds> sounds_;
    std::unique_ptr<GameplayRandom> random_;
    std::unique_ptr<game::AnimationPlayer> animations_;
    std::unique_ptr<ParticleEffects> effects_;
    std::unique_ptr<LevelEndWindow> end_window_;
    std::unique_ptr<Level> level_;
    // The level's tutorial (owned by the level), the player's achievements
    // and what feeds them, the pictures a game screen keeps loaded.
    LevelTutorialSlot* tutorial_ = nullptr;
    AchievementCollection* achievements_ = nullptr;
    std::unique_ptr<AchievementsAdapter> achievements_adapter_;
    std::unique_ptr<PreloadedPictures> preloaded_;
    int mana_word_ = 0;
    GameHud* hud_ = nullptr;                 // the level's
    std::unique_ptr<game::BaseAnimation> running_; // the pause panel's slide
    std::string pending_exit_;
    bool paused_ = false;
    bool confirming_ = false;
    bool finished_ = false;
    bool covered_ = false;
    bool left_ = false;
    bool listening_ = false;
    bool sound_ = false;        // the program has a sound back end
    bool sound_paused_ = false; // this screen raised the pause count
    // The level steps with the frames (stopped while paused or covered).
    bool level_running_ = false;
};

} // namespace tarbell::screens
