#pragma once
// The running level: the physics world with its shapes, the cannons that
// launch more, the links between shapes, the player's clicks, the water,
// the idle watch that ends a level without moves, and the order in which
// all of that happens each frame.
//
// Built from a LevelDescription (CreateLevel picks the kind), attached to the game
// screen's scene (Attach), then driven by Update(dt) once per frame and
// Click(position) for every left-button release on the field (the screen
// turns its pointer into field units with field_pointer.h). Time and input arrive only that
// way: nothing here reads a clock or polls a device, so a test can script
// clicks and step frames. What the level shows or plays beyond the field
// goes through the interfaces of level_services.h.
//
// The level is the face; its parts live in files of their own and share a
// LevelContext (level_context.h): scoring and mana (scoring.h), the end
// (level_end.h), fish and the lightning wave (fish_and_lightning.h), shapes,
// cannons and links. The parts report upwards through the context's
// LevelEvents and ShapeLinks, which the level implements.
//
// Ownership: the level owns its world, shapes, links, cannons, HUD,
// tutorial and scenery, and deletes them in reverse order of need (links,
// shapes, world). The scene root given to Attach belongs to the screen.
//
// Units: field units (= scene pixels, y up, origin at the field's lower-left
// corner); seconds.

#include "level/cannon.h"
#include "level/click_statistics.h"
#include "level/level_context.h"
#include "level/level_end.h"
#include "level/level_pictures.h"
#include "level/level_services.h"
#include "level/link_graph.h"
#include "level/observable.h"
#include "level/scoring.h"
#include "level/fish_and_lightning.h"
#include "level/water.h"

#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"
#include "gameplay/level_parameters.h"

#include "meta/level_profile.h"

#include "kesto/math.h"
#include "physics/world.h"

#include <memory>
#include <string>
#include <vector>

namespace kesto::lib3d::node {
class Node;
}
namespace kesto::lib3d::material {
class TextureAtlasRep;
}
namespace game {
class AnimationPlayer;
}

namespace tarbell {

class GameplayRandom;
class Monster;
class Shape;

using LevelMode = GameMode;

// The catalogue entry being played.
struct LevelCatalogueEntry {
    std::string fileName; // "level01": the level file and its tutorial
    int number = 0;
    LevelMode mode = LevelMode::Standard;
    std::string type;     // the catalogue's "Type": "water" makes fish swim straight
};

// What the last left-button release on the field did.
enum class ClickResult {
    None,        // no click handled yet
    Blocked,     // the tutorial held the click
    Field,       // no shape under the pointer
    NotColoured, // a shape outside the coloured family
    TooSmall,    // the group is below the minimum size
    Removed,     // the group was removed
    Lightning,   // a lightning shape fired
};
std::string_view ClickResultName(ClickResult result);

struct ClickOutcome {
    ClickResult result = ClickResult::None;
    kesto::Vector2f position{0, 0}; // field units
    int kind = -1;                  // of the shape hit; -1 for none
    int colour = -1;
    kesto::Atom name;               // the shape's item name, when placed by the file
    int groupSize = 0;
};

// Everything CreateLevel needs besides the description.
struct LevelSetup {
    FieldMetrics metrics;
    LevelServices services;
    LevelCatalogueEntry entry;
    // The world to play in; null loads "data/main.world".
    std::unique_ptr<physics::World> world;
};

class Level : private LevelEvents, private ShapeLinks {
public:
    // The level of a description: its placed shapes, cannons, gravity and
    // counters. resourceName names the level file in the log.
    Level(const LevelDescription& description, LevelSetup& setup,
          const std::string& resourceName = {});
    virtual ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // --- the game screen's calls ---------------------------------------------
    // The left button released at a field position (field units).
    virtual void Click(kesto::Vector2f field);
    // One launch attempt.
    virtual void SpawnShape();
    // A click that hit no shape.
    virtual void OnFieldClick(float x, float y);
    virtual void Attach(kesto::lib3d::node::Node& sceneRoot);
    virtual void Update(float dt);
    // Removes a group: a monster may be born, every member of the coloured
    // family is recorded and killed, mana and score grow. clicked is null
    // for groups removed without a click (lightning, the final sweep).
    virtual void RemoveGroup(const std::vector<Shape*>& group, Shape* clicked);
    // Once per finished click, before the click is filed.
    virtual void OnClickFinished(ClickStatistics& stats);
    // Files the click being made: its combo shows, OnClickFinished runs,
    // then the record joins the history.
    void FileClick();
    // A click on the field away from the shapes: the first fish under it
    // is tapped away for some mana. False when no fish is there.
    bool TapFish(float x, float y);

