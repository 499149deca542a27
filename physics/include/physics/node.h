#pragma once
// Physics nodes: one Box2D body each, optionally tied to a scene node.
//
// A node belongs to one World and registers itself there when constructed,
// so the world steps it; it unregisters and destroys its body when it is
// destroyed. Nodes read from a world file are owned by the world; nodes the
// game creates in code (its shapes) are owned by the game and must not be
// destroyed while the world is stepping. A node that outlives its world
// keeps working as an empty shell (no body, no world).
//
// Units: everything given to or read from a node here is in scene pixels
// (and radians); the world's PixelsInMeter converts to Box2D's metres. The
// exceptions say so in their names (..._meters), and the raw body behind a
// node, which only the physics tests and raw baselines touch.
//
// The scene node linked to a physics node is not owned by it. Usually the
// body drives the scene node (after every step); a node bound with
// driven_by_scene = true works the other way round (before every step).

#include "kesto/atom.h"
#include "kesto/math.h"

#include <cstdint>

class b2Body;
class b2Shape;
struct b2FixtureDef;

namespace kesto::lib3d::node {
class Node;
}

namespace physics {

class World;

// Collision settings of a body's single fixture. Category 1 and mask 0xFFFF
// are fixed; Group is Box2D's group index (equal negative groups never
// collide, equal positive ones always do).
struct FixtureSettings {
    float density = 1.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    bool is_sensor = false;
    std::int16_t group = 0;
};

// How a body moves: never (static), only as told (kinematic), or under the
// forces of the world (dynamic).
enum class BodyType { Static, Kinematic, Dynamic };

// What a body starts with. Units are pixels where lengths are involved; the
// defaults are Box2D's own body defaults.
struct BodySettings {
    BodyType type = BodyType::Static;
    kesto::Vector2f position_pixels{0, 0};
    float rotation = 0.0f; // radians
    kesto::Vector2f linear_velocity_pixels{0, 0}; // pixels per second
    float angular_velocity = 0.0f;                 // radians per second
    float linear_damping = 0.0f;
    float angular_damping = 0.0f;
    float gravity_scale = 1.0f;
    float mass = 0.0f; // kg; above 0 it replaces the mass the shape gives
    // With mass above 0: the body's rotational inertia is 0 instead of the
    // shape's scaled to the new mass, so that no contact turns it.
    bool no_inertia = false;
    bool allow_sleep = true;
    bool awake = true;
    bool fixed_rotation = false;
    bool bullet = false;
    bool active = true;
    // The body joins the broad phase at the origin and is then moved to its
    // position and rotation. Box2D's tree of bounding boxes keeps the shape
    // of its history, and that shape decides the order in which contacts
    // are found; bodies made in code mid-game use this so that a field
    // plays exactly as it did when its levels were tuned.
    bool enter_at_origin = false;
    FixtureSettings fixture;
};

// A body without a fixture; Box and Circle add their shape.
class Node {
public:
    // Registers with world. The body is made by create_body.
    explicit Node(World& world, kesto::Atom name = kesto::Atom());
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    // A kind that draws itself creates its picture under root here and
    // answers true; set_root_node calls it for nodes without a "SceneNode".
    virtual bool CreateSprite(kesto::lib3d::node::Node& root) { return false; }
    // Links the scene node named by scene_node_name(), searched depth first
    // below root; throws Gluck("physics::Node::SetRootNode") when it is
    // absent. Without a name, CreateSprite(root) decides.
    virtual void set_root_node(kesto::lib3d::node::Node& root);
    // Links node directly (null unlinks). With driven_by_scene the body is
    // moved to the scene node before every step instead of the reverse.
    virtual void bind_scene_node(kesto::lib3d::node::Node* node, bool driven_by_scene = false);
    // Before the Box2D step: a scene-driven node moves its body to its
    // scene node's world position and world z rotation.
    virtual void sync_before_step();
    // Once per step, before the Box2D step; the physics kinds add nothing.
    virtual void Update(float dt) {}
    // After the Box2D step: the scene node follows the body.
    virtual void sync_after_step();
    // Extent in pixels (width, height); zero for a bare node.
    virtual kesto::Vector2f get_size() const { return {0, 0}; }

    // Creates the body (and the kind's fixture) from settings. A second
    // call replaces the body.
    void create_body(const BodySettings& settings);

