#pragma once
// The plain scenery: the background picture of the level's type, placed
// behind the field as the game places it. Hosts that draw no decorations
// or water of their own hand the level this one.

#include "level/level_services.h"

#include "gameplay/field_metrics.h"
#include "gameplay/level_parameters.h"

namespace tarbell {

class BackgroundScenery : public LevelScenery {
public:
    // Behind the shapes (10), their links (11) and the fish (20).
    static constexpr float kDepth = 50.0f;

    BackgroundScenery(const FieldMetrics& metrics, BackgroundType type) : metrics_(metrics), type_(type) {}

    void Attach(kesto::lib3d::node::Node& sceneRoot) override;
    void Update(float) override {}

private:
    FieldMetrics metrics_;
    BackgroundType type_;
};

} // namespace tarbell
