// Monsters.

#include "level/monster.h"

#include "level/click_statistics.h"
#include "level/level_context.h"
#include "level/shape_factory.h"

#include "game/animation/animation_player.h"
#include "game/animation/base_animation.h"

#include "kesto/animate/animation.h"
#include "kesto/lib3d/scene/sprite.h"

namespace tarbell {

namespace {

constexpr float kMonsterDepth = 9.5f;
// Shapes jitter their sprite in this animation group (shape.cpp).
const std::string kShakeGroup = "shake";

} // namespace

// Monsters are built only through RegisterMonsterKind's factory or directly with a colour and
// pose.
Monster::Monster(LevelContext& level, kesto::Atom name, int colour, const ShapePose& pose)
    : ColouredShape(level, name, colour, pose) {}

Monster::~Monster() = default;

bool Monster::CreateSprite(kesto::lib3d::node::Node& root) {
    // Monsters hang at the top of the scene, in front of the plain shapes.
    auto* sprite = new kesto::lib3d::node::Sprite(kesto::Atom(), &root);
    sprite->set_position({0, 0, kMonsterDepth});
    const LevelPictures& pictures = Context().Pictures();
    // One atlas per colour. When it is missing, the sprite is still adopted but has no atlas or
    // idle animation.
    const std::string atlas = "data/monsters/monster_" + std::string(ColourFileWord(Colour())) + ".atlas";
    if (pictures.Available(atlas)) {
        pictures.SetAtlas(*sprite, atlas);
        animation_ = pictures.LoadAnimation("monsters/monster.anim");
    }
    if (animation_)
        animation_->bind(*sprite, true);
    AdoptSprite(sprite);
    SetGroupable(false);
    // The birth animation is played only when AnimationStep returns one.
    if (std::unique_ptr<game::BaseAnimation> born =
            pictures.AnimationStep(*sprite, "monsters/monster_born.anim"))
        Context().Animations().Play("born", std::move(born));
    return true;
}

void Monster::Update(float dt) {
    ColouredShape::Update(dt);
    // ReleaseSprite and StartDying reset animation_, so it never drives a sprite the monster has
    // given up.
    if (animation_ && Sprite())
        animation_->advance_looped(dt);
}

// collected_ is set before Kill only when TakeMonster accepts the monster, so OnRemove and
// StartDying see it.
void Monster::RemoveInGroup(ClickStatistics& stats) {
    ++stats.current.monstersRemoved;
    stats.Record(Snapshot());
    if (Context().Events().TakeMonster(*this))
        collected_ = true;
    Kill();
}

// Returns null without a sprite. Otherwise the jitter and idle animation stop, and
// AdoptSprite(nullptr) drops the shape's hold on the node before it is returned.
kesto::lib3d::node::Node* Monster::ReleaseSprite() {
    kesto::lib3d::node::Node* sprite = Sprite();
    if (!sprite)
        return nullptr;
    // A jitter still running would keep moving the sprite wherever it goes.
    Context().Animations().Stop(sprite, kShakeGroup);
    animation_.reset();
    AdoptSprite(nullptr);
    return sprite;
}

// Only an uncollected monster plays the cue and is reported lost. The base OnRemove decides the
// result either way.
bool Monster::OnRemove() {
    LevelContext& level = Context();
    if (!collected_) {
        level.PlayCue("data/sounds/monster_died");
        level.Events().OnMonsterLost(*this);
    }
    return Shape::OnRemove();
}

// A collected monster skips the base dying, so nothing is played on the bar's sprite.
void Monster::StartDying() {
    if (collected_)
        return;
    animation_.reset(); // the dying animation takes the sprite over
    ColouredShape::StartDying();
}

// Each recipe of ShapeKind::Monster yields a Monster of the recipe's colour.
void RegisterMonsterKind(ShapeFactory& factory) {
    factory.Register(ShapeKind::Monster, [](LevelContext& level, const ShapeRecipe& recipe,
                                            kesto::Atom name, const ShapePose& pose) {
        return std::make_unique<Monster>(level, name, recipe.colour, pose);
    });
}

} // namespace tarbell