    // Moves the body to a position in pixels and an angle, and records the
    // position as if a step had just put it there.
    void set_transform(kesto::Vector2f position_pixels, float angle);
    // The body's position in pixels as the last step (or set_transform, or
    // creation) recorded it.
    kesto::Vector2f get_position() const { return position_pixels_; }

    kesto::Atom get_name() const { return name_; }
    void set_name(kesto::Atom name) { name_ = name; }
    kesto::Atom get_scene_node_name() const { return scene_node_name_; }
    void set_scene_node_name(kesto::Atom name) { scene_node_name_ = name; }
    // With true the scene node's world transform follows the body, with
    // false its local transform does.
    bool is_attached() const { return attached_; }
    void set_attached(bool attached) { attached_ = attached; }

    kesto::lib3d::node::Node* get_scene_node() const { return scene_node_; }
    bool is_driven_by_scene() const { return driven_by_scene_; }

    // --- the body's state -------------------------------------------------------
    bool has_body() const { return body_ != nullptr; }
    // Static for a node without a body.
    BodyType get_body_type() const;
    // The body's current position in pixels (not the recorded one), its
    // angle in radians; the recorded position and 0 without a body.
    kesto::Vector2f get_body_position() const;
    float get_angle() const;
    // Pixels per second.
    void set_linear_velocity(kesto::Vector2f velocity_pixels);
    kesto::Vector2f get_linear_velocity() const;
    // Multiplies the velocity as the body holds it, without a round trip
    // through pixels.
    void scale_linear_velocity(float factor);
    float get_gravity_scale() const;
    float get_mass() const;
    float get_inertia() const;
    // The body's own numbers in metres, for state hashes that must not
    // depend on a unit conversion; zero without a body.
    kesto::Vector2f get_position_meters() const;
    kesto::Vector2f get_linear_velocity_meters() const;

    // The Box2D body, for the physics tests and raw baselines only (they
    // include box2d themselves).
    b2Body* get_body() const { return body_; }
    // Null once the world is gone.
    World* get_world() const { return world_; }

    // The node a body belongs to (its user data), or null.
    static Node* from_body(const b2Body* body);

protected:
    // Adds the kind's fixture to the fresh body; the base adds none.
    virtual void add_fixture(b2Body& body, const FixtureSettings& fixture) {}
    // Box2D fixture definition with the fixed category and mask.
    static b2FixtureDef make_fixture_def(const FixtureSettings& fixture, const b2Shape& shape);

private:
    friend class World;
    void destroy_body();
    void forget_world(); // the world is going away

    World* world_;
    kesto::Atom name_;
    kesto::Atom scene_node_name_;
    bool attached_ = false;
    b2Body* body_ = nullptr;
    kesto::lib3d::node::Node* scene_node_ = nullptr;
    bool driven_by_scene_ = false;
    kesto::Vector2f position_pixels_{0, 0};
};

// A body with one box fixture: width × height pixels around center (body
// space, pixels), polygon skin 0.01 m.
class Box : public Node {
public:
    Box(World& world, kesto::Vector2f size_pixels, kesto::Vector2f center_pixels = {0, 0},
        kesto::Atom name = kesto::Atom());
    kesto::Vector2f get_size() const override { return size_pixels_; }
    kesto::Vector2f get_center() const { return center_pixels_; }

protected:
    void add_fixture(b2Body& body, const FixtureSettings& fixture) override;

private:
    kesto::Vector2f size_pixels_;
    kesto::Vector2f center_pixels_;
};

// A body with one circle fixture of radius pixels around center.
class Circle : public Node {
public:
    Circle(World& world, float radius_pixels, kesto::Vector2f center_pixels = {0, 0},
           kesto::Atom name = kesto::Atom());
    // Convenience for code: constructs and creates the body at once.
    Circle(World& world, float radius_pixels, const BodySettings& settings,
           kesto::Atom name = kesto::Atom());
    kesto::Vector2f get_size() const override { return {2 * radius_pixels_, 2 * radius_pixels_}; }
    float get_radius() const { return radius_pixels_; }
    kesto::Vector2f get_center() const { return center_pixels_; }

protected:
    void add_fixture(b2Body& body, const FixtureSettings& fixture) override;

private:
    float radius_pixels_;
    kesto::Vector2f center_pixels_;
};

} // namespace physics
