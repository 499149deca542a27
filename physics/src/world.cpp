#include "physics/world.h"

#include "physics/joint.h"
#include "physics/node.h"
#include "reader.h"
#include "box2d_units.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/xml/stream_resource.h"

#include <algorithm>
#include <cassert>

namespace physics {

namespace {

constexpr const char* kWhere = "physics::World::CreateFromResource";
constexpr const char* kMessage = "Failed to load physics world from resource";

// Half the side of the box a pick looks in, in metres.
constexpr float kPickHalfSize = 0.001f;

template <class T> void erase_one(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

// The broad phase answers in tree order; the last fixture it reports wins.
class PickQuery : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        last = fixture;
        return true;
    }
    b2Fixture* last = nullptr;
};

} // namespace

// Box2D destroys the joints of a body it destroys; the Joint objects that
// wrapped them must stop pointing at them.
class World::Goodbye : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override {
        if (auto* owner = reinterpret_cast<Joint*>(joint->GetUserData().pointer))
            owner->forget_joint();
    }
    void SayGoodbye(b2Fixture*) override {}
};

World::World(kesto::Vector2f gravity)
    : world_(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))),
      goodbye_(std::make_unique<Goodbye>()) {
    world_->SetDestructionListener(goodbye_.get());
}

World::~World() {
    // Joints before the bodies they hold, bodies before the Box2D world.
    owned_joints_.clear();
    for (Joint* joint : std::vector<Joint*>(joints_))
        joint->forget_world();
    joints_.clear();
    owned_nodes_.clear();
    for (Node* node : std::vector<Node*>(nodes_))
        node->forget_world();
    nodes_.clear();
    world_->SetDestructionListener(nullptr);
}

std::unique_ptr<World> World::CreateFromResource(const kesto::FilesystemString& file) {
    auto world = std::make_unique<World>();
    detail::WorldReader reader(*world);
    try {
        kesto::xml::load_object(file, "World", reader, kWhere, kMessage);
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& error) {
        // A document that is not even XML is a bad world file like any other.
        kesto::logs::log_if_exists(error.description() + "\n");
        throw kesto::GluckBadResource(kWhere, kMessage, file.str());
    }
    return world;
}

std::unique_ptr<World> World::CreateFromMemory(std::string_view bytes, const std::string& name) {
    auto world = std::make_unique<World>();
    detail::WorldReader reader(*world);
    bool ok = false;
    try {
        ok = kesto::xml::parse_memory(bytes, "World", reader, name);
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& error) {
        kesto::logs::log_if_exists(error.description() + "\n");
    }
    if (!ok)
        throw kesto::GluckBadResource(kWhere, kMessage, name);
    return world;
}

void World::set_pixels_in_meter(float pixels_in_meter) {
    assert(pixels_in_meter > 0.0f);
    pixels_in_meter_ = pixels_in_meter;
}

kesto::Vector2f World::get_gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void World::set_gravity(kesto::Vector2f gravity) {
    world_->SetGravity(b2Vec2(gravity.x, gravity.y));
}

Node& World::adopt(std::unique_ptr<Node> node) {
    assert(node && node->get_world() == this);
    owned_nodes_.push_back(std::move(node));
    return *owned_nodes_.back();
}

Joint& World::adopt(std::unique_ptr<Joint> joint) {
    assert(joint && joint->get_world() == this);
    owned_joints_.push_back(std::move(joint));
    return *owned_joints_.back();
}

void World::remove(Node* node) {
    erase_one(nodes_, node);
}

void World::remove(Joint* joint) {
    erase_one(joints_, joint);
}

Node* World::find_node(kesto::Atom name) const {
    for (Node* node : nodes_)
        if (node->get_name() == name)
            return node;
    return nullptr;
}

Joint* World::find_joint(kesto::Atom name) const {
    for (Joint* joint : joints_)
        if (joint->get_name() == name)
            return joint;
    return nullptr;
}

void World::set_root_node(kesto::lib3d::node::Node& root) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i]->set_root_node(root);
}

void World::apply_attraction(float dt) {
    for (Node* node : nodes_) {
        b2Body* body = node->get_body();
        if (!body || body->GetType() != b2_dynamicBody)
            continue;
        // The position comes from the last step, so only nodes that follow
        // a scene node (and so record it) are pulled where they really are.
        kesto::Vector2f from = node->get_position();
        float mass = body->GetMass();
        float scale = attraction_strength_ * dt / 20.0f / mass / pixels_in_meter_;
        b2Vec2 force((attraction_point_.x - from.x) * scale, (attraction_point_.y - from.y) * scale);
        body->SetAwake(true);
        body->ApplyForceToCenter(force, true);
    }
}

void World::step(float dt) {
    // Index loops: a node's Update may create nodes (they are stepped from
    // the next hook on); nodes must not be destroyed during a step.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i]->sync_before_step();
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i]->Update(dt);
    if (attraction_on_)
        apply_attraction(dt);
    for (std::size_t i = 0; i < joints_.size(); ++i)
        joints_[i]->refresh();
    world_->Step(dt, velocity_iterations_, position_iterations_);
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        nodes_[i]->sync_after_step();
}

Node* World::pick(kesto::Vector2f point_pixels) const {
    b2Vec2 p = detail::to_b2(to_meters(point_pixels));
    b2AABB box;
    box.lowerBound = p - b2Vec2(kPickHalfSize, kPickHalfSize);
    box.upperBound = p + b2Vec2(kPickHalfSize, kPickHalfSize);
    PickQuery query;
    world_->QueryAABB(&query, box);
    return query.last ? Node::from_body(query.last->GetBody()) : nullptr;
}

} // namespace physics
