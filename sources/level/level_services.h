#pragma once
// What the running level asks of the rest of the game.
//
// The level is plain game logic: it never draws a HUD, plays a sound, shows
// a tutorial or unlocks an achievement itself. It calls the narrow
// interfaces below, which the game screen implements for real play and
// recording_services.h implements for tests and tools. Every pointer in
// LevelServices may be null; the level then skips what it would have asked.
//
// All calls happen on the main thread, inside the level's Update or OnInput.

#include "kesto/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::node {
class Node;
}

class GameplayRandom;
class AnimationPlayer;
class Level;
class Shape;
class Water;
struct ClickStatistics;
struct LevelDecorations;
struct LevelParameters;

// The in-level HUD as the level sees it: score and mana displays, pop-up
// texts, and the monsters bar's count.
class LevelHud {
public:
    virtual ~LevelHud() = default;
    virtual void SetScore(int score) = 0;
    virtual void SetMana(float mana) = 0;
    // Points of a removed group, shown at the centroid of its members.
    virtual void ShowAddedScore(kesto::Vector2f centroid, int points) = 0;
    virtual void ShowCombo(kesto::Vector2f position, int combo) = 0;
    virtual void ClearLog() = 0;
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
};

// Sound cues by file name without extension ("data/sounds/remove_failed").
class LevelSounds {
public:
    virtual ~LevelSounds() = default;
    virtual void PlayCue(std::string_view name) = 0;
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
    // Size of the picture being rendered, pixels.
    virtual kesto::Vector2f RenderSize() const = 0;
    // The mouse axes "Axis_X" and "Axis_Y", -1 at the left and top edges,
    // +1 at the right and bottom edges.
    virtual kesto::Vector2f PointerAxes() const = 0;
    // The level has ended and its end sequence has finished.
    virtual void OnLevelEndReport(Level& level, int score, bool won) = 0;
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
    AnimationPlayer* animations = nullptr; // null: AnimationPlayer::Instance()
    PictureMode pictures = PictureMode::Required;
};
