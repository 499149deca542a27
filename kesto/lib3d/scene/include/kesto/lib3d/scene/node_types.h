#pragma once
// The engine's node types, registered by name for the scene files.
//
// The application calls register_engine_node_types() once at start-up;
// after that every scene file may use the twenty element names: "Node",
// "Image", "Sprite", "Text", "Animation2D", "ParticlesEmitter", "Gradient",
// "Plume2D", "Trace", "SpriteGrouper", "CameraParallel",
// "CameraPerspective", "Light", "Billboard", "Box", "Sphere", "Plane",
// "ModelFixed", "ModelSkeleton", "ModelMorph". Calling it again is harmless.

#include "kesto/lib3d/scene/animation2d.h"
#include "kesto/lib3d/scene/camera.h"
#include "kesto/lib3d/scene/gradient.h"
#include "kesto/lib3d/scene/image.h"
#include "kesto/lib3d/scene/nodes_3d.h"
#include "kesto/lib3d/scene/particles_emitter.h"
#include "kesto/lib3d/scene/sprite.h"
#include "kesto/lib3d/scene/strip.h"
#include "kesto/lib3d/scene/text.h"

#include <array>
#include <string_view>

namespace kesto::lib3d::node {

inline constexpr std::array<std::string_view, 20> kEngineNodeTypes{
    "Node",          "Image",          "Sprite",        "Text",       "Animation2D",
    "ParticlesEmitter", "Gradient",    "Plume2D",       "Trace",      "SpriteGrouper",
    "CameraParallel", "CameraPerspective", "Light",     "Billboard",  "Box",
    "Sphere",        "Plane",          "ModelFixed",    "ModelSkeleton", "ModelMorph"};

void register_engine_node_types();

} // namespace kesto::lib3d::node
