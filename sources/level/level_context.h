#pragma once
// What the parts of a running level share: shapes, cannons, links, fish,
// monsters and the lightning wave receive this context instead of the
// level itself.
//
// It holds the world, the field's metrics, the level's parameters, the
// services (random generator, animation player, pictures, host, sounds,
// achievements), the shapes in creation order and the serial numbers
// they are given. The level owns it and fills in the scene root and the
// HUD when it is attached.
//
// What a part tells the level and cannot answer by a return value (a
// monster was taken into the bar, a monster was lost, a lightning bolt
// removed a group) goes through LevelEvents, which the level implements.
// The shapes reach the links through ShapeLinks, which keeps them apart
// from the link graph that is built on them.

#include "gameplay/field_metrics.h"
#include "gameplay/level_parameters.h"
#include "kesto/math.h"
#include "level/level_pictures.h"
#include "level/level_services.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kesto::lib3d::node {
class Node;
}
namespace physics {
class World;
}
namespace game {
class AnimationPlayer;
}

namespace tarbell {

class GameplayRandom;
class LinkGraph;
class Monster;
class Shape;

// What the parts of a level report upwards while the level runs.
class LevelEvents {
public:
    virtual ~LevelEvents() = default;
    // A monster is removed in a group: the monsters bar takes it when it
    // still collects (true), with its sprite.
    virtual bool TakeMonster(Monster& monster) = 0;
    // A monster died without being collected.
    virtual void OnMonsterLost(Monster& monster) = 0;
    // A bolt struck a shape of the coloured family: its group goes as a
    // click would take it, without a clicked shape.
    virtual void RemoveStruckGroup(const std::vector<Shape*>& group) = 0;
};

// The links between shapes as a shape asks about them; the level answers
// from its link graph (link_graph.h), which itself depends on the shapes.
class ShapeLinks {
public:
    virtual ~ShapeLinks() = default;
    virtual bool AreLinked(const Shape& a, const Shape& b) const = 0;
    // Drops every link of the shape.
    virtual void UnlinkAll(Shape& shape) = 0;
    // The shape's group (FindGroup).
    virtual std::vector<Shape*> GroupOf(Shape& shape) const = 0;
};

class LevelContext {
public:
    LevelContext(physics::World& world, const FieldMetrics& metrics, LevelParameters& parameters,
                 const LevelServices& services, const std::vector<std::unique_ptr<Shape>>& shapes,
                 LevelEvents& events, ShapeLinks& linking);
    LevelContext(const LevelContext&) = delete;
    LevelContext& operator=(const LevelContext&) = delete;

    physics::World& World() const { return world_; }
    const FieldMetrics& Metrics() const { return metrics_; }
    float Scale() const { return metrics_.scale; }
    // Read live: some of them change while the level runs.
    LevelParameters& Parameters() const { return parameters_; }
    const LevelServices& Services() const { return services_; }
    const LevelPictures& Pictures() const { return pictures_; }
    GameplayRandom& Random() const;
    game::AnimationPlayer& Animations() const;
    LevelEvents& Events() const { return events_; }
    // What the shapes ask of the links.
    ShapeLinks& Linking() const { return linking_; }
    // The level's shapes in creation order.
    const std::vector<std::unique_ptr<Shape>>& Shapes() const { return shapes_; }
    // Next creation number for a shape.
    int NextShapeSerial() { return nextShapeSerial_++; }

    LinkGraph& Links() const { return *links_; }
    void SetLinks(LinkGraph& links) { links_ = &links; }
    // Null until the level is attached to a scene.
    kesto::lib3d::node::Node* SceneRoot() const { return sceneRoot_; }
    void SetSceneRoot(kesto::lib3d::node::Node* root) { sceneRoot_ = root; }
    // Null without a HUD (headless runs, or before the level is attached).
    LevelHud* Hud() const { return hud_; }
    void SetHud(LevelHud* hud) { hud_ = hud; }

    // The level keeps mana (a Zen level does not).
    bool HasMana() const { return parameters_.levelEnergy != 0; }
    // The level has ended (won or lost).
    bool IsEnded() const { return ended_; }
    void SetEnded() { ended_ = true; }
    // Whether the design screen is wider than the picture rendered (then
    // the whole field shows and no offset applies).
    bool IsScreenWiderThanDisplay() const;
    // The field's horizontal offset as pointers and the outside test see it.
    float EffectiveOffsetX() const;
    // Sound cue and achievements (skipped when the service is absent or the
    // level disables achievements).
    void PlayCue(std::string_view name) const;
    LevelAchievements* Achievements() const;

private:
    physics::World& world_;
    FieldMetrics metrics_;
    LevelParameters& parameters_;
    LevelServices services_;
    LevelPictures pictures_;
    const std::vector<std::unique_ptr<Shape>>& shapes_;
    LevelEvents& events_;
    ShapeLinks& linking_;
    LinkGraph* links_ = nullptr;
    kesto::lib3d::node::Node* sceneRoot_ = nullptr;
    LevelHud* hud_ = nullptr;
    int nextShapeSerial_ = 0;
    bool ended_ = false;
};

} // namespace tarbell
