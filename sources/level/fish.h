#pragma once
// Fish: they cross the field from one side to the other and swallow every
// shape that comes near their mouth, except ice cubes; stones and
// indestructible shapes survive being swallowed.
//
// A new fish comes after every few finished clicks. In water levels a fish
// swims straight across at a fixed height; elsewhere it leaps out of the
// ground in a parabola (the arc mode), turning along its path. The player
// can tap a fish away for some mana.
//
// The level's SpecialState owns its fish; each fish owns its sprite ("Fish"
// under the scene root, depth 20) until it is tapped, when the dying
// animation takes the sprite over.
//
// Units: field units and seconds; `speed` is field units per second, its
// sign the direction (+ right).

#include "gameplay/field_metrics.h"

#include "kesto/animate/target.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/math.h"

#include <memory>
#include <vector>

namespace kesto::animate {
class Animation;
}

namespace tarbell {

class GameplayRandom;
class LevelContext;

struct FishPath {
    float x = 0, y = 0;
    float speed = 0;
    bool arcMode = false;
    float phase = 0, lift = 0; // arc mode only
};

class Fish {
public:
    // Field size of a fish when its picture is not loaded (the frame's).
    static constexpr float kWidth = 160.0f, kHeight = 124.0f;

    Fish(LevelContext& level, const FishPath& path);
    ~Fish();
    Fish(const Fish&) = delete;
    Fish& operator=(const Fish&) = delete;

    // What a fish swallowed in one frame.
    struct Meal {
        int shapes = 0;
        int monsters = 0;
    };
    // Animation, movement and, while the level runs, eating.
    Meal Update(float dt);
    // Past the far side of the field.
    bool IsFinished() const;
    // The point lies in the fish's picture rectangle.
    bool Contains(kesto::Vector2f point) const;
    // Tapped: the sprite plays its short farewell and goes; the fish itself
    // is deleted by its owner right after.
    void PlayDying();

    float X() const { return path_.x; }
    float Y() const { return path_.y; }
    float Speed() const { return path_.speed; }
    float Phase() const { return path_.phase; }
    float Lift() const { return path_.lift; }
    bool IsArcMode() const { return path_.arcMode; }
    // Radians; only the arc mode turns.
    float Angle() const { return angle_; }
    // Where the fish swallows: ahead and below its centre, turned with it.
    kesto::Vector2f Mouth() const;
    kesto::lib3d::node::Node* Sprite() const { return sprite_.get(); }

private:
    void Move(float dt);
    Meal Eat();
    void PlaceSprite();

    LevelContext& level_;
    FishPath path_;
    float angle_ = 0;
    kesto::animate::TargetRef<kesto::lib3d::node::Node> sprite_;
    bool spriteHandedOver_ = false;
    std::unique_ptr<kesto::animate::Animation> animation_;
};

// The path of a new fish, drawing from random in this order: height,
// direction, speed, then (arc mode) phase and lift.
FishPath DrawFishPath(const FieldMetrics& metrics, GameplayRandom& random, bool waterLevel);

// The level's fish, in creation order, and what they swallowed.
struct FishSchool {
    std::vector<std::unique_ptr<Fish>> fishes;
    int shapesEaten = 0;
    int monstersEaten = 0;

    // One frame: those that have finished go, the others move (and eat).
    void Update(float dt);
    // The first fish under a field point is tapped away; false when no
    // fish is there.
    bool Tap(float x, float y);
};

} // namespace tarbell
