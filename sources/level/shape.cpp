/*
 * Implements shapes in the field: the sprite jitter, the life controller that kills shapes left
 * outside the field, the Shape base with its body and sprite, and the coloured shapes with their
 * atlas animation and group glow. Each world step calls Update, which saves the previous position
 * and runs RunLife: while the shape is outside, RunLife starts a looping warning shake and, once
 * past the grace time, asks OnRemove and starts dying. After the step, sync_after_step copies the
 * body position and sets the whole-pixel centre that shakes jitter around. Shake steps reach the
 * shape only through the shared alive_ cell, which the destructor clears. StartDying hands the
 * sprite to the dying animation, which then outlives the shape.
 */
#include "level/shape.h"

#include "level/click_statistics.h"
#include "level/level_context.h"

#include "gameplay/balance.h"
#include "gameplay/gameplay_random.h"

#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"
#include "game/animation/group_animation.h"

#include "kesto/enum_table.h"
#include "kesto/animate/animation.h"
#include "kesto/lib3d/scene/sprite.h"
#include "physics/world.h"

#include <array>
#include <cmath>

namespace tarbell {

namespace {

namespace gc = gameplay_constants;

// Animation groups that Stop uses to find a sprite's steps. The bomb shake has a group of its own,
// so it can run beside a click, hint or warning shake.
const std::string kShakeGroup = "shake";
const std::string kBombShakeGroup = "BombShake";
const std::string kDyingGroup = "dying";
// The z of new sprites. MoveSprite keeps whatever z a sprite already has.
constexpr float kSpriteDepth = 10.0f;
// The SpecularLevel value that SetGroupable writes for a glowing shape; 0 turns the glow off.
constexpr float kHighlightOn = 1000.0f;
constexpr float kPi = 3.1415f; // the sine envelope's own constant

// The duration is in seconds and the amplitude is the half-side of the jitter square in field
// units. Looping keeps the envelope at 1 for the whole shake.
struct ShakeProfile {
    float duration;
    float amplitude;
    enum Envelope { Looping, Linear, Sine } envelope;
};

// A value outside the four cases gets amplitude 0, so it moves nothing.
ShakeProfile Profile(ShakeKind kind) {
    switch (kind) {
    case ShakeKind::InvalidClick: return {1.0f, 3.0f, ShakeProfile::Linear};
    case ShakeKind::Hint: return {1.5f, 2.0f, ShakeProfile::Sine};
    case ShakeKind::Warning: return {1.0f, 3.0f, ShakeProfile::Looping};
    case ShakeKind::Bomb: return {1.0f, 5.0f, ShakeProfile::Looping};
    }
    return {1.0f, 0.0f, ShakeProfile::Linear};
}

// Falls back to the root, so a sprite is always parented even when the named layer is absent.
kesto::lib3d::node::Node* FindLayer(kesto::lib3d::node::Node& root, const char* name) {
    kesto::lib3d::node::Node* layer = root.find_node(kesto::Atom(name), true);
    return layer ? layer : &root;
}

} // namespace

namespace {

// Capitalised names, used by ColourWord and ColourName.
constexpr kesto::EnumWord<ShapeColour> kColourWords[]{
    {"Red", ShapeColour::Red},       {"Yellow", ShapeColour::Yellow}, {"Blue", ShapeColour::Blue},
    {"Purple", ShapeColour::Purple}, {"Orange", ShapeColour::Orange},
};
constexpr kesto::EnumTable<ShapeColour> kColours{"colour", kColourWords};
// Picture files spell them in lower case.
constexpr kesto::EnumWord<ShapeColour> kColourFileWords[]{
    {"red", ShapeColour::Red},       {"yellow", ShapeColour::Yellow}, {"blue", ShapeColour::Blue},
    {"purple", ShapeColour::Purple}, {"orange", ShapeColour::Orange},
};
constexpr kesto::EnumTable<ShapeColour> kColourFiles{"colour", kColourFileWords};

} // namespace

// The int is cast to the enum unchecked, so the table's write decides what an out-of-range colour
// gives.
std::string_view ColourWord(int colour) { return kColours.write(static_cast<ShapeColour>(colour)); }

std::string_view ColourFileWord(int colour) { return kColourFiles.write(static_cast<ShapeColour>(colour)); }

// ---- the shake ----------------------------------------------------------------------------

// Moves the sprite to a random point of a square around the shape each
// frame; the square's half-side follows the shake's envelope.
class ShakeAnimation : public game::NodeAnimation {
public:
    // Only the Warning and Bomb profiles loop. The step holds a weak reference to the shape's
    // alive cell rather than the shape itself, so a step still queued after the shape's deletion
    // does nothing.
    ShakeAnimation(Shape& shape, ShakeKind kind)
        : game::NodeAnimation(shape.Sprite(), Profile(kind).duration), shape_(shape.alive_),
          kind_(kind), profile_(Profile(kind)), random_(shape.Context().Random()) {
        SetLooped(profile_.envelope == ShakeProfile::Looping);
    }

