#pragma once
// Joints between two physics nodes.
//
// Like nodes, a joint registers with its world when constructed and
// unregisters (destroying its Box2D joint) when destroyed; joints read from
// a world file are owned by the world, joints the game makes (the links
// between shapes) by the game. Destroying either body destroys the Box2D
// joint as well; the Joint object then stays as an inert shell whose
// get_joint() is null.
//
// Springs are described by frequency (Hz) and damping ratio, which stay
// meaningful when masses change. Box2D wants stiffness and damping instead,
// so every spring joint converts its frequency and ratio with the masses
// of the moment before each world step (refresh()).
//
// Lengths, anchors and targets are in scene pixels; angles in radians.

#include "kesto/atom.h"
#include "kesto/math.h"

#include <optional>

class b2Joint;
class b2DistanceJoint;
class b2RevoluteJoint;
class b2MouseJoint;
struct b2JointDef;

namespace physics {

class Node;
class World;

// The joint kind numbers the world file's "Type" words stand for.
enum class JointKind {
    Revolute = 1,
    Prismatic = 2,
    Distance = 3,
    Pulley = 4,
    Mouse = 5,
    Gear = 6,
    Wheel = 7,
    Weld = 8,
    Friction = 9,
    Rope = 10,
};

struct DistanceSettings {
    kesto::Vector2f local_anchor_a_pixels{0, 0};
    kesto::Vector2f local_anchor_b_pixels{0, 0};
    // Rest length; unset means one metre.
    std::optional<float> length_pixels;
    // 0 makes the joint rigid; above 0 it is a spring of that frequency.
    float frequency_hz = 0.0f;
    float damping_ratio = 0.0f;
    bool collide_connected = false;
};

struct RevoluteSettings {
    kesto::Vector2f local_anchor_a_pixels{0, 0};
    kesto::Vector2f local_anchor_b_pixels{0, 0};
    float reference_angle = 0.0f;
    float lower_angle = 0.0f;
    float upper_angle = 0.0f;
    float max_motor_torque = 0.0f;
    float motor_speed = 0.0f;
    bool enable_limit = false;
    bool enable_motor = false;
    bool collide_connected = false;
};

struct MouseSettings {
    kesto::Vector2f target_pixels{0, 0};
    float max_force = 0.0f;
    float frequency_hz = 5.0f;
    float damping_ratio = 0.7f;
    bool collide_connected = false;
};

class Joint {
public:
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;
    virtual ~Joint();

    // Brings the Box2D joint's spring constants up to date; the world calls
    // it before every step.
    virtual void refresh() {}

    kesto::Atom get_name() const { return name_; }
    void set_name(kesto::Atom name) { name_ = name; }
    virtual JointKind get_kind() const = 0;
    // Null after either body (or the world) has gone.
    b2Joint* get_joint() const { return joint_; }
    Node* get_node_a() const { return node_a_; }
    Node* get_node_b() const { return node_b_; }
    World* get_world() const { return world_; }

protected:
    // Registers with world; the derived constructor then calls attach.
    Joint(World& world, Node& a, Node& b, kesto::Atom name);
    // Creates the Box2D joint from def (its bodies and user data are filled
    // in here).
    void attach(b2JointDef& def);

private:
    friend class World;
    void forget_joint() { joint_ = nullptr; } // Box2D destroyed it
    void forget_world();

    World* world_;
    Node* node_a_;
    Node* node_b_;
    kesto::Atom name_;
    b2Joint* joint_ = nullptr;
};

// Keeps two anchors at a rest length, rigidly or as a damped spring.
class DistanceJoint : public Joint {
public:
    // Both nodes need a body.
    DistanceJoint(World& world, Node& a, Node& b, const DistanceSettings& settings,
                  kesto::Atom name = kesto::Atom());
    JointKind get_kind() const override { return JointKind::Distance; }
    void refresh() override;

    float get_frequency() const { return frequency_hz_; }
    float get_damping_ratio() const { return damping_ratio_; }
    void set_frequency(float hz) { frequency_hz_ = hz; }
    void set_damping_ratio(float ratio) { damping_ratio_ = ratio; }
    float get_length() const; // pixels
    void set_length(float length_pixels);
    b2DistanceJoint* get_distance_joint() const;

private:
    float frequency_hz_;
    float damping_ratio_;
};

// A hinge at a shared anchor, with optional limits and motor.
class RevoluteJoint : public Joint {
public:
    RevoluteJoint(World& world, Node& a, Node& b, const RevoluteSettings& settings,
                  kesto::Atom name = kesto::Atom());
    JointKind get_kind() const override { return JointKind::Revolute; }
    b2RevoluteJoint* get_revolute_joint() const;
};

// Pulls body B's grab point towards a target with a spring of limited force.
class MouseJoint : public Joint {
public:
    MouseJoint(World& world, Node& a, Node& b, const MouseSettings& settings,
               kesto::Atom name = kesto::Atom());
    JointKind get_kind() const override { return JointKind::Mouse; }
    void refresh() override;

    void set_target(kesto::Vector2f target_pixels);
    kesto::Vector2f get_target() const; // pixels
    float get_frequency() const { return frequency_hz_; }
    float get_damping_ratio() const { return damping_ratio_; }
    void set_frequency(float hz) { frequency_hz_ = hz; }
    void set_damping_ratio(float ratio) { damping_ratio_ = ratio; }
    b2MouseJoint* get_mouse_joint() const;

private:
    float frequency_hz_;
    float damping_ratio_;
};

} // namespace physics
