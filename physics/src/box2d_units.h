/*
 * Converts between kesto vectors and b2Vec2 by copying the two components unchanged, so any
 * pixel-to-metre scaling must already be done (World::to_meters), and maps BodyType to and from
 * b2BodyType; in both directions Static and any unlisted value become the static type.
 */
#pragma once
// Between our vectors and Box2D's: the same two floats, no unit change.

#include "kesto/math.h"

#include <box2d/box2d.h>

namespace physics::detail {

inline b2Vec2 to_b2(kesto::Vector2f v) {
    return {v.x, v.y};
}
inline kesto::Vector2f from_b2(b2Vec2 v) {
    return {v.x, v.y};
}

inline b2BodyType to_b2(BodyType type) {
    switch (type) {
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        return b2_dynamicBody;
    case BodyType::Static:
        break;
    }
    return b2_staticBody;
}

inline BodyType from_b2(b2BodyType type) {
    switch (type) {
    case b2_kinematicBody:
        return BodyType::Kinematic;
    case b2_dynamicBody:
        return BodyType::Dynamic;
    case b2_staticBody:
        break;
    }
    return BodyType::Static;
}

} // namespace physics::detail
