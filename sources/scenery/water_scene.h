#pragma once
// The water drawn behind and over the field.
//
// A level whose water lies above the field's bottom shows a water surface:
// the node "WaterNode" read from "data/decorations/water.scene", which sits
// with its origin on the water level and holds up to four wave strips
// ("Water1" ... "Water4") and the rising bubbles ("Bubbles"). The strips
// scroll to the left, each faster than the one before, and jump back by
// their own drawn width once they have moved that far, so a strip made of
// repeating tiles scrolls without a seam. The water level itself is moved by
// the level (see level/water.h); the scene only follows the shared height.
//
// An underwater level reads "data/decorations/underwater.scene" instead and
// leaves it where the file puts it.
//
// The nodes belong to the scene root they were put under; this object keeps
// pointers to them and must not outlive that root. Main thread only.

#include "kesto/math.h"

#include <memory>
#include <vector>

namespace kesto::lib3d::node {
class Node;
}

namespace tarbell {

class WaterScene {
public:
    static constexpr const char* kSurfaceScene = "/data/decorations/water.scene";
    static constexpr const char* kUnderwaterScene = "/data/decorations/underwater.scene";

    // The surface scene under parent, placed on the shared level. A scene
    // file that cannot be read throws GluckBadResource naming it.
    static std::unique_ptr<WaterScene> CreateSurface(kesto::lib3d::node::Node& parent,
                                                     std::shared_ptr<const float> level,
                                                     float scale);
    // The underwater scene under parent; it does not move.
    static std::unique_ptr<WaterScene> CreateUnderwater(kesto::lib3d::node::Node& parent,
                                                        float scale);

    // Follows the water level and scrolls the waves by dt seconds.
    void Update(float dt);
    // Colours every picture of the scene (night darkens the water as it
    // darkens the decorations).
    void Tint(const kesto::Vector3f& colour);

    kesto::lib3d::node::Node& GetNode() const { return *node_; }
    // The wave strips found, in the order they scroll (slowest first).
    const std::vector<kesto::lib3d::node::Node*>& Waves() const { return waves_; }
    kesto::lib3d::node::Node* Bubbles() const { return bubbles_; }
    // Scroll speed of the i-th wave strip, field units per second.
    float WaveSpeed(std::size_t i) const {
        return (static_cast<float>(i) * 22.0f + 30.0f) * scale_;
    }
    // How far a strip scrolls before it jumps back: its drawn width.
    static float DrawnWidth(const kesto::lib3d::node::Node& wave);

private:
    WaterScene(kesto::lib3d::node::Node& node, std::shared_ptr<const float> level, float scale);
    // Puts the node on the water level and shows or hides the bubbles.
    void Place();

    kesto::lib3d::node::Node* node_;
    std::shared_ptr<const float> level_; // null: the scene does not follow a level
    float scale_;
    std::vector<kesto::lib3d::node::Node*> waves_;
    std::vector<float> widths_;
    kesto::lib3d::node::Node* bubbles_ = nullptr;
};

} // namespace tarbell
