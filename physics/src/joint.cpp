#include "physics/joint.h"

#include "physics/node.h"
#include "physics/world.h"
#include "box2d_units.h"

#include <cassert>
#include <cfloat>

namespace physics {

namespace {

constexpr float kTwoPi = 6.28318530718f;

struct InverseMass {
    float mass = 0.0f;    // 1 / kg
    float inertia = 0.0f; // 1 / (kg m^2), about the centre of mass
};

// Box2D keeps these private; rebuild them from what it does show.
InverseMass inverse_mass(const b2Body& body) {
    InverseMass inverse;
    if (body.GetType() != b2_dynamicBody)
        return inverse;
    float mass = body.GetMass();
    if (mass > 0.0f)
        inverse.mass = 1.0f / mass;
    if (!body.IsFixedRotation()) {
        b2Vec2 c = body.GetLocalCenter();
        // GetInertia answers about the body origin; move it to the centre.
        float inertia = body.GetInertia() - mass * b2Dot(c, c);
        if (inertia > 0.0f)
            inverse.inertia = 1.0f / inertia;
    }
    return inverse;
}

// The mass the joint's axis sees at the current positions, rotation
// included; 0 when neither body can move along it.
float distance_effective_mass(b2DistanceJoint& joint) {
    const b2Body& a = *joint.GetBodyA();
    const b2Body& b = *joint.GetBodyB();
    b2Vec2 ra = b2Mul(a.GetTransform().q, joint.GetLocalAnchorA() - a.GetLocalCenter());
    b2Vec2 rb = b2Mul(b.GetTransform().q, joint.GetLocalAnchorB() - b.GetLocalCenter());
    b2Vec2 u = b.GetWorldCenter() + rb - a.GetWorldCenter() - ra;
    float length = u.Length();
    if (length > b2_linearSlop)
        u *= 1.0f / length;
    else
        u.SetZero();
    InverseMass ia = inverse_mass(a);
    InverseMass ib = inverse_mass(b);
    float cra = b2Cross(ra, u);
    float crb = b2Cross(rb, u);
    float inverse = ia.mass + ia.inertia * cra * cra + ib.mass + ib.inertia * crb * crb;
    return inverse != 0.0f ? 1.0f / inverse : 0.0f;
}

} // namespace

// ---- Joint ----------------------------------------------------------------------------------

Joint::Joint(World& world, Node& a, Node& b, kesto::Atom name)
    : world_(&world), node_a_(&a), node_b_(&b), name_(name) {
    world.add(this);
}

Joint::~Joint() {
    if (joint_ && world_)
        world_->get_b2world().DestroyJoint(joint_);
    joint_ = nullptr;
    if (world_)
        world_->remove(this);
}

void Joint::forget_world() {
    if (joint_ && world_)
        world_->get_b2world().DestroyJoint(joint_);
    joint_ = nullptr;
    world_ = nullptr;
}

void Joint::attach(b2JointDef& def) {
    assert(node_a_->get_body() && node_b_->get_body() && node_a_ != node_b_);
    def.bodyA = node_a_->get_body();
    def.bodyB = node_b_->get_body();
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    joint_ = world_->get_b2world().CreateJoint(&def);
}

// ---- DistanceJoint --------------------------------------------------------------------------

DistanceJoint::DistanceJoint(World& world, Node& a, Node& b, const DistanceSettings& settings,
                             kesto::Atom name)
    : Joint(world, a, b, name), frequency_hz_(settings.frequency_hz),
      damping_ratio_(settings.damping_ratio) {
    // Never Initialize(): it would pin min and max to the length and make
    // every joint rigid. refresh() sets the limits from the frequency.
    b2DistanceJointDef def;
    def.localAnchorA = detail::to_b2(world.to_meters(settings.local_anchor_a_pixels));
    def.localAnchorB = detail::to_b2(world.to_meters(settings.local_anchor_b_pixels));
    def.length = settings.length_pixels ? world.to_meters(*settings.length_pixels) : 1.0f;
    def.minLength = def.length;
    def.maxLength = def.length;
    def.collideConnected = settings.collide_connected;
    attach(def);
    refresh();
}

b2DistanceJoint* DistanceJoint::get_distance_joint() const {
    return static_cast<b2DistanceJoint*>(get_joint());
}

float DistanceJoint::get_length() const {
    b2DistanceJoint* joint = get_distance_joint();
    return joint && get_world() ? get_world()->to_pixels(joint->GetLength()) : 0.0f;
}

void DistanceJoint::set_length(float length_pixels) {
    if (b2DistanceJoint* joint = get_distance_joint(); joint && get_world()) {
        joint->SetLength(get_world()->to_meters(length_pixels));
        refresh();
    }
}

void DistanceJoint::refresh() {
    b2DistanceJoint* joint = get_distance_joint();
    if (!joint)
        return;
    if (frequency_hz_ > 0.0f) {
        // A spring: no stops (the lower one sits at Box2D's slop, out of
        // the way), stiffness and damping from the mass of the moment.
        joint->SetMaxLength(FLT_MAX);
        joint->SetMinLength(0.0f);
        float mass = distance_effective_mass(*joint);
        float omega = kTwoPi * frequency_hz_;
        joint->SetStiffness(mass * omega * omega);
        joint->SetDamping(2.0f * mass * damping_ratio_ * omega);
    } else {
        // Rigid: both stops at the rest length. Lower the minimum first so
        // the maximum can move below it.
        float length = joint->GetLength();
        joint->SetMinLength(0.0f);
        joint->SetMaxLength(length);
        joint->SetMinLength(length);
        joint->SetStiffness(0.0f);
        joint->SetDamping(0.0f);
    }
}

// ---- RevoluteJoint --------------------------------------------------------------------------

RevoluteJoint::RevoluteJoint(World& world, Node& a, Node& b, const RevoluteSettings& settings,
                             kesto::Atom name)
    : Joint(world, a, b, name) {
    b2RevoluteJointDef def;
    def.localAnchorA = detail::to_b2(world.to_meters(settings.local_anchor_a_pixels));
    def.localAnchorB = detail::to_b2(world.to_meters(settings.local_anchor_b_pixels));
    def.referenceAngle = settings.reference_angle;
    def.lowerAngle = settings.lower_angle;
    def.upperAngle = settings.upper_angle;
    def.maxMotorTorque = settings.max_motor_torque;
    def.motorSpeed = settings.motor_speed;
    def.enableLimit = settings.enable_limit;
    def.enableMotor = settings.enable_motor;
    def.collideConnected = settings.collide_connected;
    attach(def);
}

b2RevoluteJoint* RevoluteJoint::get_revolute_joint() const {
    return static_cast<b2RevoluteJoint*>(get_joint());
}

// ---- MouseJoint -----------------------------------------------------------------------------

MouseJoint::MouseJoint(World& world, Node& a, Node& b, const MouseSettings& settings,
                       kesto::Atom name)
    : Joint(world, a, b, name), frequency_hz_(settings.frequency_hz),
      damping_ratio_(settings.damping_ratio) {
    b2MouseJointDef def;
    def.target = detail::to_b2(world.to_meters(settings.target_pixels));
    def.maxForce = settings.max_force;
    def.collideConnected = settings.collide_connected;
    attach(def);
    refresh();
}

b2MouseJoint* MouseJoint::get_mouse_joint() const {
    return static_cast<b2MouseJoint*>(get_joint());
}

void MouseJoint::set_target(kesto::Vector2f target_pixels) {
    if (b2MouseJoint* joint = get_mouse_joint(); joint && get_world())
        joint->SetTarget(detail::to_b2(get_world()->to_meters(target_pixels)));
}

kesto::Vector2f MouseJoint::get_target() const {
    b2MouseJoint* joint = get_mouse_joint();
    return joint && get_world() ? get_world()->to_pixels(detail::from_b2(joint->GetTarget()))
                                : kesto::Vector2f{0, 0};
}

void MouseJoint::refresh() {
    b2MouseJoint* joint = get_mouse_joint();
    if (!joint)
        return;
    // The spring acts on the dragged body alone, so its own mass sets the
    // constants, whatever body A is.
    float mass = joint->GetBodyB()->GetMass();
    float omega = kTwoPi * frequency_hz_;
    joint->SetStiffness(mass * omega * omega);
    joint->SetDamping(2.0f * mass * damping_ratio_ * omega);
}

} // namespace physics