    // For example, a Linear shake lasting 1 s with amplitude 3 has envelope 0.75 at t = 0.25, so d
    // = 2.25 and the sprite lands in [base - 2.25, base + 2.25] on each axis. The second draw
    // picks x and the first picks y, each scaled by GameplayRandom::kMax. The Sine envelope peaks
    // at half the duration.
    void Apply(float) override {
        Shape* shape = Owner();
        Node* sprite = GetNode();
        if (!shape || !sprite)
            return;
        float t = Elapsed();
        float envelope = 1.0f;
        if (profile_.envelope == ShakeProfile::Linear)
            envelope = 1.0f - t / profile_.duration;
        else if (profile_.envelope == ShakeProfile::Sine)
            envelope = std::sin(t * kPi / profile_.duration);
        float d = profile_.amplitude * envelope;
        int first = random_.Draw();
        int second = random_.Draw();
        // shakeBase_ is the truncated body position written by sync_after_step, so the jitter
        // centres on where the body last put the sprite.
        kesto::Vector2f base = shape->shakeBase_;
        float x = base.x - d + 2.0f * d * static_cast<float>(second) / GameplayRandom::kMax;
        float y = base.y - d + 2.0f * d * static_cast<float>(first) / GameplayRandom::kMax;
        shape->MoveSprite(*sprite, {x, y});
    }

    // Clears the shape's flag for this kind, so a later Shake of the same kind can start.
    void OnFinish() override {
        if (Shape* shape = Owner())
            shape->ShakeStopped(kind_);
        game::NodeAnimation::OnFinish();
    }

private:
    // Gives null once the destructor has cleared the cell, or once the cell itself is gone.
    Shape* Owner() const {
        auto alive = shape_.lock();
        return alive ? *alive : nullptr;
    }

