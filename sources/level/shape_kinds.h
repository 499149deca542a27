#pragma once
// The shapes that change the rules locally.
//
//   SoapBubble           kind 0, rises (gravity scale -strength)
//   IceCube              kind 0, static, loses one layer per removal
//   Bottle               kind 6, colour 1, gives 15 mana when removed
//   LightningShape       kind 5, fires a wave through its links when clicked
//   Stone                kind 2, static, never dies, never links to a stone
//   IndestructibleShape  kind 3, pushed around but never dies
//   GrayRock             kind 4, never in a group; dies outside the field,
//                        by lightning or by a fish
//
// Bubbles and ice cubes draw extra pictures on layers of their own
// ("BubblesLayer", "FrozenLayer"); those follow the shape's sprite every
// frame and go when the shape starts dying.

#include "kesto/animate/target.h"
#include "level/shape.h"

#include <memory>
#include <vector>

namespace tarbell {

class LevelPictures;
class ShapeFactory;

// Pictures of a special shape that live outside its sprite, on a layer of
// their own, and keep to the sprite's position.
class ShapeOverlay {
public:
    ~ShapeOverlay();
    // Sprites "picture" under the layer, one per entry of scales, each at its
    // depth.
    void Create(const Shape& shape, kesto::lib3d::node::Node& root, const char* layer,
                const std::string& picture,
                const std::vector<std::pair<float, float>>& depthAndScale);
    // Keeps every sprite at the shape's sprite position; depth < 0 keeps
    // each sprite's own depth.
    void Follow(kesto::Vector2f position, float depth = -1.0f);
    std::size_t Count() const;
    // Deletes the first sprite left.
    void RemoveFirst();
    void Clear();

private:
    std::vector<kesto::animate::TargetRef<kesto::lib3d::node::Node>> sprites_;
};

class SoapBubble : public ColouredShape {
public:
    SoapBubble(LevelContext& level, kesto::Atom name, int colour, float strength,
               const ShapePose& pose = {});
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    void sync_after_step() override;
    bool IsBubble() const override { return true; }
    void StartDying() override;
    float Strength() const { return strength_; }
    std::size_t BubbleSprites() const { return bubbles_.Count(); }

private:
    float strength_;
    ShapeOverlay bubbles_;
};

class IceCube : public ColouredShape {
public:
    IceCube(LevelContext& level, kesto::Atom name, int colour, int layers,
            const ShapePose& pose = {});
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    void sync_after_step() override;
    bool CanLinkWith(const Shape& other) const override;
    bool CountsForMonster() const override { return layersLeft_ < 2; }
    void OnLevelWon() override { won_ = true; }
    bool IsIce() const override { return true; }
    bool IsOutside() const override { return false; }
    bool OnRemove() override;
    void StartDying() override;
    int LayersLeft() const { return layersLeft_; }
    std::size_t LayerSprites() const { return layerSprites_.Count(); }

private:
    int layers_;
    // Kept beside the layer pictures so that the rule holds without a scene.
    int layersLeft_;
    bool won_ = false;
    ShapeOverlay layerSprites_;
};

class Bottle : public ColouredShape {
public:
    static constexpr int kColour = 1;
    static constexpr float kManaValue = 15.0f;

    Bottle(LevelContext& level, kesto::Atom name, const ShapePose& pose = {});
    ~Bottle() override;
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    void Update(float dt) override;
    int Kind() const override { return 6; }
    float LinkInset() const override { return 18.0f; }
    float ManaValue() const override { return kManaValue; }
    void RemoveInGroup(ClickStatistics& stats) override;
    void StartDying() override;

private:
    std::unique_ptr<kesto::animate::Animation> bottleAnimation_;
};

class LightningShape : public ColouredShape {
public:
    LightningShape(LevelContext& level, kesto::Atom name, int colour, const ShapePose& pose = {});
    ~LightningShape() override;
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    void Update(float dt) override;
    int Kind() const override { return 5; }
    void StartDying() override;
    bool IsUsed() const { return used_; }
    void SetUsed() { used_ = true; }

private:
    bool used_ = false;
    kesto::animate::TargetRef<kesto::lib3d::node::Node> bombSprite_;
    std::unique_ptr<kesto::animate::Animation> bombAnimation_;
};

class Stone : public Shape {
public:
    Stone(LevelContext& level, kesto::Atom name, int variant, const ShapePose& pose = {});
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    int Kind() const override { return 2; }
    std::string ColourName() const override { return variant_ <= 10 ? "Green" : "Gray"; }
    float LinkInset() const override { return 13.0f; }
    bool CanLinkWith(const Shape& other) const override;
    bool IsOutside() const override { return false; }
    bool OnRemove() override { return false; }
    int Variant() const { return variant_; }

private:
    int variant_;
};

class IndestructibleShape : public Shape {
public:
    IndestructibleShape(LevelContext& level, kesto::Atom name, const ShapePose& pose = {});
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    int Kind() const override { return 3; }
    std::string ColourName() const override { return "Gray"; }
    float LinkInset() const override { return 3.0f; }
    bool IsOutside() const override { return false; }
    bool OnRemove() override { return false; }
};

class GrayRock : public Shape {
public:
    GrayRock(LevelContext& level, kesto::Atom name, const ShapePose& pose = {});
    bool CreateSprite(kesto::lib3d::node::Node& root) override;
    int Kind() const override { return 4; }
    std::string ColourName() const override { return "Gray"; }
    float LinkInset() const override { return -5.0f; }
};

// Whether the picture of that base name (no extension) may be loaded: in
// headless runs a picture that was never generated is skipped.
bool PictureAvailable(const LevelPictures& pictures, const std::string& name);

} // namespace tarbell
