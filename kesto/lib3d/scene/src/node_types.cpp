/*
 * Fills the node-type registry, which maps a type name to the static create function that builds
 * that node under a given parent.
 */
#include "kesto/lib3d/scene/node_types.h"

namespace kesto::lib3d::node {

// Each call pairs a name with a factory taking the parent and the node's name. For the types
// defined in these files, the names match the strings their get_type returns, such as "Image",
// "Light" and "SpriteGrouper".
void register_engine_node_types() {
    register_node_type(Atom("Node"), &Node::create);
    register_node_type(Atom("Image"), &Image::create);
    register_node_type(Atom("Sprite"), &Sprite::create);
    register_node_type(Atom("Text"), &Text::create);
    register_node_type(Atom("Animation2D"), &Animation2D::create);
    register_node_type(Atom("ParticlesEmitter"), &ParticlesEmitter::create);
    register_node_type(Atom("Gradient"), &Gradient::create);
    register_node_type(Atom("Plume2D"), &Plume2D::create);
    register_node_type(Atom("Trace"), &Trace::create);
    register_node_type(Atom("SpriteGrouper"), &SpriteGrouper::create);
    register_node_type(Atom("CameraParallel"), &CameraParallel::create);
    register_node_type(Atom("CameraPerspective"), &CameraPerspective::create);
    register_node_type(Atom("Light"), &Light::create);
    register_node_type(Atom("Billboard"), &Billboard::create);
    register_node_type(Atom("Box"), &Box::create);
    register_node_type(Atom("Sphere"), &Sphere::create);
    register_node_type(Atom("Plane"), &Plane::create);
    register_node_type(Atom("ModelFixed"), &ModelFixed::create);
    register_node_type(Atom("ModelSkeleton"), &ModelSkeleton::create);
    register_node_type(Atom("ModelMorph"), &ModelMorph::create);
}

} // namespace kesto::lib3d::node
