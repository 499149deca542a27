#pragma once
// Shapes: everything in the field that can be clicked, linked or lost.
//
// A shape is a circular Box2D body (physics::Circle) with a sprite, plus a
// life controller (ShapeLife) that watches it leave the field and lets it
// die. The level owns its shapes; the world steps them (Update runs inside
// the world step, before Box2D moves anything). A shape that dies is
// deleted by the level at its next update, but its sprite lives on until
// its dying animation has played.
//
// Kind numbers (Kind()):
//   0 coloured shape, soap bubble, ice cube   1 monster   2 stone
//   3 indestructible shape   4 gray rock   5 lightning shape   6 bottle
// Kinds 0, 1, 5 and 6 form the coloured family: they have a colour, a
// group size, and answer IsKind(0) as well as their own kind.
//
// Units: x, y are field units (= scene pixels), y up; times in seconds.

#include "physics/node.h"

#include "kesto/animate/target.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/atom.h"
#include "kesto/math.h"

#include <memory>
#include <string>
#include <vector>

namespace kesto::animate {
class Animation;
}

namespace tarbell {

class LevelContext;
class ColouredShape;
struct ClickStatistics;
struct ShapeSnapshot;

enum class ShapeColour : int { Red = 0, Yellow = 1, Blue = 2, Purple = 3, Orange = 4 };
// "Red", "Yellow", "Blue", "Purple", "Orange"; "" outside 0-4.
std::string_view ColourWord(int colour);
// "red", ... as picture and animation names spell them.
std::string_view ColourFileWord(int colour);

// The kinds of jitter a shape's sprite can do.
enum class ShakeKind {
    InvalidClick, // 1.0 s, amplitude 3, fading out
    Hint,         // 1.5 s, amplitude 2, swelling and fading
    Warning,      // looping, amplitude 3: the shape is outside the field
    Bomb,         // looping, amplitude 5: a lightning shape at rest
};

// Where a shape's body starts: a field position and an angle in radians.
struct ShapePose {
    kesto::Vector2f position{0, 0};
    float angle = 0.0f;
};

// The life controller: outside the field for longer than the grace time,
// a shape dies.
class ShapeLife {
public:
    virtual ~ShapeLife() = default;
    virtual void SetWarning(bool on) = 0;
    virtual float GraceTime() const;
    virtual bool IsOutside() const = 0;
    // The shape is about to die; false refuses.
    virtual bool OnRemove() = 0;
    virtual void StartDying() = 0;

    bool IsWarning() const { return warning_; }
    float OutsideTime() const { return outsideTime_; }
    bool IsDead() const { return dead_; }

protected:
    // One frame of the controller.
    void RunLife(float dt);
    // Kill: when not dead and OnRemove accepts, StartDying and mark dead.
    void Die();

private:
    bool warning_ = false;
    float outsideTime_ = 0;
    bool dead_ = false;
};

class Shape : public physics::Circle, public ShapeLife {
public:
    // Creates the body in the level's world, once: radius 35 x scale, at
    // pose. A dynamic shape weighs 0.1 and never turns; gravityScale -1
    // makes it rise.
    Shape(LevelContext& level, kesto::Atom name, const ShapePose& pose, bool dynamic,
          float gravityScale = 1.0f);
    ~Shape() override;

    // --- what the world and the scene call ----------------------------------
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    void Update(float dt) override;
    void sync_after_step() override;

    // --- what every kind answers --------------------------------------------
    virtual void RefreshGroup() {}
    virtual bool CountsForMonster() const { return true; }
    virtual bool CanLinkWith(const Shape& other) const;
    virtual void OnLevelWon() {}
    virtual int Kind() const = 0;
    virtual bool IsKind(int kind) const { return kind == Kind(); }
    virtual int GroupSize() const { return 0; }
    virtual std::string ColourName() const = 0;
    virtual float LinkInset() const = 0;
    // The colour 0-4, or -1 for shapes that do not answer as coloured.
    virtual int Colour() const { return -1; }
    // This shape as a member of the coloured family, or null.
    virtual ColouredShape* AsColoured() { return nullptr; }

    // --- ShapeLife ---------------------------------------------------------------
    void SetWarning(bool on) override;
    bool IsOutside() const override;
    // Base: breaks every link and accepts.
    bool OnRemove() override;
    // Base: "monsters/dying.anim" on the sprite (group "dying"), which then
    // owns the sprite and deletes it when done.
    void StartDying() override;

