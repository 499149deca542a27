// Fish: their paths, their meals and their end.

#include "level/fish.h"

#include "game/animation/animation_player.h"
#include "game/animation/group_animation.h"
#include "gameplay/balance.h"
#include "gameplay/gameplay_random.h"
#include "kesto/animate/animation.h"
#include "kesto/lib3d/scene/sprite.h"
#include "level/level_context.h"
#include "level/shape.h"

#include <algorithm>
#include <cmath>

namespace tarbell {

namespace {

// Puts the fish in front of the background at 50 and behind nothing of the shapes and links listed
// with it.
constexpr float kDepth = 20.0f;
// Where the mouth sits in the picture, for scale 1: ahead of the centre and
// below it.
constexpr float kMouthAhead = 33.0f;
constexpr float kMouthBelow = 27.0f;
// Scaled by the level's scale on each meal; a shape is eaten when strictly nearer the mouth than
// this.
constexpr float kBiteRadius = 80.0f;
const std::string kDyingGroup = "dyingFish";
const std::string kAtlas = "data/shapes/fish.atlas";

} // namespace

// Three integer draws always come first and the two uniform draws only in arc mode, so the mode
// decides how many values a new fish takes from the generator.
FishPath DrawFishPath(const FieldMetrics& m, GameplayRandom& random, bool waterLevel) {
    const float scale = m.scale;
    FishPath path;
    const int h = random.Draw();
    const int r = random.Draw();
    const int s = random.Draw();
    // An odd draw sends the fish left; an even one sends it right.
    const float direction = r % 2 != 0 ? -1.0f : 1.0f;
    const bool right = direction > 0;
    // The height lies between 150 and 450 before scaling: draw 0 gives 150, draw kMax gives 450.
    path.y = (static_cast<float>(h) / GameplayRandom::kMax * 300.0f + 150.0f) * scale;
    const float u = static_cast<float>(s) / GameplayRandom::kMax;
    if (waterLevel) {
        // Water fish swim 80 to 100 units per second and start just off the side they enter from.
        path.speed = (u * 20.0f + 80.0f) * scale * direction;
        path.x = right ? scale * (-100.0f - m.offsetX)
                       : scale * (m.screenWidth - m.fieldWidth - m.offsetX + 1060.0f);
    } else {
        path.arcMode = true;
        // Arc fish are faster, 150 to 200; phase lies in -100 to 100 and lift in -200 to 20, both
        // scaled.
        path.speed = (u * 50.0f + 150.0f) * scale * direction;
        path.phase = (random.DrawUniform() * 200.0f - 100.0f) * scale;
        path.lift = (random.DrawUniform() * 220.0f - 200.0f) * scale;
        path.x = right ? scale * -200.0f : scale * 1160.0f;
    }
    return path;
}

Fish::Fish(LevelContext& level, const FishPath& path) : level_(level), path_(path) {
    kesto::lib3d::node::Node* root = level_.SceneRoot();
    // Without a scene root the fish has no sprite: it still moves and eats, but PlaceSprite,
    // Contains and PlayDying fall back or do nothing.
    if (!root)
        return;
    auto* sprite = new kesto::lib3d::node::Sprite(kesto::Atom("Fish"), root);
    const LevelPictures& pictures = level_.Pictures();
    // The swim cycle picks frames of the atlas: without it there is nothing
    // to pick.
    if (pictures.Available(kAtlas)) {
        pictures.SetAtlas(*sprite, kAtlas);
        // The animation is loaded only with the atlas, so a missing atlas leaves a plain sprite
        // that never advances.
        animation_ = pictures.LoadAnimation("shapes/fish.anim");
    }
    if (animation_)
        animation_->bind(*sprite, true);
    sprite_.reset(sprite);
    PlaceSprite();
}

Fish::~Fish() {
    // Once PlayDying hands the sprite to the fade animation, that animation deletes it; deleting
    // here too would free it twice.
    if (!spriteHandedOver_)
        delete sprite_.get();
}

void Fish::PlaceSprite() {
    kesto::lib3d::node::Node* sprite = sprite_.get();
    if (!sprite)
        return;
    // The picture faces left: a fish going right is mirrored.
    sprite->set_scale({path_.speed > 0 ? -1.0f : 1.0f, 1.0f, 1.0f});
    sprite->set_rotation({0, 0, angle_});
    sprite->set_position({path_.x, path_.y, kDepth});
}

void Fish::Move(float dt) {
    const float scale = level_.Scale();
    if (!path_.arcMode) {
        path_.x += dt * path_.speed;
        return;
    }
    // The path is a parabola in unscaled units: y = 2h - 0.002h² + lift, highest at h = 500, where
    // y is 500 plus lift.
    const float u = path_.x / scale + dt * path_.speed;
    const float h = u + path_.phase;
    path_.y = (2.0f * h - 0.002f * h * h + path_.lift) * scale;
    path_.x = u * scale;
    // The slope of that parabola, 2 - 0.004h, gives the turn: about 63 degrees up at h = 0, level
    // at h = 500, falling after.
    angle_ = std::atan(2.0f - 0.004f * h);
}

kesto::Vector2f Fish::Mouth() const {
    const float scale = level_.Scale();
    const float direction = path_.speed > 0 ? 1.0f : -1.0f;
    // The offset is 33 ahead (by the swimming direction) and 27 below, then turned by the angle;
    // at angle 0 a right-going fish at scale 1 has its mouth at (x+33, y-27).
    const float ax = kMouthAhead * scale * direction, ay = -kMouthBelow * scale;
    const float c = std::cos(angle_), s = std::sin(angle_);
    return {path_.x + ax * c - ay * s, path_.y + ax * s + ay * c};
}

Fish::Meal Fish::Eat() {
    Meal meal;
    const kesto::Vector2f mouth = Mouth();
    const float reach = kBiteRadius * level_.Scale();
    for (const auto& shape : level_.Shapes()) {
        if (shape->IsDead())
            continue;
        // Ice cubes are passed over without being asked to die.
        if (ColouredShape* coloured = shape->AsColoured(); coloured && coloured->IsIce())
            continue;
        kesto::Vector2f d = shape->Position() - mouth;
        if (d.x * d.x + d.y * d.y >= reach * reach)
            continue;
        // The target is set before Kill so a dying shape flies into the fish; shapes that refuse
        // to die still keep the target.
        shape->SetEvolveTarget(sprite_.get()); // it flies into the fish
        shape->Kill();                         // stones and the like refuse
        // Only shapes that really died count, and of them shapes of kind 1 count as monsters.
        if (shape->IsDead()) {
            ++meal.shapes;
            if (shape->Kind() == 1)
                ++meal.monsters;
        }
    }
    return meal;
}

Fish::Meal Fish::Update(float dt) {
    if (animation_ && sprite_)
        animation_->advance_looped(dt);
    Move(dt);
    PlaceSprite();
    // After the level ends the fish keep moving and animating but eat nothing.
    return level_.IsEnded() ? Meal{} : Eat();
}

bool Fish::IsFinished() const {
    const FieldMetrics& m = level_.Metrics();
    if (path_.speed > 0)
        return path_.x > (m.screenWidth - m.fieldWidth - m.offsetX) + 1060.0f * m.scale;
    return path_.x < -100.0f * m.scale - m.offsetX;
}

bool Fish::Contains(kesto::Vector2f point) const {
    kesto::Vector2f size{kWidth, kHeight};
    // Uses the drawn sprite size when it is positive, else the 160 by 124 frame; the rectangle is
    // not turned with the fish.
    if (auto* sprite = dynamic_cast<kesto::lib3d::node::Sprite*>(sprite_.get())) {
        kesto::Vector2f drawn = sprite->get_size();
        if (drawn.x > 0 && drawn.y > 0)
            size = drawn;
    }
    return std::fabs(point.x - path_.x) <= size.x * 0.5f &&
           std::fabs(point.y - path_.y) <= size.y * 0.5f;
}

void Fish::PlayDying() {
    kesto::lib3d::node::Node* sprite = sprite_.get();
    if (!sprite)
        return;
    // Jumps up a little, then vanishes.
    const float scale = level_.Scale();
    auto leap = game::MoveAnimation::By(sprite, 0.5f, {0.0f, 40.0f * scale, 0.0f});
    auto fade = std::make_unique<game::FadeAnimation>(sprite, 0.1f, true);
    fade->SetOwnsNode(true);
    // Set before handing over, so the destructor leaves the sprite to the fade, which owns it.
    spriteHandedOver_ = true;
    // Drops the swim cycle so nothing advances a sprite the dying sequence now moves.
    animation_.reset();
    // The leap (0.5 s, 40 units up) runs first, then a 0.1 s fade that ends by deleting the
    // sprite.
    level_.Animations().Play(
        kDyingGroup, std::make_unique<game::SequenceAnimation>(std::move(leap), std::move(fade)));
}

void FishSchool::Update(float dt) {
    // Removal comes before moving, so a fish that passes the edge this frame is still updated and
    // removed only on the next frame.
    fishes.erase(std::remove_if(fishes.begin(), fishes.end(),
                                [](const auto& fish) { return fish->IsFinished(); }),
                 fishes.end());
    // By index: a fish's meal may end the level, never add or drop a fish.
    for (std::size_t i = 0; i < fishes.size(); ++i) {
        Fish::Meal meal = fishes[i]->Update(dt);
        shapesEaten += meal.shapes;
        monstersEaten += meal.monsters;
    }
}

bool FishSchool::Tap(float x, float y) {
    // Fish are searched in creation order, so overlapping fish give up the oldest first.
    auto hit = std::find_if(fishes.begin(), fishes.end(), [&](const auto& fish) {
        return fish->Contains({x, y});
    });
    if (hit == fishes.end())
        return false;
    (*hit)->PlayDying();
    // The fish is deleted right after PlayDying; its sprite lives on in the dying animation.
    fishes.erase(hit);
    return true;
}

} // namespace tarbell
