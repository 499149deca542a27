#pragma once
// What the running level asks of the rest of the game.
//
// The level is plain game logic: it never draws a HUD, plays a sound, shows
// a tutorial or unlocks an achievement itself. It calls the narrow
// interfaces below, which the game screen implements for real play and
// recording_services.h implements for tests and tools. Every pointer in
// LevelServices may be null; the level then skips what it would have asked.
//
// All calls happen on the main thread, inside the level's Update or Click.

#include "kesto/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::node {
class Node;
}

namespace game {
class AnimationPlayer;
}
namespace game {
class BaseAnimation;
}

namespace tarbell {

class GameplayRandom;
class Level;
class LevelManager;
class Monster;
class Shape;
class Water;
struct ClickStatistics;
struct LevelDecorations;
struct LevelParameters;

// The in-level HUD as the level sees it: score and mana displays, pop-up
// texts, and the monsters bar with its count.
class LevelHud {
public:
    virtual ~LevelHud() = default;
    virtual void SetScore(int score) = 0;
    virtual void SetMana(float mana) = 0;
    // The mana bar enters (true) or leaves (false) its red zone: the
    // danger fill and its looping animations, the tinted label.
    virtual void SetManaDanger(bool danger) = 0;
    // Points of a removed group, shown at the centroid of its members.
    virtual void ShowAddedScore(kesto::Vector2f centroid, int points) = 0;
    virtual void ShowCombo(kesto::Vector2f position, int combo) = 0;
    // A bonus label with its text and a number rising from a field
    // position: a living monster's reward at the end of a won level.
    virtual void ShowBonus(kesto::Vector2f position, int points) = 0;
    // A bonus label with a localized text ("bonus_lightning") at a field
    // position.
    virtual void ShowLabel(kesto::Vector2f position, std::string_view textKey) = 0;
    // A bottle flies from a field position into the mana bar.
    virtual void FlyBottle(kesto::Vector2f from) = 0;
    // The step of the end sequence that shows the label saying the level
    // is won or lost and plays its animation; null when there is none.
    virtual std::unique_ptr<game::BaseAnimation> EndLabelStep(bool won) = 0;
    // The wallet label counts from one balance of mana points to another.
    virtual void AnimateWallet(int from, int to) = 0;
    virtual void ClearLog() = 0;
    // The monsters bar takes a monster of that colour into its next slot.
    // The sprite (null when the monster has none) now belongs to the bar,
    // which flies it there. Called only while the bar collects: the level
    // has a monster goal that is not reached yet.
    virtual void CollectMonster(int colour, kesto::lib3d::node::Node* sprite) = 0;
    // Monsters collected into the monsters bar so far.
    virtual int CollectedMonsters() const = 0;
};

// The level's tutorial, when its file exists.
class LevelTutorial {
public:
    virtual ~LevelTutorial() = default;
    virtual bool IsRunning() const = 0;
    // A hint is up that takes the field's clicks for itself.
    virtual bool BlocksGameActions() const = 0;
    virtual void AdvanceTimer(float dt) = 0;
    // One click has been finished.
    virtual void Advance() = 0;
    virtual void Finish() = 0;
    // A named game event the tutorial may wait for ("ManaNotDanger").
    virtual void Send(std::string_view event) = 0;
    // A field click the tutorial held (BlocksGameActions was true): it
    // goes to the tutorial instead of the game.
    virtual void OnHeldClick() {}
};

// Sound cues by file name without extension ("data/sounds/remove_failed").
class LevelSounds {
public:
    virtual ~LevelSounds() = default;
    virtual void PlayCue(std::string_view name) = 0;
    // Switches the music to that file, without extension
    // ("data/music/danger_theme").
    virtual void PlayMusic(std::string_view name) = 0;
};

// What the achievements watch. Suppressed as a whole by the level when the
// level file sets "disableAchievements".
class LevelAchievements {
public:
    virtual ~LevelAchievements() = default;
    virtual void OnLevelStarted(Level& level) = 0;
    virtual void OnFrame(Level& level, float dt) = 0;
    virtual void OnClickFinished(Level& level, const ClickStatistics& stats) = 0;
    virtual void OnLevelEnded(Level& level, bool won) = 0;
    // A group is being removed (by a click or a lightning bolt).
    virtual void OnGroupRemoved(Level& level, const std::vector<Shape*>& group) = 0;
    // The monsters bar took a monster.
    virtual void OnMonsterCollected(Level& level, const Monster& monster) = 0;
    // A monster died without being collected.
    virtual void OnMonsterDied(Level& level, const Monster& monster) = 0;
    // A group of this size was removed in an underwater level.
    virtual void OnLargeUnderwaterRemoval(Level& level, int size) = 0;
};

// The decorations and the water scene drawn behind the field.
class LevelScenery {
public:
    virtual ~LevelScenery() = default;
    virtual void Attach(kesto::lib3d::node::Node& sceneRoot) = 0;
    virtual void Update(float dt) = 0;
};

// The screen that hosts the level.
class LevelHost {
public:
    virtual ~LevelHost() = default;
    // A fresh HUD over the screen's scene.
    virtual std::unique_ptr<LevelHud> CreateHud(kesto::lib3d::node::Node& sceneRoot,
                                                const LevelParameters& parameters) = 0;
    // The tutorial of that file, or null when there is none.
    virtual std::unique_ptr<LevelTutorial> CreateTutorial(const std::string& file) = 0;
    // Background, decorations and water pictures; null draws none.
    virtual std::unique_ptr<LevelScenery> CreateScenery(const LevelDecorations& decorations,
                                                        Water& water) = 0;
    // The player owns endless mana (the store's item).
    virtual bool HasEndlessMana() const = 0;
    // The player's wallet of mana points (the profile's).
    virtual int ManaPoints() const = 0;
    virtual void TakeManaPoints(int amount) = 0;
    // Shows a tutorial hint that a player sees only while the profile's
    // counter of that hint is 0 or less ("mana_danger", "bomb"); the
    // counter then goes up.
    virtual void ShowProfileHint(std::string_view hint) = 0;
    // Size of the picture being rendered, pixels.
    virtual kesto::Vector2f RenderSize() const = 0;
    // The level has ended, its end sequence has finished and the result is
    // in the catalogue: save the profile and show the end window.
    virtual void OnLevelEndReport(Level& level, int score, bool won) = 0;
    // A monster was born at a field position.
    virtual void OnMonsterBorn(kesto::Vector2f position) {}
    // A lightning bolt struck at a field position.
    virtual void OnLightningStrike(kesto::Vector2f position) {}
};

// How pictures and animation files are found. Headless runs (tests, the
// command-line player) may lack the generated pictures: there a missing
// file leaves the node without a picture. A file that exists but is broken
// is an error in both modes.
enum class PictureMode { Required, Optional };

struct LevelServices {
    LevelHost* host = nullptr;
    LevelSounds* sounds = nullptr;
    LevelAchievements* achievements = nullptr;
    GameplayRandom* random = nullptr;      // null: GameplayRandom::Shared()
    game::AnimationPlayer* animations = nullptr; // null: AnimationPlayer::Instance()
    // The player's catalogue, where the level's result is recorded; null
    // records nothing (a level played outside the catalogue).
    LevelManager* catalogue = nullptr;
    PictureMode pictures = PictureMode::Required;
};

} // namespace tarbell
