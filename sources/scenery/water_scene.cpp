/*
 * Loads a water scene file under a parent node and keeps its wave strips ("Water1" to "Water4")
 * and its "Bubbles" node moving each frame. A surface scene holds a shared water level: Place puts
 * the node on it, and Update puts it there again whenever the node's height has drifted from the
 * level by more than a tolerance. An underwater scene has no level, so it stays put and only its
 * strips scroll. Each strip scrolls left at its own speed and jumps back by its drawn width; that
 * width is measured lazily, once the strip's picture reports a size.
 */
#include "scenery/water_scene.h"

#include "kesto/lib3d/node/node.h"
#include "kesto/lib3d/scene/image.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/resource/filesystem_string.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarbell {

namespace {

using kesto::lib3d::node::Node;

// Update calls Place only when the node's y differs from the level by more than this, so small
// level changes do not re-place it every frame.
constexpr float kFollowTolerance = 0.4f; // re-placed when the level moved further
// Multiplied by scale_: with scale 2, the bubbles show only once the level reaches 50.
constexpr float kBubblesLowest = 25.0f;  // x scale: no bubbles in shallower water
// Multiplied by scale_: with scale 2, the bubbles sit at least 144 below the node.
constexpr float kBubblesDepth = 72.0f;   // x scale: the bubbles rise from at least this deep
constexpr float kBubblesZ = 1.5f;

// The scene's "WaterNode" node, created as a child of parent.
Node* LoadScene(Node& parent, const char* file) {
    return kesto::lib3d::node::create_from_resource(kesto::Atom("WaterNode"), &parent,
                                                    kesto::FilesystemString(file));
}

// The first picture node of a subtree, itself included, with its width in
// its own units (0 while its picture is not read).
const Node* FirstPicture(const Node& node, float& width) {
    // Sprites are tested before images, and a match returns without searching its children, so the
    // result is the first picture in depth-first order.
    if (auto* sprite = dynamic_cast<const kesto::lib3d::node::Sprite*>(&node)) {
        width = sprite->get_size().x;
        return sprite;
    }
    if (auto* image = dynamic_cast<const kesto::lib3d::node::Image*>(&node)) {
        width = image->get_size().x;
        return image;
    }
    // The width is written only where a picture is found, so it stays as the caller set it when
    // none is found.
    for (const auto& child : node.children())
        if (const Node* picture = FirstPicture(*child, width))
            return picture;
    return nullptr;
}

} // namespace

WaterScene::WaterScene(Node& node, std::shared_ptr<const float> level, float scale)
    : node_(&node), level_(std::move(level)), scale_(scale) {
    // Strips that are missing are skipped, so waves_ holds only the strips found and WaveSpeed
    // indexes them in that order. widths_ runs parallel to waves_, and 0 there means not yet
    // measured.
    for (int i = 1; i <= 4; ++i)
        if (Node* wave = node.find_node(kesto::Atom("Water" + std::to_string(i)), true)) {
            waves_.push_back(wave);
            widths_.push_back(0.0f);
        }
    // bubbles_ stays null when the scene has no "Bubbles" node; Place checks it before use.
    bubbles_ = node.find_node(kesto::Atom("Bubbles"), true);
}

std::unique_ptr<WaterScene>
WaterScene::CreateSurface(Node& parent, std::shared_ptr<const float> level, float scale) {
    Node* node = LoadScene(parent, kSurfaceScene);
    std::unique_ptr<WaterScene> water(new WaterScene(*node, std::move(level), scale));
    // Placed at once, so the first frame already shows the surface on the level.
    water->Place();
    return water;
}

std::unique_ptr<WaterScene> WaterScene::CreateUnderwater(Node& parent, float scale) {
    Node* node = LoadScene(parent, kUnderwaterScene);
    // A null level makes Place return at once and stops Update from following a level.
    return std::unique_ptr<WaterScene>(new WaterScene(*node, nullptr, scale));
}

float WaterScene::DrawnWidth(const Node& wave) {
    float width = 0.0f;
    const Node* picture = FirstPicture(wave, width);
    if (!picture)
        return 0.0f;
    // The picture's own scale and every scale between it and the strip.
    for (const Node* n = picture; n; n = n->get_parent()) {
        // The absolute value keeps a mirrored node from giving a negative width. Example: a
        // picture 256 wide under a node scaled 0.5, inside a strip scaled 2, gives 256.
        width *= std::abs(n->get_scale().x);
        // Stops at the strip itself, because the strip's position, which Update shifts by this
        // width, is in its parent's units.
        if (n == &wave)
            break;
    }
    return width;
}

void WaterScene::Place() {
    if (!level_)
        return;
    const float level = *level_;
    kesto::Vector3f position = node_->get_position();
    position.x = 0.0f;
    // Only the whole part of the level counts, plus a half: a level of 37.8 puts the node at y
    // 37.5.
    position.y = std::trunc(level) + 0.5f;
    node_->set_position(position);
    if (bubbles_) {
        // With scale 1, a level of 20 hides the bubbles and a level of 30 shows them.
        bubbles_->set_visible(level >= kBubblesLowest * scale_);
        // The depth below the node is the larger of the scaled depth and the level: with scale 1,
        // a level of 100 gives y -100 and a level of 40 gives -72.
        bubbles_->set_position({0.0f, -std::max(kBubblesDepth * scale_, level), kBubblesZ});
    }
}

namespace {

void TintPictures(Node& node, const kesto::Vector3f& colour) {
    // The node is coloured if it is a sprite or an image, and its children are visited in either
    // case.
    if (auto* sprite = dynamic_cast<kesto::lib3d::node::Sprite*>(&node))
        sprite->set_color(colour);
    else if (auto* image = dynamic_cast<kesto::lib3d::node::Image*>(&node))
        image->set_color(colour);
    for (const auto& child : node.children())
        TintPictures(*child, colour);
}

} // namespace

void WaterScene::Tint(const kesto::Vector3f& colour) {
    TintPictures(*node_, colour);
}

void WaterScene::Update(float dt) {
    if (level_ && std::abs(node_->get_position().y - *level_) > kFollowTolerance)
        Place();
    for (std::size_t i = 0; i < waves_.size(); ++i) {
        Node& wave = *waves_[i];
        // The width is known once the picture is; until then the strip
        // scrolls without jumping back.
        if (widths_[i] <= 0.0f)
            widths_[i] = DrawnWidth(wave);
        kesto::Vector3f position = wave.get_position();
        // Speeds are 30, 52, 74 and 96 field units per second times scale_, for strips 0 to 3.
        position.x -= dt * WaveSpeed(i);
        // One width is added per frame: a strip 256 wide that reaches x -260 goes back to -4.
        if (widths_[i] > 0.0f && position.x < -widths_[i])
            position.x += widths_[i];
        wave.set_position(position);
    }
}

} // namespace tarbell
