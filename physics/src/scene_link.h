#pragma once
// Reading and writing a scene node's rotation about z in world space, for
// the bodies that follow or drive scene nodes. The scene graph is used in
// the plane here, so the z angle of a world matrix is all that matters.

#include "kesto/lib3d/node/node.h"

#include <cmath>

namespace physics::detail {

inline float rotation_z(const kesto::Matrix4& m) {
    return std::atan2(m.m[1][0], m.m[0][0]);
}

inline float world_rotation_z(const kesto::lib3d::node::Node& node) {
    return rotation_z(node.compute_world_matrix());
}

// Sets the local z rotation so that the world z rotation becomes angle.
inline void set_world_rotation_z(kesto::lib3d::node::Node& node, float angle) {
    float parent = 0.0f;
    if (node.get_parent() && !node.is_absolute())
        parent = rotation_z(node.get_parent()->compute_world_matrix());
    kesto::Vector3f rotation = node.get_rotation();
    rotation.z = angle - parent;
    node.set_rotation(rotation);
}

} // namespace physics::detail
