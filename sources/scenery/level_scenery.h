#pragma once
// The scenery behind a level: the background picture of its type, drifting
// clouds by day, islands, trees, the sun or the moon from the level file's
// decoration items, and the water (a moving surface, or the underwater
// scene). The same scenery, built from a decoration document alone, serves
// as the animated background of the menus.
//
// Depths (larger is farther): background 50, sun and moon 49.5, clouds
// 47-49, sky decorations from 40 towards the field, land decorations from
// 30, so later items of a file are drawn in front of earlier ones.
//
// The nodes are put under the scene root given to Attach and belong to it;
// the scenery keeps pointers to them and must go before that root clears
// its children. Randomness (cloud heights, places and speeds) comes from
// the gameplay generator, so a seeded game draws the same sky. Main thread
// only.

#include "gameplay/field_metrics.h"
#include "gameplay/level_loader.h"
#include "kesto/math.h"
#include "level/level_services.h"

#include <memory>
#include <string>
#include <vector>

namespace tarbell {
class GameplayRandom;
}

namespace kesto::lib3d::node {
class Node;
class Sprite;
} // namespace kesto::lib3d::node

namespace tarbell {

class WaterScene;

struct ScenerySetup {
    FieldMetrics metrics;
    // The size of the picture the level is shown in, design pixels (the
    // screen camera's size); zero means the metrics' screen size. The
    // background is made to cover all of it.
    kesto::Vector2f displaySize{0, 0};
    GameplayRandom* random = nullptr; // null: GameplayRandom::Shared()
    PictureMode pictures = PictureMode::Required;
};

class DecorationsScenery : public LevelScenery {
public:
    static constexpr float kBackgroundDepth = 50.0f;
    static constexpr float kCelestialDepth = 49.5f;
    static constexpr float kLandDepth = 30.0f;
    static constexpr float kSkyDepth = 40.0f;
    // The drawn size of a background picture, used until the picture is
    // read (the pictures are drawn this size).
    static constexpr float kBackgroundPictureSize = 1024.0f;
    static constexpr float kCloudPictureWidth = 256.0f;

    // decorations: copied; waterLevel: the shared height the level moves
    // (the decorations' own when null).
    DecorationsScenery(const LevelDecorations& decorations, std::shared_ptr<const float> waterLevel,
                       const ScenerySetup& setup);
    ~DecorationsScenery() override;

    void Attach(kesto::lib3d::node::Node& sceneRoot) override;
    void Update(float dt) override;

    // What Attach built, for hosts and tests.
    kesto::lib3d::node::Sprite* Background() const { return background_.node; }
    const std::string& BackgroundPicture() const { return background_.picture; }
    struct Cloud {
        kesto::lib3d::node::Sprite* node;
        float speed; // field units per second, to the left
    };
    struct Piece {
        kesto::lib3d::node::Sprite* node;
        std::string picture; // without extension
    };
    const std::vector<Cloud>& Clouds() const { return clouds_; }
    // Every decoration item shown, in file order.
    const std::vector<Piece>& Items() const { return items_; }
    WaterScene* WaterView() const { return water_.get(); }
    kesto::Vector3f Tint() const { return tint_; }

private:
    void AttachWater(kesto::lib3d::node::Node& root);
    void AttachBackground(kesto::lib3d::node::Node& root);
    void AttachClouds(kesto::lib3d::node::Node& root, bool withWater);
    void AttachItems(kesto::lib3d::node::Node& root);
    // A picture node under root. Sprites clamp their picture at its edges,
    // so a scaled or turned picture shows no seam from its opposite edge.
    Piece NewPicture(kesto::lib3d::node::Node& root, const char* name, const std::string& picture);
    // The visible part of the display in field units: left, right, top.
    float VisibleLeft() const;
    float VisibleRight() const;
    float VisibleTop() const;

    LevelDecorations decorations_;
    std::shared_ptr<const float> waterLevel_;
    ScenerySetup setup_;
    kesto::Vector3f tint_{1, 1, 1};
    Piece background_{nullptr, {}};
    std::vector<Cloud> clouds_;
    std::vector<Piece> items_;
    std::unique_ptr<WaterScene> water_;
    float landDepth_ = kLandDepth;
    float skyDepth_ = kSkyDepth;
};

// The scenery the game screen hands its level (LevelHost::CreateScenery):
// water follows the level's water.
std::unique_ptr<LevelScenery> CreateLevelScenery(const LevelDecorations& decorations,
                                                 tarbell::Water& water, const ScenerySetup& setup);
// A menu's animated background from its decoration document
// ("data/decorations/mainmenu.xml"), read through the level loader. A
// broken document throws GluckBadResource naming the file; the log names
// the layer and item at fault.
std::unique_ptr<DecorationsScenery> LoadDecorationsScenery(const std::string& document,
                                                           const ScenerySetup& setup);

} // namespace tarbell