    std::weak_ptr<Shape*> shape_;
    ShakeKind kind_;
    ShakeProfile profile_;
    GameplayRandom& random_;
};

// ---- ShapeLife ----------------------------------------------------------------------------

float ShapeLife::GraceTime() const { return gc::kOutsideGraceTime; }

// Time outside accumulates only while the shape stays outside; coming back in resets it, so the
// grace is for continuous time outside. Death needs strictly more than the grace: with a grace of
// 2 s and frames of 0.5 s, the fifth frame outside (2.5 s) kills the shape and the fourth (2.0 s)
// does not. If OnRemove refuses, dead_ stays false and the request is repeated every frame.
void ShapeLife::RunLife(float dt) {
    if (IsOutside()) {
        if (!warning_) {
            warning_ = true;
            SetWarning(true);
        }
        outsideTime_ += dt;
        if (outsideTime_ > GraceTime() && !dead_ && OnRemove()) {
            StartDying();
            dead_ = true;
        }
    } else {
        if (warning_) {
            warning_ = false;
            SetWarning(false);
        }
        outsideTime_ = 0;
    }
}

// The same gate as in RunLife, so repeated kills start dying only once.
void ShapeLife::Die() {
    if (!dead_ && OnRemove()) {
        StartDying();
        dead_ = true;
    }
}

// ---- Shape --------------------------------------------------------------------------------

namespace {

// Only dynamic bodies get the light mass and fixed rotation; static bodies keep the defaults.
physics::BodySettings ShapeBody(const ShapePose& pose, bool dynamic, float gravityScale) {
    physics::BodySettings settings;
    settings.type = dynamic ? physics::BodyType::Dynamic : physics::BodyType::Static;
    settings.position_pixels = pose.position;
    settings.rotation = pose.angle;
    settings.gravity_scale = gravityScale;
    settings.enter_at_origin = true;
    if (dynamic) {
        settings.mass = 0.1f;
        settings.no_inertia = true;
    }
    return settings;
}

} // namespace

// alive_ is the cell that shake steps watch. The sprite position starts truncated to whole pixels,
// matching what sync_after_step produces later.
Shape::Shape(LevelContext& level, kesto::Atom name, const ShapePose& pose, bool dynamic,
             float gravityScale)
    : physics::Circle(level.World(), gc::kShapeRadius * level.Scale(),
                      ShapeBody(pose, dynamic, gravityScale), name),
      level_(&level), serial_(level.NextShapeSerial()), x_(pose.position.x), y_(pose.position.y),
      previousX_(x_), previousY_(y_),
      shakeBase_(pose.position), spritePosition_{std::trunc(x_), std::trunc(y_)},
      alive_(std::make_shared<Shape*>(this)) {}

// The cell is cleared first, so any shake step still queued finds no owner. The sprite is deleted
// here only while the shape still owns it; after StartDying has handed it over, the dying
// animation deletes it.
Shape::~Shape() {
    *alive_ = nullptr;
    kesto::lib3d::node::Node* sprite = sprite_.get();
    if (sprite && shaking_)
        level_->Animations().Stop(sprite, kShakeGroup);
    if (sprite && bombShaking_)
        level_->Animations().Stop(sprite, kBombShakeGroup);
    if (sprite && !spriteHandedOver_)
        delete sprite; // takes itself out of its parent
}

// Shapes outside the coloured family record colour -1 and no ice or bubble flags. The const_cast
// is needed only because AsColoured is non-const.
ShapeSnapshot Shape::Snapshot() const {
    ShapeSnapshot snapshot;
    snapshot.kind = Kind();
    snapshot.colour = IsKind(0) ? Colour() : -1;
    snapshot.x = X();
    snapshot.y = Y();
    if (auto* coloured = const_cast<Shape&>(*this).AsColoured()) {
        snapshot.wasIce = coloured->IsIce();
        snapshot.wasBubble = coloured->IsBubble();
    }
    return snapshot;
}

void Shape::MoveSprite(kesto::lib3d::node::Node& sprite, kesto::Vector2f position) {
    kesto::Vector3f p = sprite.get_position();
    sprite.set_position({position.x, position.y, p.z});
    spritePosition_ = position;
}

// A null sprite is accepted and only unbinds. The sprite starts at the truncated body position.
void Shape::AdoptSprite(kesto::lib3d::node::Node* sprite) {
    sprite_.reset(sprite);
    bind_scene_node(sprite, false);
    spritePosition_ = {std::trunc(x_), std::trunc(y_)};
    if (sprite)
        MoveSprite(*sprite, spritePosition_);
}

bool Shape::CreateSprite(kesto::lib3d::node::Node& root) {
    // Kinds with a picture of their own replace this; a bare sprite still
    // gives the shape a place in the scene.
    auto* sprite = new kesto::lib3d::node::Sprite(kesto::Atom(), FindLayer(root, "CharactersLayer"));
    sprite->set_position({0, 0, kSpriteDepth});
    AdoptSprite(sprite);
    return true;
}

// The previous position is reset too, so the move does not show up as motion between this frame
// and the last.
void Shape::Place(kesto::Vector2f position) {
    set_transform(position, get_angle());
    x_ = position.x;
    y_ = position.y;
    previousX_ = x_;
    previousY_ = y_;
    shakeBase_ = position;
    spritePosition_ = {std::trunc(x_), std::trunc(y_)};
    if (auto* sprite = sprite_.get())
        MoveSprite(*sprite, spritePosition_);
}

// For example, a body at x 120.7 puts the sprite at 120. spritePosition_ follows only while a
// scene node is bound; after the handover it keeps its last value.
void Shape::sync_after_step() {
    physics::Circle::sync_after_step();
    if (has_body()) {
        kesto::Vector2f p = get_body_position();
        x_ = p.x;
        y_ = p.y;
    }
    // The body moved the sprite to these whole pixels (when it has one).
    shakeBase_ = {std::trunc(x_), std::trunc(y_)};
    if (get_scene_node())
        spritePosition_ = shakeBase_;
}

// Runs before the physics moves the body, so the previous and current positions bracket one step's
// motion.
void Shape::Update(float dt) {
    previousX_ = x_;
    previousY_ = y_;
    RunLife(dt);
    age_ += dt;
    young_ = age_ < gc::kYoungPeriod;
}

bool Shape::CanLinkWith(const Shape& other) const {
    return !level_->Linking().AreLinked(*this, other);
}

// Young shapes are never outside. Without a water level, -50 is used. The horizontal band is
// shifted left by the offset and widened by the extra screen width. For example, with field left
// 0, width 640, offset 40, screen width 720 and field width 640, the band is -40 to 680. With
// mana, the top 75 × scale of the field also counts as outside.
bool Shape::IsOutside() const {
    if (young_)
        return false;
    const LevelContext& level = *level_;
    const FieldMetrics& m = level.Metrics();
    const LevelParameters& p = level.Parameters();
    const kesto::Rectf& field = p.fieldRect;
    float water = p.waterLevel ? *p.waterLevel : -50.0f;
    // When the screen is wider than the display the whole field shows;
    // otherwise the visible band is shifted by the field's offset.
    bool wider = level.IsScreenWiderThanDisplay();
    float margin = wider ? 0.0f : m.offsetX;
    float extra = wider ? 0.0f : m.screenWidth - m.fieldWidth;
    float top = level.HasMana() ? 75.0f * m.scale : 0.0f;
    if (water > y_)
        return true;
    if (y_ < field.bottom)
        return true;
    if (x_ < field.left - margin || x_ > field.left - margin + field.width + extra)
        return true;
    return y_ > field.bottom + field.height - top;
}

// The warning shares the main shake group, and turning it off stops only a warning, never a click
// or hint shake. Without a sprite, nothing starts.
void Shape::SetWarning(bool on) {
    game::AnimationPlayer& player = level_->Animations();
    kesto::lib3d::node::Node* sprite = sprite_.get();
    if (on) {
        if (shaking_ && shakeKind_ == ShakeKind::Warning)
            return;
        if (!sprite)
            return;
        shaking_ = true;
        shakeKind_ = ShakeKind::Warning;
        auto step = std::make_unique<ShakeAnimation>(*this, ShakeKind::Warning);
        player.Play(kShakeGroup, std::move(step));
    } else if (shaking_ && shakeKind_ == ShakeKind::Warning) {
        if (sprite)
            player.Stop(sprite, kShakeGroup);
        shaking_ = false;
    }
}

void Shape::ShakeStopped(ShakeKind kind) {
    if (kind == ShakeKind::Bomb)
        bombShaking_ = false;
    else
        shaking_ = false;
}

// Every shake kind except Warning and Bomb is dropped while any main-group shake runs, including a
// warning.
void Shape::Shake(ShakeKind kind) {
    if (kind == ShakeKind::Warning) {
        SetWarning(true);
        return;
    }
    kesto::lib3d::node::Node* sprite = sprite_.get();
    if (kind == ShakeKind::Bomb) {
        if (bombShaking_ || !sprite)
            return;
        bombShaking_ = true;
        level_->Animations().Play(kBombShakeGroup, std::make_unique<ShakeAnimation>(*this, kind));
        return;
    }
    if (shaking_ || !sprite)
        return;
    shaking_ = true;
    shakeKind_ = kind;
    level_->Animations().Play(kShakeGroup, std::make_unique<ShakeAnimation>(*this, kind));
}

// Bound or handed-over sprites report the recorded (possibly jittered) position; otherwise the
// body position is used.
kesto::Vector2f Shape::SpritePosition() const {
    return get_scene_node() || spriteHandedOver_ ? spritePosition_ : kesto::Vector2f{x_, y_};
}

bool Shape::OnRemove() {
    level_->Linking().UnlinkAll(*this);
    return true;
}

// Both shakes are stopped before the handover, so no shake step moves a sprite the dying animation
// owns. If no dying animation exists, the shape keeps the sprite and its destructor deletes it.
// After SetOwnsNode the sprite is unbound, so the body no longer moves it.
void Shape::StartDying() {
    kesto::lib3d::node::Node* sprite = sprite_.get();
    if (!sprite)
        return;
    game::AnimationPlayer& player = level_->Animations();
    if (shaking_) {
        player.Stop(sprite, kShakeGroup);
        shaking_ = false;
    }
    if (bombShaking_) {
        player.Stop(sprite, kBombShakeGroup);
        bombShaking_ = false;
    }
    std::unique_ptr<game::BaseAnimation> dying =
        level_->Pictures().AnimationStep(*sprite, "monsters/dying.anim");
    if (!dying)
        return; // nothing to play: the sprite goes with the shape
    auto* node_step = static_cast<game::NodeAnimation*>(dying.get());
    node_step->SetOwnsNode(true);
    spriteHandedOver_ = true;
    bind_scene_node(nullptr);
    // The flight takes 0.5 s towards the target's world position at the sprite's own depth,
    // running beside the optional reborn animation.
    if (kesto::lib3d::node::Node* target = evolveTarget_.get()) {
        // Flies into what it becomes first, then fades as usual.
        kesto::Vector3f goal = target->get_world_position();
        kesto::Vector3f here = sprite->get_position();
        auto sequence = std::make_unique<game::SequenceAnimation>();
        auto flight = std::make_unique<game::ParallelAnimation>(sprite);
        flight->Add(std::make_unique<game::MoveAnimation>(sprite, 0.5f,
                                                          kesto::Vector3f{goal.x, goal.y, here.z}));
        if (auto reborn = level_->Pictures().AnimationStep(*sprite, "monsters/reborn.anim"))
            flight->Add(std::move(reborn));
        sequence->Append(std::move(flight));
        sequence->Append(std::move(dying));
        // The sequence is keyed on its first step's node, which the last
        // step owns; both go when it ends.
        player.Play(kDyingGroup, std::move(sequence));
        return;
    }
    player.Play(kDyingGroup, std::move(dying));
}

// ---- ColouredShape ------------------------------------------------------------------------

ColouredShape::ColouredShape(LevelContext& level, kesto::Atom name, int colour,
                             const ShapePose& pose, bool dynamic, float gravityScale)
    : Shape(level, name, pose, dynamic, gravityScale), colour_(colour) {}

ColouredShape::~ColouredShape() = default;

// Orange (colour 4) gets the root as parent and its own atlas. If the atlas is missing, no
// animation is loaded and the sprite stays bare. SetGroupable(false) starts the shape without glow
// until RefreshGroup decides.
bool ColouredShape::CreateSprite(kesto::lib3d::node::Node& root) {
    // Red to purple share one atlas under the characters' layer; orange,
    // the bonus colour, has its own and hangs at the top of the scene.
    kesto::lib3d::node::Node* parent = colour_ == 4 ? &root : FindLayer(root, "CharactersLayer");
    auto* sprite = new kesto::lib3d::node::Sprite(kesto::Atom(), parent);
    sprite->set_position({0, 0, kSpriteDepth});
    const LevelPictures& pictures = Context().Pictures();
    const std::string atlas = colour_ == 4 ? "data/monsters/normal_orange.atlas"
                                           : "data/monsters/normal_bpry.atlas";
    // The animation picks the colour's frames of the atlas: without the
    // atlas there is nothing for it to pick.
    if (pictures.Available(atlas)) {
        pictures.SetAtlas(*sprite, atlas);
        animation_ = pictures.LoadAnimation("monsters/normal_" + std::string(ColourFileWord(colour_)) + ".anim");
    }
    if (animation_)
        animation_->bind(*sprite, true);
    AdoptSprite(sprite);
    SetGroupable(false);
    return true;
}

// The animation loops, and it advances only while a sprite exists.
void ColouredShape::Update(float dt) {
    Shape::Update(dt);
    if (animation_ && Sprite())
        animation_->advance_looped(dt);
}

// Every coloured member of the group gets the same size and glow. For example, with a minimum
// group size of 3, a pair stays unlit and a trio glows.
void ColouredShape::RefreshGroup() {
    std::vector<Shape*> group = Context().Linking().GroupOf(*this);
    int size = static_cast<int>(group.size());
    bool groupable = size >= Context().Parameters().minGroupSize;
    for (Shape* member : group) {
        if (ColouredShape* coloured = member->AsColoured()) {
            coloured->groupSize_ = size;
            coloured->SetGroupable(groupable);
        }
    }
}

void ColouredShape::SetGroupable(bool groupable) {
    groupable_ = groupable;
    if (kesto::lib3d::node::Node* sprite = Sprite())
        sprite->set_attribute(kesto::Atom("SpecularLevel"), groupable ? kHighlightOn : 0.0);
}

// The snapshot is taken before Kill, so the record sees the shape as it was at the moment of the
// click.
void ColouredShape::RemoveInGroup(ClickStatistics& stats) {
    stats.Record(Snapshot());
    Kill();
}

// The atlas animation is dropped first, so it no longer drives the sprite once the dying animation
// owns it.
void ColouredShape::StartDying() {
    animation_.reset(); // the dying animation takes the sprite over
    Shape::StartDying();
}

} // namespace tarbell