    // --- mana, score, end ------------------------------------------------------
    virtual void AddMana(float delta);
    // The price of a click that removed no monster.
    virtual void SpendTapMana();
    // The mana button: pays amount from the player's wallet (unless mana
    // is endless) and adds it to the reserve.
    virtual void UseManaPoints(int amount);
    // The points a group scores now: by its size, its monsters and the
    // combo of the click being made.
    int Points(const std::vector<Shape*>& group) const {
        return scoring_.Points(group, clickStats_);
    }
    // Both end the level once; later calls do nothing.
    virtual void Lose();
    virtual void Win();
    void Lose(LevelEndReason reason);
    const LevelEndResult& EndResult() const { return ending_.Result(); }
    // Monsters in the monsters bar.
    int CollectedMonsters() const;
    // The bar collects while the level has a monster goal and a HUD.
    bool MonstersBarEnabled() const;
    // The bar takes a monster removed in a group (its sprite goes along).
    void CollectMonster(Monster& monster);
    // Fish created so far.
    int FishSpawned() const { return fishSpawned_; }
    bool IsInputEnabled() const { return inputEnabled_; }
    void SetInputEnabled(bool enabled) { inputEnabled_ = enabled; }
    bool IsEnded() const { return context_.IsEnded(); }
    bool IsLost() const { return ending_.IsLost(); }
    bool IsWon() const { return IsEnded() && !IsLost(); }
    bool HasMana() const { return parameters_.levelEnergy != 0; }

    // --- what shapes, links and later modules read ---------------------------
    // What the shapes, cannons, links, fish and monsters share.
    LevelContext& Context() { return context_; }
    const LevelContext& Context() const { return context_; }
    physics::World& World() { return *world_; }
    const FieldMetrics& Metrics() const { return context_.Metrics(); }
    float Scale() const { return context_.Scale(); }
    LevelParameters& Parameters() { return parameters_; }
    const LevelParameters& Parameters() const { return parameters_; }
    LinkGraph& Links() { return *links_; }
    const LinkGraph& Links() const { return *links_; }
    ClickStatistics& Clicks() { return clickStats_; }
    const ClickStatistics& Clicks() const { return clickStats_; }
    const std::vector<std::unique_ptr<Shape>>& Shapes() const { return shapes_; }
    // Appends a shape made elsewhere (a newborn monster, a conversion).
    Shape& AddShape(std::unique_ptr<Shape> shape);
    CannonBank* Bank() { return cannonBank_.get(); }
    Water& GetWater() { return *water_; }
    Observable<int>& Score() { return scoring_.Score(); }
    const Observable<int>& Score() const { return scoring_.Score(); }
    Observable<float>& Mana() { return scoring_.Mana(); }
    const Observable<float>& Mana() const { return scoring_.Mana(); }
    LevelHud* Hud() const { return hud_.get(); }
    LevelTutorial* Tutorial() const { return activeHint_.get(); }
    const LevelCatalogueEntry& Entry() const { return entry_; }
    const LevelServices& Services() const { return context_.Services(); }
    GameplayRandom& Random() const { return context_.Random(); }
    float PlayTime() const { return playTime_; }
    int NextFishClick() const { return nextFishClick_; }
    int NextLightningScore() const { return nextLightningScore_; }
    const ClickOutcome& LastClick() const { return lastClick_; }
    // The fish, the running lightning wave.
    FishAndLightning& Specials() { return specials_; }
    const FishAndLightning& Specials() const { return specials_; }

    // The field's horizontal offset as pointers and the outside test see it.
    float EffectiveOffsetX() const { return context_.EffectiveOffsetX(); }