    // Used when a group is removed, by lightning and by fish.
    void Kill() { Die(); }
    // Jitters the sprite; a click or hint shake is ignored while another
    // shake runs. The bomb shake runs beside the others until the shape dies.
    void Shake(ShakeKind kind);
    bool IsShaking() const { return shaking_; }

    LevelContext& Context() const { return *level_; }
    float X() const { return x_; }
    float Y() const { return y_; }
    kesto::Vector2f Position() const { return {x_, y_}; }
    float PreviousX() const { return previousX_; }
    float PreviousY() const { return previousY_; }
    // Moves the body (and the recorded position) to a field position,
    // keeping the angle.
    void Place(kesto::Vector2f position);
    float Age() const { return age_; }
    bool IsYoung() const { return young_; }
    // Where the sprite is drawn: the jittered position while shaking.
    kesto::Vector2f SpritePosition() const;
    kesto::lib3d::node::Node* Sprite() const { return sprite_.get(); }
    // Creation number within the level: a stable order for ties and hashes.
    int Serial() const { return serial_; }
    // The shape as it is now, for the record of the click removing it.
    ShapeSnapshot Snapshot() const;

    // The node a dying shape flies into (a newborn monster, a fish).
    void SetEvolveTarget(kesto::lib3d::node::Node* target) { evolveTarget_.reset(target); }
    kesto::lib3d::node::Node* EvolveTarget() const { return evolveTarget_.get(); }

protected:
    // Kinds call this from CreateSprite: the sprite becomes the node the
    // body moves.
    void AdoptSprite(kesto::lib3d::node::Node* sprite);

private:
    friend class ShakeAnimation;
    friend class LinkGraph;
    void ShakeStopped(ShakeKind kind);
    // Moves the sprite and remembers where, so that link pictures need not
    // ask the scene every frame.
    void MoveSprite(kesto::lib3d::node::Node& sprite, kesto::Vector2f position);

    LevelContext* level_;
    int serial_;
    float x_ = 0, y_ = 0;
    float previousX_ = 0, previousY_ = 0;
    kesto::Vector2f shakeBase_{0, 0};
    kesto::Vector2f spritePosition_{0, 0};
    std::vector<Shape*> neighbours_; // kept by the link graph, link-creation order
    bool shaking_ = false;
    ShakeKind shakeKind_ = ShakeKind::InvalidClick;
    // A lightning shape's charge shakes it for good, in a group of its own,
    // beside the other shakes.
    bool bombShaking_ = false;
    float age_ = 0;
    bool young_ = true;
    kesto::animate::TargetRef<kesto::lib3d::node::Node> evolveTarget_;
    kesto::animate::TargetRef<kesto::lib3d::node::Node> sprite_;
    bool spriteHandedOver_ = false; // the dying animation owns it now
    // Lets shake steps outlive the shape safely.
    std::shared_ptr<Shape*> alive_;
};

// Kind 0: a plain coloured shape, and the base of every shape of the
// coloured family.
class ColouredShape : public Shape {
public:
    ColouredShape(LevelContext& level, kesto::Atom name, int colour, const ShapePose& pose = {},
                  bool dynamic = true, float gravityScale = 1.0f);
    ~ColouredShape() override;

    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    void Update(float dt) override;

    void RefreshGroup() override;
    int Kind() const override { return 0; }
    bool IsKind(int kind) const override { return kind == 0 || kind == Kind(); }
    int GroupSize() const override { return groupSize_; }
    std::string ColourName() const override { return std::string(ColourWord(colour_)); }
    float LinkInset() const override { return 10.0f; }
    int Colour() const override { return colour_; }
    ColouredShape* AsColoured() override { return this; }

    virtual float ManaValue() const { return 0.0f; }
    // Glow on or off: the sprite's highlight strength 1000 or 0.
    virtual void SetGroupable(bool groupable);
    // The group is being removed: record a snapshot and die.
    virtual void RemoveInGroup(ClickStatistics& stats);
    virtual bool IsIce() const { return false; }
    virtual bool IsBubble() const { return false; }

    bool IsGroupable() const { return groupable_; }
    void SetGroupSize(int size) { groupSize_ = size; }

    void StartDying() override;

private:
    int colour_;
    int groupSize_ = 0;
    bool groupable_ = false;
    std::unique_ptr<kesto::animate::Animation> animation_; // advanced by Update
};

} // namespace tarbell
