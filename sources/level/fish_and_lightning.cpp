/*
 * Holds the fish and the running lightning wave between frames. AdvanceWave drops the wave once it
 * reports its end, so a finished wave is never advanced again. ConvertNearest picks the coloured
 * shape nearest a click, builds a lightning shape at its pose with its colour, moves its links
 * over, kills the old shape and returns the new one for the caller to add to the level.
 */
#include "level/fish_and_lightning.h"

#include "level/level_context.h"
#include "level/link_graph.h"
#include "level/shape_kinds.h"

#include <cmath>

namespace tarbell {

namespace {

constexpr float kNearestLimit = 10000.0f; // field units: farther shapes are never converted

} // namespace

void FishAndLightning::SpawnFish(LevelContext& level, bool waterLevel) {
    FishPath path = DrawFishPath(level.Metrics(), level.Random(), waterLevel);
    fishes.push_back(std::make_unique<Fish>(level, path));
}

bool FishAndLightning::AdvanceWave(float dt) {
    // With no wave this is false every frame; the wave is reset only on the frame Advance reports
    // the end.
    if (!wave || !wave->Advance(dt))
        return false;
    wave.reset();
    return true;
}

std::unique_ptr<LightningShape> FishAndLightning::ConvertNearest(LevelContext& level,
                                                              kesto::Vector2f click) {
    const int minGroup = level.Parameters().minGroupSize;
    Shape* nearest = nullptr;
    float nearestDistance = kNearestLimit;
    for (const auto& shape : level.Shapes()) {
        // Only shapes of kind 0 that are alive and in a group of at least minGroupSize are
        // candidates.
        if (shape->IsDead() || shape->Kind() != 0 || shape->GroupSize() < minGroup)
            continue;
        // An ice cube with two layers would refuse to go and stay under
        // its replacement.
        if (!shape->CountsForMonster())
            continue;
        kesto::Vector2f d = shape->Position() - click;
        float distance = std::hypot(d.x, d.y);
        // Starting from the limit, a shape 10000 units or more away is never chosen.
        if (distance < nearestDistance) { // ties keep the earlier shape
            nearest = shape.get();
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return nullptr;
    auto lightning =
        std::make_unique<LightningShape>(level, kesto::Atom(), nearest->Colour(),
                                         ShapePose{nearest->Position(), nearest->get_angle()});
    // Links move over before Kill, so the old shape dies with nothing linked to it and the new one
    // takes its place in the graph.
    level.Links().TransferLinks(*nearest, *lightning);
    nearest->Kill(); // replaced, not removed: nothing is scored
    if (kesto::lib3d::node::Node* root = level.SceneRoot())
        lightning->set_root_node(*root);
    // The group is recomputed once the links are in place, so the new shape's group size is
    // current.
    lightning->RefreshGroup();
    return lightning;
}

} // namespace tarbell