    // Sound cue and achievement helpers (skipped when the service is absent
    // or the level disables achievements).
    void PlayCue(std::string_view name) const { context_.PlayCue(name); }
    LevelAchievements* Achievements() const { return context_.Achievements(); }

protected:
    // A click on a group that holds a lightning shape. Until lightning
    // shapes fire, the group is removed like any other.
    virtual void FireLightning(const std::vector<Shape*>& group, Shape& lightning, Shape& clicked);
    // Runs once Win or Lose has set the flags: plays the end sequence on
    // the field and reports when it has finished.
    virtual void PlayEndSequence(bool won);
    // The end report: the catalogue records the result, then the host
    // hears of it.
    void ReportEnd(bool won);
    // A monster of origin's colour at origin's place; the group's members
    // fly into it as they die.
    Monster* BearMonster(Shape& origin, const std::vector<Shape*>& group);
    // The idle watch of one frame.
    void WatchIdle(float dt);
    void GrowProbabilities();
    void DeleteDeadShapes();
    // The fish (and the running lightning wave) of a frame, a new fish after
    // a click, the score's lightning conversion (shape_kinds.cpp, fish.cpp,
    // lightning.cpp).
    virtual void UpdateFish(float dt);
    virtual void SpawnFish();
    virtual void ConvertToLightning(ClickStatistics& stats);
    // Every coloured shape's group, each group walked once.
    void RefreshAllGroups();
    void PlayClickSounds(const ClickRecord& record) const;

private:
    // The parts every level has: world, context, links, water.
    Level(LevelSetup& setup, const LevelParameters& parameters);
    void FinishClick(Shape& clicked, const std::vector<Shape*>& group);
    // LevelEvents
    bool TakeMonster(Monster& monster) override;
    void OnMonsterLost(Monster& monster) override;
    void RemoveStruckGroup(const std::vector<Shape*>& group) override;
    // ShapeLinks
    bool AreLinked(const Shape& a, const Shape& b) const override;
    void UnlinkAll(Shape& shape) override;
    std::vector<Shape*> GroupOf(Shape& shape) const override;

    float idleTime_ = 0;
    int nextFishClick_ = 0;
    LevelCatalogueEntry entry_;
    LevelParameters parameters_;
    std::unique_ptr<LevelHud> hud_;
    std::unique_ptr<physics::World> world_;
    std::vector<std::unique_ptr<Shape>> shapes_; // creation order
    LevelContext context_;
    Scoring scoring_{context_};
    LevelEnding ending_{context_, scoring_};
    std::unique_ptr<LinkGraph> links_;
    std::vector<std::unique_ptr<Cannon>> cannons_; // until Attach builds the bank
    std::unique_ptr<CannonBank> cannonBank_;
    ClickStatistics clickStats_;
    std::unique_ptr<Water> water_;
    std::unique_ptr<LevelDecorations> decorations_;
    std::unique_ptr<LevelScenery> scenery_;
    std::unique_ptr<LevelTutorial> activeHint_;
    std::shared_ptr<kesto::lib3d::material::TextureAtlasRep> fishAtlas_;
    bool inputEnabled_ = false;
    int nextLightningScore_ = 2500;
    float playTime_ = 0;
    ClickOutcome lastClick_;
    int fishSpawned_ = 0;
    // Groups depend only on the links and the shapes present: the idle
    // watch refreshes them only after one of those changed.
    std::uint64_t shapesVersion_ = 0;
    std::uint64_t refreshedLinks_ = ~0ull;
    std::uint64_t refreshedShapes_ = ~0ull;
    std::vector<Shape*> shapeView_; // FormLinks' view of shapes_, rebuilt per frame
    FishAndLightning specials_;
};

// Launches are slowed to a quarter, and big removals are reported.
class UnderwaterLevel : public Level {
public:
    using Level::Level;
    void SpawnShape() override;
    void RemoveGroup(const std::vector<Shape*>& group, Shape* clicked) override;
};

// Builds the running level of a description: UnderwaterLevel for an
// underwater background, else Level; the placed shapes, the cannons,
// gravity and the counters. Throws Gluck ("CreateLevel") for a level that
// launches shapes but has no cannon.
// resourceName names the level file in errors.
std::unique_ptr<Level> CreateLevel(const LevelDescription& description, LevelSetup& setup,
                                   const std::string& resourceName = {});
// The same for a level file just read.
std::unique_ptr<Level> CreateLevel(const LevelLoader& loader, LevelSetup& setup);

} // namespace tarbell
