#pragma once
// The game screen: plays one level.
//
// On initialisation it reads the level named by the screen's property
// "Level" ("data/levels/level01.xml" when it has none), builds it and
// attaches it under the node "Field", placed so that field units are the
// design screen's pixels seen through the screen camera. Every update steps
// the level; a left-button release on the field clicks it. The level's
// sounds go to the sound-cue service, a removed group bursts into
// "group_burst" particles. Once the level has reported its end, the screen
// waits kLeaveSeconds and takes the exit "Menu"; Esc takes it at once (the
// property "BackExit", as on any plain screen).
//
// The HUD, the tutorial, the end windows and the decorations are not drawn
// yet: their interfaces get quiet stand-ins and the plain background.

#include "game/plain_screen.h"

#include "gameplay/field_metrics.h"
#include "kesto/math.h"

#include <memory>
#include <string>

class AnimationPlayer;
class GameplayRandom;
class Level;
class LevelSounds;

namespace tarbell {
class ParticleEffects;
}

namespace tarbell::screens {

class GameScreen : public game::PlainScreenBackend {
public:
    static constexpr const char* kDefaultLevel = "data/levels/level01.xml";
    static constexpr double kLeaveSeconds = 2.0;

    GameScreen();
    ~GameScreen() override;

    void OnInitialized() override;
    void Update(double dt) override;
    void OnEvent(kesto::input::InputEvent& event) override;

    // Clicks the field where the pointer at these axes (-1 to 1, y down)
    // points on the design screen.
    void ClickAt(kesto::Vector2f axes);

    // Null before initialisation.
    Level* GetLevel() const { return level_.get(); }
    const std::string& GetLevelFile() const { return level_file_; }
    // Groups that burst so far.
    int GetBursts() const { return bursts_; }
    // The design screen size: the field's picture size.
    kesto::Vector2f GetDesignSize() const { return design_; }

private:
    class Host;
    class Hud;

    std::string level_file_;
    kesto::Vector2f design_{1024, 768};
    kesto::lib3d::node::Node* field_ = nullptr; // under the screen's root
    std::unique_ptr<Host> host_;
    std::unique_ptr<LevelSounds> sounds_;
    std::unique_ptr<GameplayRandom> random_;
    std::unique_ptr<AnimationPlayer> animations_;
    std::unique_ptr<ParticleEffects> effects_;
    std::unique_ptr<Level> level_;
    double since_end_ = 0;
    bool leaving_ = false;
    int bursts_ = 0;
};

} // namespace tarbell::screens
