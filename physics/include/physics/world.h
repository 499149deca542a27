#pragma once
// The physics world of a level: a Box2D world, its bodies (physics nodes)
// and joints, and the link between Box2D's metres and the scene's pixels.
//
// A world is loaded from a file whose root element is "World" (see
// factory.h for the elements), or built empty in code. The game creates
// its shapes and links in it afterwards, attaches the nodes to its scene
// (set_root_node) and calls step once per frame.
//
// Lifetime: the world owns the nodes and joints its file made. Destroying
// the world destroys its joints first, then its nodes with their bodies,
// then the Box2D world; nodes and joints the game still holds at that
// moment lose their bodies and joints and are left as shells.
//
// Main thread only.

#include "kesto/atom.h"
#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::node {
class Node;
}
class b2World;

namespace physics {

class Joint;
class Node;

class World {
public:
    static constexpr float kDefaultPixelsInMeter = 30.0f;
    static constexpr int kDefaultVelocityIterations = 8;
    static constexpr int kDefaultPositionIterations = 3;

    explicit World(kesto::Vector2f gravity = {0.0f, -1.0f});
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Reads a world file. Any failure throws GluckBadResource with place
    // "physics::World::CreateFromResource", message "Failed to load physics
    // world from resource" and the file name; the rejected name is logged.
    static std::unique_ptr<World> CreateFromResource(const kesto::FilesystemString& file);
    // The same over a document already in memory; name is used in errors.
    static std::unique_ptr<World> CreateFromMemory(std::string_view bytes, const std::string& name);

    // One simulation step of dt seconds: scene-driven bodies follow their
    // scene nodes, every node's Update runs, the attraction pulls, spring
    // joints refresh, Box2D steps, and the scene nodes follow their bodies.
    void step(float dt);

    // The node whose fixture the broad phase reports last in a tiny box
    // around point (pixels), or null.
    Node* pick(kesto::Vector2f point_pixels) const;

    // Links every node to the scene below root (Node::set_root_node).
    void set_root_node(kesto::lib3d::node::Node& root);

    // First node or joint of that name in list order, or null.
    Node* find_node(kesto::Atom name) const;
    Joint* find_joint(kesto::Atom name) const;
    const std::vector<Node*>& get_nodes() const { return nodes_; }
    const std::vector<Joint*>& get_joints() const { return joints_; }

    // Hands a node or joint made for this world over to it.
    Node& adopt(std::unique_ptr<Node> node);
    Joint& adopt(std::unique_ptr<Joint> joint);

    // --- settings ------------------------------------------------------------
    // Scene pixels per Box2D metre; must be above 0.
    float get_pixels_in_meter() const { return pixels_in_meter_; }
    void set_pixels_in_meter(float pixels_in_meter);
    int get_velocity_iterations() const { return velocity_iterations_; }
    void set_velocity_iterations(int n) { velocity_iterations_ = n; }
    int get_position_iterations() const { return position_iterations_; }
    void set_position_iterations(int n) { position_iterations_ = n; }
    // Metres per second squared.
    kesto::Vector2f get_gravity() const;
    void set_gravity(kesto::Vector2f gravity);

    // The attraction point pulls every dynamic body towards a point given
    // in pixels with a force that grows with the distance.
    void set_attraction(bool on) { attraction_on_ = on; }
    bool is_attraction_on() const { return attraction_on_; }
    void set_attraction_point(kesto::Vector2f point_pixels) { attraction_point_ = point_pixels; }
    kesto::Vector2f get_attraction_point() const { return attraction_point_; }
    void set_attraction_strength(float strength) { attraction_strength_ = strength; }
    float get_attraction_strength() const { return attraction_strength_; }

    // --- units -----------------------------------------------------------------
    float to_meters(float pixels) const { return pixels / pixels_in_meter_; }
    kesto::Vector2f to_meters(kesto::Vector2f pixels) const {
        return {pixels.x / pixels_in_meter_, pixels.y / pixels_in_meter_};
    }
    float to_pixels(float meters) const { return meters * pixels_in_meter_; }
    kesto::Vector2f to_pixels(kesto::Vector2f meters) const {
        return {meters.x * pixels_in_meter_, meters.y * pixels_in_meter_};
    }

    // The Box2D world, for the physics tests and raw baselines only (they
    // include box2d themselves).
    b2World& get_b2world() { return *world_; }
    const b2World& get_b2world() const { return *world_; }

private:
    friend class Node;
    friend class Joint;
    class Goodbye;

    void add(Node* node) { nodes_.push_back(node); }
    void add(Joint* joint) { joints_.push_back(joint); }
    void remove(Node* node);
    void remove(Joint* joint);
    void apply_attraction(float dt);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Goodbye> goodbye_;
    float pixels_in_meter_ = kDefaultPixelsInMeter;
    int velocity_iterations_ = kDefaultVelocityIterations;
    int position_iterations_ = kDefaultPositionIterations;
    bool attraction_on_ = false;
    kesto::Vector2f attraction_point_{0, 0};
    float attraction_strength_ = 0.0f;

    std::vector<Node*> nodes_;   // every live node of this world, in creation order
    std::vector<Joint*> joints_; // every live joint, in creation order
    std::vector<std::unique_ptr<Node>> owned_nodes_;
    std::vector<std::unique_ptr<Joint>> owned_joints_;
};

} // namespace physics
