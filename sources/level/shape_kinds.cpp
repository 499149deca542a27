// Soap bubbles, ice cubes, bottles, lightning shapes, stones,
// indestructible shapes and gray rocks.

#include "level/shape_kinds.h"

#include "kesto/animate/animation.h"
#include "kesto/lib3d/scene/sprite.h"
#include "level/click_statistics.h"
#include "level/level_context.h"
#include "level/shape_factory.h"

#include <algorithm>
#include <cmath>

namespace tarbell {

namespace {

// Depth of the main sprite of stones, indestructible shapes and gray rocks, and the base from
// which ice layer depths are counted.
constexpr float kSpriteDepth = 10.0f;
// Depth of the first bubble picture, and the depth every bubble picture is moved to after each
// physics step.
constexpr float kBubbleDepth = 9.5f;
constexpr float kLayerStep = 0.05f;  // depth between stacked pictures
constexpr float kLayerShrink = 0.1f; // each further picture is this much smaller
// Ice pictures sit this much below kSpriteDepth, so with 3 layers they get depths 9.8, 9.85 and
// 9.9.
constexpr float kIceDepthOffset = -0.2f;
// Atlas of the lightning shape's bomb; frames are only set up when the pictures report this file
// available.
const std::string kBombAtlas = "data/shapes/bomb.atlas";

// Searches below root for the node of that name and falls back to root itself, so overlays still
// get a parent when the scene has no such layer.
kesto::lib3d::node::Node& FindLayer(kesto::lib3d::node::Node& root, const char* name) {
    kesto::lib3d::node::Node* layer = root.find_node(kesto::Atom(name), true);
    return layer ? *layer : root;
}

// A sprite showing a picture file, when the picture may be loaded.
kesto::lib3d::node::Sprite* PictureSprite(const LevelContext& level, kesto::Atom name,
                                          kesto::lib3d::node::Node& parent,
                                          const std::string& picture, kesto::Vector3f position) {
    // The sprite is made even when the picture cannot be loaded; it then has no source but still
    // holds a position, so callers can adopt or move it all the same.
    auto* sprite = new kesto::lib3d::node::Sprite(name, &parent);
    sprite->set_position(position);
    if (PictureAvailable(level.Pictures(), picture))
        sprite->set_src(kesto::FilesystemString(picture));
    return sprite;
}

} // namespace

// In Required mode the answer is yes without looking at the files; otherwise the base name counts
// as available when it is available with any of six picture extensions.
bool PictureAvailable(const LevelPictures& pictures, const std::string& name) {
    if (pictures.Mode() == PictureMode::Required)
        return true;
    static constexpr const char* kSuffixes[] = {".png", ".jpg", ".bmp", ".gif", ".ppm", ".pvr"};
    return std::any_of(std::begin(kSuffixes), std::end(kSuffixes),
                       [&](const char* suffix) { return pictures.Available(name + suffix); });
}

// ---- ShapeOverlay ---------------------------------------------------------------------------

ShapeOverlay::~ShapeOverlay() {
    Clear();
}

// Clears first, so a second call replaces the earlier pictures instead of stacking more. Each
// depth and scale pair gives one sprite at the shape's sprite position, scaled in x and y only.
void ShapeOverlay::Create(const Shape& shape, kesto::lib3d::node::Node& root, const char* layer,
                          const std::string& picture,
                          const std::vector<std::pair<float, float>>& depthAndScale) {
    Clear();
    kesto::lib3d::node::Node& parent = FindLayer(root, layer);
    kesto::Vector2f at = shape.SpritePosition();
    for (const auto& [depth, scale] : depthAndScale) {
        kesto::lib3d::node::Sprite* sprite =
            PictureSprite(shape.Context(), kesto::Atom(), parent, picture, {at.x, at.y, depth});
        sprite->set_scale({scale, scale, 1.0f});
        sprites_.emplace_back(sprite);
    }
}

// Only sprites that still exist are moved; references the scene has dropped give null and are
// passed over.
void ShapeOverlay::Follow(kesto::Vector2f position, float depth) {
    for (const auto& ref : sprites_)
        if (kesto::lib3d::node::Node* sprite = ref.get()) {
            // A negative depth keeps the depth each sprite got in Create, which is how ice layers
            // keep their order.
            float z = depth < 0 ? sprite->get_position().z : depth;
            sprite->set_position({position.x, position.y, z});
        }
}

// Counts live sprites only, so it can be lower than the number of entries.
std::size_t ShapeOverlay::Count() const {
    return static_cast<std::size_t>(std::count_if(
        sprites_.begin(), sprites_.end(), [](const auto& ref) { return ref.get() != nullptr; }));
}

// Entries whose sprite is gone are erased on the way, and at most one live sprite is deleted; an
// empty list is left as it is.
void ShapeOverlay::RemoveFirst() {
    while (!sprites_.empty()) {
        kesto::lib3d::node::Node* sprite = sprites_.front().get();
        sprites_.erase(sprites_.begin());
        if (sprite) {      // skips sprites the scene already dropped
            delete sprite; // takes itself out of its layer
            return;
        }
    }
}

void ShapeOverlay::Clear() {
    // Deleting a null pointer does nothing, so dropped sprites need no check before the list is
    // emptied.
    for (const auto& ref : sprites_)
        delete ref.get();
    sprites_.clear();
}

// ---- SoapBubble ---------------------------------------------------------------------------------

// It rises, a double bubble twice as fast.
SoapBubble::SoapBubble(LevelContext& level, kesto::Atom name, int colour, float strength,
                       const ShapePose& pose)
    : ColouredShape(level, name, colour, pose, true, -strength), strength_(strength) {}

// One bubble picture per whole unit of strength, at least one: strength 2.5 gives two, at depth
// 9.5 with scale 1 and at 9.55 with scale 0.9; strength 0.5 gives one.
bool SoapBubble::CreateSprite(kesto::lib3d::node::Node& root) {
    ColouredShape::CreateSprite(root);
    int count = std::max(static_cast<int>(std::floor(strength_)), 1);
    std::vector<std::pair<float, float>> pictures;
    for (int i = 0; i < count; ++i)
        pictures.emplace_back(kBubbleDepth + kLayerStep * i, 1.0f - kLayerShrink * i);
    bubbles_.Create(*this, root, "BubblesLayer", "data/shapes/bubble", pictures);
    return true;
}

void SoapBubble::sync_after_step() {
    ColouredShape::sync_after_step();
    // Passing kBubbleDepth puts every bubble picture at depth 9.5 after each step, whatever depth
    // CreateSprite gave it.
    bubbles_.Follow(SpritePosition(), kBubbleDepth);
}

void SoapBubble::StartDying() {
    bubbles_.Clear(); // the bubble pops at once
    ColouredShape::StartDying();
}

// ---- IceCube ------------------------------------------------------------------------------------

// Frozen where it was placed: a static body.
IceCube::IceCube(LevelContext& level, kesto::Atom name, int colour, int layers,
                 const ShapePose& pose)
    : ColouredShape(level, name, colour, pose, false), layers_(layers),
      layersLeft_(std::max(layers, 1)) {}

// One picture per layer left, the largest and nearest first; 3 layers give scales 1, 0.9 and 0.8.
bool IceCube::CreateSprite(kesto::lib3d::node::Node& root) {
    ColouredShape::CreateSprite(root);
    std::vector<std::pair<float, float>> pictures;
    for (int i = 0; i < layersLeft_; ++i)
        pictures.emplace_back(kSpriteDepth + kLayerStep * i + kIceDepthOffset,
                              1.0f - kLayerShrink * i);
    layerSprites_.Create(*this, root, "FrozenLayer", "data/shapes/ice_cube", pictures);
    return true;
}

void IceCube::sync_after_step() {
    ColouredShape::sync_after_step();
    // No depth is passed, so each layer keeps its own depth from CreateSprite.
    layerSprites_.Follow(SpritePosition());
}

bool IceCube::CanLinkWith(const Shape& other) const {
    if (!ColouredShape::CanLinkWith(other))
        return false;
    // AsColoured is not const, hence the cast; a shape that is not coloured gives null and may
    // link.
    ColouredShape* coloured = const_cast<Shape&>(other).AsColoured();
    return !(coloured && coloured->IsIce());
}

bool IceCube::OnRemove() {
    // Links are dropped on every removal, also when the cube stays, so a melted cube is no longer
    // tied to its group.
    Context().Linking().UnlinkAll(*this);
    // Once the level is won every layer goes at once and the cube is removed.
    if (won_) {
        layerSprites_.Clear();
        layersLeft_ = 0;
    }
    // True removes the shape. With 3 layers the first removal leaves 2 and keeps the cube, the
    // second leaves 1 and keeps it, the third removes it.
    if (layersLeft_ < 2)
        return true;
    // One layer melts; the cube stays, loose from its neighbours.
    layerSprites_.RemoveFirst();
    --layersLeft_;
    return false;
}

void IceCube::StartDying() {
    layerSprites_.Clear();
    ColouredShape::StartDying();
}

// ---- Bottle -------------------------------------------------------------------------------------

Bottle::Bottle(LevelContext& level, kesto::Atom name, const ShapePose& pose)
    : ColouredShape(level, name, kColour, pose) {}

Bottle::~Bottle() = default;

bool Bottle::CreateSprite(kesto::lib3d::node::Node& root) {
    ColouredShape::CreateSprite(root);
    // Without a sprite no bottle picture or animation is made, and Update then advances nothing;
    // the bottle picture sits at 0, 0, -0.2 under the shape's sprite.
    if (kesto::lib3d::node::Node* sprite = Sprite()) {
        kesto::lib3d::node::Sprite* bottle = PictureSprite(
            Context(), kesto::Atom("Bottle"), *sprite, "data/shapes/bottle", {0, 0, -0.2f});
        // The animation may fail to load; binding and advancing only happen when it did.
        bottleAnimation_ = Context().Pictures().LoadAnimation("shapes/bottle.anim");
        if (bottleAnimation_)
            bottleAnimation_->bind(*bottle, true);
    }
    return true;
}

void Bottle::Update(float dt) {
    ColouredShape::Update(dt);
    if (bottleAnimation_ && Sprite())
        bottleAnimation_->advance_looped(dt);
}

void Bottle::RemoveInGroup(ClickStatistics& stats) {
    // The mana itself comes with the group's removal (ManaValue); the
    // bottle only shows where it goes.
    LevelContext& level = Context();
    // The flying bottle needs both mana in the level and a HUD; the power-up count and the kill
    // happen either way.
    if (level.HasMana())
        if (LevelHud* hud = level.Hud())
            hud->FlyBottle(SpritePosition());
    ++stats.current.powerUps;
    Kill();
}

void Bottle::StartDying() {
    // Dropped before the base class starts dying, so Update no longer advances it.
    bottleAnimation_.reset();
    ColouredShape::StartDying();
}

// ---- LightningShape ----------------------------------------------------------------------------

LightningShape::LightningShape(LevelContext& level, kesto::Atom name, int colour,
                               const ShapePose& pose)
    : ColouredShape(level, name, colour, pose) {}

LightningShape::~LightningShape() = default;

bool LightningShape::CreateSprite(kesto::lib3d::node::Node& root) {
    ColouredShape::CreateSprite(root);
    // Without a sprite there is no bomb and no shake, yet the call still reports success.
    kesto::lib3d::node::Node* sprite = Sprite();
    if (!sprite)
        return true;
    auto* bomb = new kesto::lib3d::node::Sprite(kesto::Atom("Bomb"), sprite);
    bomb->set_position({0, 0, -0.5f});
    const LevelPictures& pictures = Context().Pictures();
    // Update checks this reference before it advances the bomb animation.
    bombSprite_.reset(bomb);
    // The animation picks frames of the atlas: without it there is nothing
    // to pick.
    if (pictures.Available(kBombAtlas)) {
        pictures.SetAtlas(*bomb, kBombAtlas);
        bombAnimation_ = pictures.LoadAnimation("shapes/bomb.anim");
    }
    if (bombAnimation_)
        bombAnimation_->bind(*bomb, true);
    // The bomb shake starts whether or not the atlas was available.
    Shake(ShakeKind::Bomb);
    return true;
}

void LightningShape::Update(float dt) {
    ColouredShape::Update(dt);
    if (bombAnimation_ && bombSprite_)
        bombAnimation_->advance_looped(dt);
}

void LightningShape::StartDying() {
    bombAnimation_.reset();
    ColouredShape::StartDying();
}

// ---- obstacles ----------------------------------------------------------------------------------

Stone::Stone(LevelContext& level, kesto::Atom name, int variant, const ShapePose& pose)
    : Shape(level, name, pose, false), variant_(variant) {}

bool Stone::CreateSprite(kesto::lib3d::node::Node& root) {
    // The picture follows the variant, as in data/stones/stone3 for variant 3, placed at the
    // body's position at kSpriteDepth.
    kesto::Vector2f at = Position();
    AdoptSprite(PictureSprite(Context(), kesto::Atom(), root,
                              "data/stones/stone" + std::to_string(variant_),
                              {at.x, at.y, kSpriteDepth}));
    return true;
}

bool Stone::CanLinkWith(const Shape& other) const {
    // Kind 2 is the stone kind, so two stones never link; the base rules are checked first.
    return Shape::CanLinkWith(other) && other.Kind() != 2;
}

IndestructibleShape::IndestructibleShape(LevelContext& level, kesto::Atom name,
                                         const ShapePose& pose)
    : Shape(level, name, pose, true) {}

bool IndestructibleShape::CreateSprite(kesto::lib3d::node::Node& root) {
    kesto::Vector2f at = Position();
    AdoptSprite(PictureSprite(Context(), kesto::Atom(), root, "data/shapes/indestructible",
                              {at.x, at.y, kSpriteDepth}));
    return true;
}

GrayRock::GrayRock(LevelContext& level, kesto::Atom name, const ShapePose& pose)
    : Shape(level, name, pose, true) {}

bool GrayRock::CreateSprite(kesto::lib3d::node::Node& root) {
    kesto::Vector2f at = Position();
    AdoptSprite(PictureSprite(Context(), kesto::Atom(), root, "data/shapes/gray",
                              {at.x, at.y, kSpriteDepth}));
    return true;
}

// ---- registration -------------------------------------------------------------------------------

void RegisterSpecialShapeKinds(ShapeFactory& factory) {
    factory.Register(ShapeKind::SoapBubble, [](LevelContext& level, const ShapeRecipe& r,
                                               kesto::Atom name, const ShapePose& pose) {
        // A recipe strength of zero or below makes a bubble of strength 1.
        return std::make_unique<SoapBubble>(level, name, r.colour,
                                            r.strength > 0 ? r.strength : 1.0f, pose);
    });
    factory.Register(ShapeKind::IceCube, [](LevelContext& level, const ShapeRecipe& r,
                                            kesto::Atom name, const ShapePose& pose) {
        // The layer count goes through as given; IceCube raises anything below 1 to one layer
        // left.
        return std::make_unique<IceCube>(level, name, r.colour, r.layers, pose);
    });
    factory.Register(ShapeKind::Bottle, [](LevelContext& level, const ShapeRecipe&,
                                           kesto::Atom name, const ShapePose& pose) {
        return std::make_unique<Bottle>(level, name, pose);
    });
    factory.Register(ShapeKind::Lightning, [](LevelContext& level, const ShapeRecipe& r,
                                              kesto::Atom name, const ShapePose& pose) {
        return std::make_unique<LightningShape>(level, name, r.colour, pose);
    });
    factory.Register(ShapeKind::Stone, [](LevelContext& level, const ShapeRecipe& r,
                                          kesto::Atom name, const ShapePose& pose) {
        // Only stones read the recipe's variant; bottles, indestructible shapes and gray rocks
        // ignore the recipe.
        return std::make_unique<Stone>(level, name, r.variant, pose);
    });
    factory.Register(ShapeKind::Indestructible, [](LevelContext& level, const ShapeRecipe&,
                                                   kesto::Atom name, const ShapePose& pose) {
        return std::make_unique<IndestructibleShape>(level, name, pose);
    });
    factory.Register(ShapeKind::GrayRock, [](LevelContext& level, const ShapeRecipe&,
                                             kesto::Atom name, const ShapePose& pose) {
        return std::make_unique<GrayRock>(level, name, pose);
    });
}

} // namespace tarbell
