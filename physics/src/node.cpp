/*
 * Each Node pairs a Box2D body with a pixel-based interface and keeps a position in pixels for
 * when no body or world exists. A Node registers with its World on construction and unregisters on
 * destruction. create_body builds the body from BodySettings and lets the subclass (Box or Circle)
 * add its one fixture. Around each world step, sync_before_step pushes a scene node's transform
 * into the body, and sync_after_step writes the body's transform back to the scene node, depending
 * on which side drives.
 */
#include "physics/node.h"

#include "physics/world.h"
#include "box2d_units.h"
#include "scene_link.h"

#include "kesto/gluck.h"
#include "kesto/lib3d/node/node.h"

#include <cmath>

namespace physics {

Node::Node(World& world, kesto::Atom name) : world_(&world), name_(name) {
    world.add(this);
}

// The body goes first, while world_ is still set; if it went after, DestroyBody would have no
// world to go through.
Node::~Node() {
    destroy_body();
    if (world_)
        world_->remove(this);
}

// Reads back the pointer create_body stores in the body's user data, so it only gives a Node for
// bodies made by create_body; a null body gives null.
Node* Node::from_body(const b2Body* body) {
    return body ? reinterpret_cast<Node*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// The joint wrappers learn about this through the destruction listener World installs, which
// clears their pointers.
void Node::destroy_body() {
    if (body_ && world_)
        world_->get_b2world().DestroyBody(body_); // also destroys its joints
    body_ = nullptr;
}

// After this, every body-dependent getter returns its default and every setter except
// set_transform does nothing.
void Node::forget_world() {
    destroy_body();
    world_ = nullptr;
}

// Does nothing without a world and replaces any existing body. With enter_at_origin the body is
// built at the origin with angle 0, gets its fixture and mass there, and is only then moved to
// position_pixels and rotation.
void Node::create_body(const BodySettings& settings) {
    if (!world_)
        return;
    destroy_body();

    b2BodyDef def;
    def.type = detail::to_b2(settings.type);
    if (!settings.enter_at_origin) {
        def.position = detail::to_b2(world_->to_meters(settings.position_pixels));
        def.angle = settings.rotation;
    }
    def.linearVelocity = detail::to_b2(world_->to_meters(settings.linear_velocity_pixels));
    def.angularVelocity = settings.angular_velocity;
    def.linearDamping = settings.linear_damping;
    def.angularDamping = settings.angular_damping;
    def.gravityScale = settings.gravity_scale;
    def.allowSleep = settings.allow_sleep;
    def.awake = settings.awake;
    def.fixedRotation = settings.fixed_rotation;
    def.bullet = settings.bullet;
    def.enabled = settings.active;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);

    body_ = world_->get_b2world().CreateBody(&def);
    add_fixture(*body_, settings.fixture);
    // A mass of zero or less keeps the mass Box2D derived from the fixture's density.
    if (settings.mass > 0.0f) {
        // Same shape, new mass: the inertia scales with it, which keeps it
        // positive about the centre however far the shape sits off the
        // origin.
        b2MassData mass;
        body_->GetMassData(&mass);
        // no_inertia moves the mass centre to the body origin and drops the rotational inertia.
        if (settings.no_inertia) {
            mass.center.SetZero();
            mass.I = 0.0f;
        } else if (mass.mass > 0.0f) {
            mass.I *= settings.mass / mass.mass;
        }
        mass.mass = settings.mass;
        body_->SetMassData(&mass);
    }
    if (settings.enter_at_origin)
        body_->SetTransform(detail::to_b2(world_->to_meters(settings.position_pixels)),
                            settings.rotation);
    position_pixels_ = settings.position_pixels;
}

// A node without a body reports Static.
BodyType Node::get_body_type() const {
    return body_ ? detail::from_b2(body_->GetType()) : BodyType::Static;
}

// Without a body, this is the last position given to create_body, set_transform or
// sync_after_step.
kesto::Vector2f Node::get_body_position() const {
    if (!body_ || !world_)
        return position_pixels_;
    return world_->to_pixels(detail::from_b2(body_->GetPosition()));
}

float Node::get_angle() const {
    return body_ ? body_->GetAngle() : 0.0f;
}

void Node::set_linear_velocity(kesto::Vector2f velocity_pixels) {
    if (body_ && world_)
        body_->SetLinearVelocity(detail::to_b2(world_->to_meters(velocity_pixels)));
}

kesto::Vector2f Node::get_linear_velocity() const {
    if (!body_ || !world_)
        return {0, 0};
    return world_->to_pixels(detail::from_b2(body_->GetLinearVelocity()));
}

void Node::scale_linear_velocity(float factor) {
    if (body_)
        body_->SetLinearVelocity(factor * body_->GetLinearVelocity());
}

float Node::get_gravity_scale() const {
    return body_ ? body_->GetGravityScale() : 1.0f;
}

float Node::get_mass() const {
    return body_ ? body_->GetMass() : 0.0f;
}

float Node::get_inertia() const {
    return body_ ? body_->GetInertia() : 0.0f;
}

kesto::Vector2f Node::get_position_meters() const {
    return body_ ? detail::from_b2(body_->GetPosition()) : kesto::Vector2f{0, 0};
}

kesto::Vector2f Node::get_linear_velocity_meters() const {
    return body_ ? detail::from_b2(body_->GetLinearVelocity()) : kesto::Vector2f{0, 0};
}

// The cached pixel position updates even with no body, so get_body_position still answers with it.
void Node::set_transform(kesto::Vector2f position_pixels, float angle) {
    if (body_ && world_)
        body_->SetTransform(detail::to_b2(world_->to_meters(position_pixels)), angle);
    position_pixels_ = position_pixels;
}

// The def points at shape, so it must be used while shape lives; both add_fixture versions pass it
// to CreateFixture at once. Category and mask are fixed, so only the group index from the settings
// can change what collides.
b2FixtureDef Node::make_fixture_def(const FixtureSettings& fixture, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = fixture.density;
    def.friction = fixture.friction;
    def.restitution = fixture.restitution;
    def.isSensor = fixture.is_sensor;
    def.filter.categoryBits = 0x0001;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = fixture.group;
    return def;
}

// An empty scene node name means a sprite is made instead. Otherwise the named node must exist
// under root, or this throws. The match is then bound so that the body drives it.
void Node::set_root_node(kesto::lib3d::node::Node& root) {
    if (scene_node_name_.empty()) {
        CreateSprite(root);
        return;
    }
    kesto::lib3d::node::Node* found = root.find_node(scene_node_name_, true);
    if (!found)
        throw kesto::Gluck("physics::Node::SetRootNode",
                           "Node \"" + scene_node_name_.str() + "\" cannot be found");
    scene_node_ = found;
    driven_by_scene_ = false;
}

void Node::bind_scene_node(kesto::lib3d::node::Node* node, bool driven_by_scene) {
    scene_node_ = node;
    driven_by_scene_ = driven_by_scene;
}

// For scene-driven nodes only: the scene node's world x, y and world z rotation become the body
// transform, converted to metres, before Box2D steps.
void Node::sync_before_step() {
    if (!driven_by_scene_ || !scene_node_ || !body_ || !world_)
        return;
    kesto::Vector3f p = scene_node_->get_world_position();
    body_->SetTransform(detail::to_b2(world_->to_meters(kesto::Vector2f{p.x, p.y})),
                        detail::world_rotation_z(*scene_node_));
}

// For body-driven nodes only. position_pixels_ keeps the untruncated value; only the scene node
// gets whole pixels.
void Node::sync_after_step() {
    if (driven_by_scene_ || !scene_node_ || !body_ || !world_)
        return;
    position_pixels_ = world_->to_pixels(detail::from_b2(body_->GetPosition()));
    float angle = body_->GetTransform().q.GetAngle();
    // Whole pixels keep resting bodies from shimmering on screen; truncation
    // (not rounding) is what the game's layouts were made with.
    float x = std::trunc(position_pixels_.x);
    // Example: 3.7 becomes 3 and −3.7 becomes −3, both towards zero.
    float y = std::trunc(position_pixels_.y);
    // Attached nodes get world-space position and rotation, with their world z kept. Others get
    // local position and rotation directly.
    if (attached_) {
        kesto::Vector3f world = scene_node_->get_world_position();
        scene_node_->set_world_position({x, y, world.z});
        detail::set_world_rotation_z(*scene_node_, angle);
    } else {
        kesto::Vector3f local = scene_node_->get_position();
        scene_node_->set_position({x, y, local.z});
        kesto::Vector3f rotation = scene_node_->get_rotation();
        rotation.z = angle;
        scene_node_->set_rotation(rotation);
    }
}

// ---- Box ------------------------------------------------------------------------------------

Box::Box(World& world, kesto::Vector2f size_pixels, kesto::Vector2f center_pixels, kesto::Atom name)
    : Node(world, name), size_pixels_(size_pixels), center_pixels_(center_pixels) {}

void Box::add_fixture(b2Body& body, const FixtureSettings& fixture) {
    World& world = *get_world();
    b2PolygonShape shape;
    // SetAsBox takes half extents, hence the halving of the pixel size after conversion.
    shape.SetAsBox(world.to_meters(size_pixels_.x) / 2, world.to_meters(size_pixels_.y) / 2,
                   detail::to_b2(world.to_meters(center_pixels_)), 0.0f);
    // A polygon skin of 0.01 metres.
    shape.m_radius = 0.01f;
    b2FixtureDef def = make_fixture_def(fixture, shape);
    body.CreateFixture(&def);
}

// ---- Circle ---------------------------------------------------------------------------------

Circle::Circle(World& world, float radius_pixels, kesto::Vector2f center_pixels, kesto::Atom name)
    : Node(world, name), radius_pixels_(radius_pixels), center_pixels_(center_pixels) {}

// The centre sits at the body origin. Because this runs in Circle's own constructor body,
// create_body reaches Circle's add_fixture.
Circle::Circle(World& world, float radius_pixels, const BodySettings& settings, kesto::Atom name)
    : Circle(world, radius_pixels, kesto::Vector2f{0, 0}, name) {
    create_body(settings);
}

void Circle::add_fixture(b2Body& body, const FixtureSettings& fixture) {
    World& world = *get_world();
    b2CircleShape shape;
    shape.m_radius = world.to_meters(radius_pixels_);
    // The circle's offset from the body origin, in the body's own frame.
    shape.m_p = detail::to_b2(world.to_meters(center_pixels_));
    b2FixtureDef def = make_fixture_def(fixture, shape);
    body.CreateFixture(&def);
}

} // namespace physics
