/*
 * Builds and animates a level's backdrop. The constructor only settles where the water height
 * comes from and how big the display is. Attach creates every sprite under the given root in a
 * fixed order: tint first, then water, background, clouds (by day only) and the decoration items.
 * Update then moves the water and scrolls each cloud to the left, wrapping it around the visible
 * span. Item depths come from two counters that each placed item lowers.
 */
#include "scenery/level_scenery.h"

#include "gameplay/gameplay_random.h"
#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/resource/filesystem_string.h"
#include "level/field_pointer.h"
#include "level/water.h"
#include "scenery/decoration_asset.h"
#include "scenery/scenery_files.h"
#include "scenery/water_scene.h"

#include <algorithm>
#include <cmath>

namespace tarbell {

namespace {

using kesto::lib3d::node::Node;
using kesto::lib3d::node::Sprite;

constexpr kesto::Vector3f kNightTint{0.2f, 0.2f, 0.4f};
// A little lighter than the decorations' tint, so the surface still reads.
constexpr kesto::Vector3f kWaterNightTint{0.3f, 0.32f, 0.55f};
constexpr int kCloudCount = 4;
constexpr float kSkyStep = 0.01f;    // depth between two sky decorations
constexpr float kLandStep = 0.2f;    // depth between two land decorations
constexpr float kCoverMargin = 2.0f; // pixels the background reaches past the display

} // namespace

DecorationsScenery::DecorationsScenery(const LevelDecorations& decorations,
                                       std::shared_ptr<const float> waterLevel,
                                       const ScenerySetup& setup)
    : decorations_(decorations), waterLevel_(std::move(waterLevel)), setup_(setup) {
    // The water height comes from the caller's shared height, else from the decorations' own, else
    // a fixed -50. Because -50 is not above 0, AttachWater then draws no surface.
    if (!waterLevel_)
        waterLevel_ =
            decorations_.waterLevel ? decorations_.waterLevel : std::make_shared<float>(-50.0f);
    // When either dimension is zero or negative, both are replaced by the metrics' screen size.
    if (setup_.displaySize.x <= 0 || setup_.displaySize.y <= 0)
        setup_.displaySize = {setup_.metrics.screenWidth, setup_.metrics.screenHeight};
}

DecorationsScenery::~DecorationsScenery() = default;

float DecorationsScenery::VisibleLeft() const {
    // The left edge is the negated effective horizontal offset for this display width. The right
    // edge adds the display width, and the top is the display height; the bottom is taken as 0.
    return -tarbell::EffectiveOffsetX(setup_.metrics, setup_.displaySize.x);
}
float DecorationsScenery::VisibleRight() const {
    return VisibleLeft() + setup_.displaySize.x;
}
float DecorationsScenery::VisibleTop() const {
    return setup_.displaySize.y;
}

DecorationsScenery::Piece DecorationsScenery::NewPicture(Node& root, const char* name,
                                                         const std::string& picture) {
    auto* sprite = new Sprite(kesto::Atom(name), &root);
    // In optional mode a missing picture leaves a sprite with no source. Its size may then read as
    // zero, which is why callers fall back to fixed picture sizes.
    if (PictureAvailable(picture, setup_.pictures))
        sprite->set_src(kesto::FilesystemString(picture));
    return {sprite, picture};
}

void DecorationsScenery::Attach(Node& sceneRoot) {
    const bool night = decorations_.backgroundType == BackgroundType::Night;
    // tint_ is set before any Attach step because they all read it; AttachWater compares it with
    // white to decide on the night water tint.
    tint_ = night ? kNightTint : kesto::Vector3f{1, 1, 1};
    AttachWater(sceneRoot);
    AttachBackground(sceneRoot);
    if (decorations_.backgroundType == BackgroundType::Day)
        AttachClouds(sceneRoot, water_ != nullptr);
    AttachItems(sceneRoot);
}

void DecorationsScenery::AttachWater(Node& root) {
    const float scale = setup_.metrics.scale;
    const bool optional = setup_.pictures == PictureMode::Optional;
    if (decorations_.backgroundType == BackgroundType::Underwater) {
        // In required mode the underwater scene is made outright. In optional mode it is made only
        // when its scene file exists.
        if (!optional || FileAvailable("data/decorations/underwater.scene", setup_.pictures))
            water_ = WaterScene::CreateUnderwater(root, scale);
    } else if (*waterLevel_ > 0.0f) {
        // Headless hosts without the drawn pictures show no water.
        if (!optional || PictureAvailable("data/decorations/water1", setup_.pictures))
            water_ = WaterScene::CreateSurface(root, waterLevel_, scale);
    }
    // Bright water would glare in a dark night scene.
    if (water_ && !(tint_ == kesto::Vector3f{1, 1, 1}))
        water_->Tint(kWaterNightTint);
}

void DecorationsScenery::AttachBackground(Node& root) {
    const FieldMetrics& m = setup_.metrics;
    // Any type other than Night or Underwater uses "main_bg".
    const char* name = decorations_.backgroundType == BackgroundType::Night ? "main_bg_night"
                       : decorations_.backgroundType == BackgroundType::Underwater
                           ? "main_bg_underwater"
                           : "main_bg";
    background_ = NewPicture(root, "Background", std::string("data/decorations/") + name);
    Sprite& background = *background_.node;
    background.set_color(tint_);

    // Centred over the field, drawn a little larger than the picture. A
    // display wider or taller than that (a wide window) still gets covered:
    // the picture then centres on the display and grows to reach its edges.
    float x = 480.0f * m.scale;
    const float y = m.extraHeight * 0.5f + 320.0f * m.scale;
    float k = m.backgroundCoefficient;
    kesto::Vector2f size = background.get_size();
    if (size.x <= 0 || size.y <= 0)
        size = {kBackgroundPictureSize, kBackgroundPictureSize};
    const float left = VisibleLeft() - kCoverMargin, right = VisibleRight() + kCoverMargin;
    const float bottom = -kCoverMargin, top = VisibleTop() + kCoverMargin;
    // Worked example: scale 1 and coefficient 1 put the 1024 picture at x 480, spanning -32 to
    // 992. A cover of -200 to 1160 falls outside that span, so x becomes 480 and k becomes
    // 1360/1024, about 1.33.
    if (x - size.x * k * 0.5f > left || x + size.x * k * 0.5f < right) {
        x = (left + right) * 0.5f;
        k = std::max(k, (right - left) / size.x);
    }
    // y stays fixed, and the picture's half-height k*size.y/2 must reach both the bottom and the
    // top, hence twice each distance. k only grows here and never shrinks below the coefficient.
    k = std::max({k, 2.0f * (y - bottom) / size.y, 2.0f * (top - y) / size.y});
    background.set_position({x, y, kBackgroundDepth});
    background.set_scale({k, k, 1.0f});
}

void DecorationsScenery::AttachClouds(Node& root, bool withWater) {
    const FieldMetrics& m = setup_.metrics;
    GameplayRandom& random = setup_.random ? *setup_.random : GameplayRandom::Shared();
    // Each cloud draws four numbers in a fixed order (height, x, speed, depth), so reordering them
    // changes the sky a seeded game draws.
    for (int i = 1; i <= kCloudCount; ++i) {
        // Lower clouds would dip into the water.
        const float h = withWater ? random.DrawUniform() * 250.0f + 300.0f
                                  : random.DrawUniform() * 440.0f + 110.0f;
        const float x = m.fieldWidth * random.DrawUniform();
        // The speed is 25 to 50 units per second times the scale, and the depth is 47 to 49.
        const float speed = (random.DrawUniform() * 25.0f + 25.0f) * m.scale;
        const float depth = random.DrawUniform() * 2.0f + 47.0f;
        Sprite* cloud =
            NewPicture(root, "Cloud", "data/decorations/cloud" + std::to_string(i)).node;
        cloud->set_position({x, std::trunc(h * m.scale), depth});
        cloud->set_color(tint_);
        clouds_.push_back({cloud, speed});
    }
}

void DecorationsScenery::AttachItems(Node& root) {
    for (const DecorationPlacement& placement : decorations_.placements) {
        const std::optional<DecorationPicture> picture =
            ClassifyDecorationAsset(placement.assetName);
        // Unrecognised names add no item and lower no depth counter.
        if (!picture)
            continue;
        float depth = kCelestialDepth;
        switch (picture->kind) {
        case DecorationKind::SkyIsland:
            // The counter is lowered before use: sky items get 39.99, 39.98 and so on. Three land
            // items get 29.8, 29.6 and 29.4, so later items sit nearer.
            depth = skyDepth_ -= kSkyStep;
            break;
        case DecorationKind::Island:
        case DecorationKind::Tree:
            depth = landDepth_ -= kLandStep;
            break;
        case DecorationKind::Sun:
        case DecorationKind::Moon:
            break;
        }
        const Piece item = NewPicture(root, "Decoration", picture->picture);
        item.node->set_position({placement.x, placement.y, depth});
        item.node->set_rotation({0.0f, 0.0f, placement.angle});
        item.node->set_scale({placement.scaleX, placement.scaleY, 1.0f});
        if (picture->tinted)
            item.node->set_color(tint_);
        items_.push_back(item);
    }
}

void DecorationsScenery::Update(float dt) {
    if (water_)
        water_->Update(dt);
    for (Cloud& cloud : clouds_) {
        // The width is the picture size times the absolute horizontal scale. Before the picture is
        // read the size may be zero, so the stated cloud picture width is used instead.
        float width = cloud.node->get_size().x * std::abs(cloud.node->get_scale().x);
        if (width <= 0)
            width = kCloudPictureWidth;
        kesto::Vector3f position = cloud.node->get_position();
        // Gone past the left edge: it comes back beyond the right one.
        if (position.x < VisibleLeft() - width)
            position.x = VisibleRight() + width;
        position.x -= dt * cloud.speed;
        cloud.node->set_position(position);
    }
}

std::unique_ptr<LevelScenery> CreateLevelScenery(const LevelDecorations& decorations,
                                                 tarbell::Water& water, const ScenerySetup& setup) {
    // The level water's shared height is passed on, so the surface follows the level as it changes
    // the height.
    return std::make_unique<DecorationsScenery>(decorations, water.SharedLevel(), setup);
}

std::unique_ptr<DecorationsScenery> LoadDecorationsScenery(const std::string& document,
                                                           const ScenerySetup& setup) {
    LevelLoader loader = LevelLoader::Open(document, setup.metrics);
    std::unique_ptr<LevelDecorations> decorations = loader.TakeDecorations();
    // The constructor copies the decorations, so the loader's copy may go on return. The water
    // height is a shared pointer and outlives it.
    return std::make_unique<DecorationsScenery>(*decorations, decorations->waterLevel, setup);
}

} // namespace tarbell
