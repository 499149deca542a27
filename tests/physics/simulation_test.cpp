// Stepping: scene nodes following bodies (and the reverse), landing,
// picking, springs, the attraction point, lifetimes and a determinism hash.

#include "physics_fixture.h"

#include "kesto/gluck.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace physics_test {
namespace {

using kesto::Atom;
using kesto::Vector2f;
using kesto::Vector3f;
using SceneNode = kesto::lib3d::node::Node;

constexpr float kTwoPi = 6.28318530718f;

// A scene root with "Layer" > "Sprite", the sprite at depth 7.
struct Scene {
    kesto::lib3d::node::RootNode root{Atom("Root")};
    SceneNode* layer = new SceneNode(Atom("Layer"), &root);
    SceneNode* sprite = new SceneNode(Atom("Sprite"), layer);
    // Depth 7 is set here and expected back unchanged after stepping, so the tests can tell that
    // the physics side writes only x, y and the rotation about z.
    Scene() { sprite->set_position({0, 0, 7}); }
};

TEST_F(PhysicsTest, SceneNodeGetsTheTruncatedPixelPosition) {
    struct Case {
        Vector2f position;
        Vector3f expected;
    };
    for (const Case& c : {Case{{90, 120}, {90, 120, 7}}, Case{{10.7f, 5.2f}, {10, 5, 7}},
                          Case{{-10.7f, -3.9f}, {-10, -3, 7}}}) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        // std::to_string prints six decimals, so the file holds values such as "10.700000" and the
        // float read back equals the float written.
        std::string body = "<Circle Name=\"B\" SceneNode=\"Sprite\" Radius=\"5\"><Position Value=\"" +
                           std::to_string(c.position.x) + " " + std::to_string(c.position.y) +
                           "\"/><Rotation Value=\"0.25\"/></Circle>";
        auto world = Load(body);
        ASSERT_TRUE(world);
        // The body stores metres at the default 30 pixels a metre, so 90 pixels becomes 3 m and
        // -10.7 pixels becomes about -0.357 m.
        b2Vec2 metres = world->find_node(Atom("B"))->get_body()->GetPosition();
        EXPECT_NEAR(metres.x, c.position.x / 30, 1e-6);
        EXPECT_NEAR(metres.y, c.position.y / 30, 1e-6);

        Scene scene;
        // The name "Sprite" is resolved here, before any step, which the check on the next line
        // shows by finding the linked node already in place.
        world->set_root_node(scene.root);
        EXPECT_EQ(world->find_node(Atom("B"))->get_scene_node(), scene.sprite);
        world->step(kStep);
        EXPECT_EQ(scene.sprite->get_position(), c.expected);
        EXPECT_FLOAT_EQ(scene.sprite->get_rotation().z, 0.25f);
    }
}

// Attached places the sprite in world space, so the layer's offset (100, 50) and its 0.3 rad turn
// are cancelled out. The sprite's world pose must come out as the body's 300, 200 and 1 rad.
TEST_F(PhysicsTest, AttachedNodeIsPlacedInWorldSpace) {
    auto world = Load(R"(<Box Name="B" SceneNode="Sprite" Attached="true" Width="10" Height="10">
                           <Position Value="300 200"/><Rotation Value="1"/></Box>)");
    ASSERT_TRUE(world);
    Scene scene;
    scene.layer->set_position({100, 50, 0});
    scene.layer->set_rotation({0, 0, 0.3f});
    world->set_root_node(scene.root);
    world->step(kStep);

    Vector3f p = scene.sprite->get_world_position();
    EXPECT_NEAR(p.x, 300, 1e-3);
    EXPECT_NEAR(p.y, 200, 1e-3);
    EXPECT_NEAR(p.z, 7, 1e-3);
    kesto::Matrix4 m = scene.sprite->compute_world_matrix();
    // atan2 of the world matrix's first column gives the sprite's total rotation about z, the
    // layer's 0.3 included.
    EXPECT_NEAR(std::atan2(m.m[1][0], m.m[0][0]), 1.0f, 1e-5);
}

// Each of the 30 steps is checked, not just the last one: the node gets the truncated pixels while
// get_position keeps the exact pixel value of the body.
TEST_F(PhysicsTest, NodeFollowsAFallingBody) {
    physics::Circle& ball = CreateBall({100, 300});
    Scene scene;
    ball.bind_scene_node(scene.sprite);
    // A spin is set so that the copied rotation is non-zero and changes on every step.
    ball.get_body()->SetAngularVelocity(2.0f);
    for (int i = 0; i < 30; ++i) {
        world_->step(kStep);
        b2Vec2 m = ball.get_body()->GetPosition();
        ASSERT_EQ(scene.sprite->get_position(),
                  (Vector3f{std::trunc(m.x * 30), std::trunc(m.y * 30), 7}));
        ASSERT_FLOAT_EQ(scene.sprite->get_rotation().z, ball.get_body()->GetAngle());
        ASSERT_EQ(ball.get_position(), (Vector2f{m.x * 30, m.y * 30}));
    }
    EXPECT_LT(ball.get_position().y, 290); // it did fall
}

// The second argument to bind_scene_node makes the node drive the body. The body takes the
// sprite's world pose: layer (10, 10) plus sprite (140, 80) is (150, 90) pixels, which is (5, 3)
// m. Gravity is turned off so the step does not move the body away from that pose.
TEST_F(PhysicsTest, SceneDrivenBodyFollowsItsNode) {
    physics::Circle& ball = CreateBall({0, 0});
    Scene scene;
    scene.layer->set_position({10, 10, 0});
    scene.sprite->set_position({140, 80, 7});
    scene.sprite->set_rotation({0, 0, 0.4f});
    ball.bind_scene_node(scene.sprite, true);
    world_->set_gravity({0, 0});
    world_->step(kStep);

    b2Vec2 m = ball.get_body()->GetPosition();
    EXPECT_NEAR(m.x, 150.0f / 30, 1e-5);
    EXPECT_NEAR(m.y, 90.0f / 30, 1e-5);
    EXPECT_NEAR(ball.get_body()->GetAngle(), 0.4f, 1e-6);
    // The body does not write back into a node that drives it.
    EXPECT_EQ(scene.sprite->get_position(), (Vector3f{140, 80, 7}));
}

// A SceneNode name that cannot be found under the root throws from set_root_node, and the missing
// name appears in the description.
TEST_F(PhysicsTest, RootNodeLinksByNameOrAsksTheKind) {
    auto world = Load(R"(<Circle Name="B" SceneNode="Nowhere" Radius="5"/>)");
    ASSERT_TRUE(world);
    Scene scene;
    try {
        world->set_root_node(scene.root);
        FAIL() << "linked a missing node";
    } catch (const kesto::Gluck& error) {
        EXPECT_EQ(error.where(), "physics::Node::SetRootNode");
        EXPECT_EQ(error.description(), "Node \"Nowhere\" cannot be found");
    }

    // Without a scene node name the kind makes its own picture.
    struct Drawn : physics::Circle {
        using physics::Circle::Circle;
        // With no scene node name, set_root_node lets the kind build its own node under the root
        // through this override.
        bool CreateSprite(SceneNode& root) override {
            bind_scene_node(new SceneNode(Atom("Drawn"), &root));
            return true;
        }
    };
    Drawn drawn(*world_, 10.0f, physics::BodySettings{});
    drawn.set_root_node(scene.root);
    ASSERT_TRUE(drawn.get_scene_node());
    EXPECT_EQ(drawn.get_scene_node()->get_name(), Atom("Drawn"));
}

// A 20 px ball dropped at x = 480 with nothing pushing it sideways should settle one radius above
// the floor's top, keep its x and end with almost no speed after 4 simulated seconds.
TEST_F(PhysicsTest, FallingBallComesToRestOnTheFloor) {
    CreateFloor();
    physics::Circle& ball = CreateBall({480, 200}, 20.0f, {.friction = 0.5f});
    Simulate(4.0f);
    // Resting on the floor's top (y = 0), within the shapes' contact skin.
    EXPECT_NEAR(ball.get_body()->GetPosition().y * 30, 20.0f, 1.0f);
    EXPECT_NEAR(ball.get_body()->GetPosition().x * 30, 480.0f, 0.01f);
    EXPECT_LT(ball.get_body()->GetLinearVelocity().Length(), 0.01f);
}

// A circle of 30 px at (300, 300) is 1 m at (10, 10) m. Its box spans 9 to 11 m, which padding
// widens to 8.9 to 11.1 m, that is 267 to 333 px. So (327, 327) lies 38 px from the centre,
// outside the circle, yet is still picked. (340, 300) and (300, 258) fall outside the box.
TEST_F(PhysicsTest, PickAsksTheBroadPhaseAroundThePoint) {
    physics::Box& floor = CreateFloor();
    physics::BodySettings settings;
    settings.position_pixels = {300, 300};
    physics::Circle target(*world_, 30.0f, settings);
    world_->step(kStep);

    struct Case {
        Vector2f point;
        physics::Node* expected;
    };
    // The broad phase pads every box by 0.1 m (3 pixels), and a circle's box
    // includes its corners: the pick reports boxes, not shapes.
    for (const Case& c : {Case{{300, 300}, &target}, Case{{329, 300}, &target},
                          Case{{300, 272}, &target}, Case{{327, 327}, &target},
                          Case{{340, 300}, nullptr}, Case{{300, 258}, nullptr},
                          Case{{480, -10}, &floor}, Case{{800, 600}, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(world_->pick(c.point), c.expected);
    }
}

// The ground box is built first and given a body in a separate call. The ball hangs 90 px above
// the ground's centre, which is the spring's rest length. A second ball sits 60 px to the side on
// a rigid rod.
TEST_F(PhysicsTest, SpringJointKeepsItsRestLengthUnderLoad) {
    physics::BodySettings ground_settings;
    ground_settings.position_pixels = {300, 400};
    physics::Box ground(*world_, {100, 20}, {0, 0});
    ground.create_body(ground_settings);
    physics::Circle& ball = CreateBall({300, 310}, 10.0f);

    physics::DistanceJoint spring(*world_, ground, ball,
                                  {.length_pixels = 90.0f, .frequency_hz = 4.0f, .damping_ratio = 0.7f});
    physics::DistanceJoint rod(*world_, ground, CreateBall({360, 400}, 10.0f), {.length_pixels = 60.0f});
    Simulate(5.0f);

    // Spring constant m·ω²: under gravity g the stretch is g / ω², whatever the mass.
    float omega = kTwoPi * 4.0f;
    float mass = ball.get_body()->GetMass();
    b2DistanceJoint* joint = spring.get_distance_joint();
    EXPECT_FLOAT_EQ(joint->GetStiffness(), mass * omega * omega);
    // The damping follows c = 2·m·ζ·ω, where ζ is the 0.7 damping ratio passed in.
    EXPECT_FLOAT_EQ(joint->GetDamping(), 2 * mass * 0.7f * omega);
    float expected = 90.0f + 10.0f / (omega * omega) * 30.0f; // pixels
    EXPECT_NEAR(joint->GetCurrentLength() * 30, expected, 0.1f);
    // The rigid rod holds its length.
    EXPECT_NEAR(rod.get_distance_joint()->GetCurrentLength() * 30, 60.0f, 0.2f);

    // A heavier ball gets a stiffer spring at the next step, so the stretch stays.
    b2MassData data;
    ball.get_body()->GetMassData(&data);
    // The mass is changed behind the wrapper's back. The stiffness must be recomputed from the
    // body's current mass during the step, so after the step it reads four times the old value.
    data.mass *= 4;
    ball.get_body()->SetMassData(&data);
    world_->step(kStep);
    EXPECT_FLOAT_EQ(joint->GetStiffness(), 4 * mass * omega * omega);
    Simulate(5.0f);
    EXPECT_NEAR(joint->GetCurrentLength() * 30, expected, 0.1f);
}

// The mouse joint uses a default of 5 Hz and a damping ratio of 0.7, with stiffness taken from the
// dragged ball's mass. With max force 1000·m, the ball reaches the target (200, 150) px within 1
// px after 2 s.
TEST_F(PhysicsTest, MouseJointPullsWithTheDraggedBodysMass) {
    world_->set_gravity({0, 0});
    physics::Box& floor = CreateFloor();
    physics::Circle& ball = CreateBall({100, 100});
    float mass = ball.get_body()->GetMass();
    physics::MouseJoint grab(*world_, floor, ball,
                             {.target_pixels = {100, 100}, .max_force = 1000 * mass});
    // get_target returns pixels as they were set, not the metres stored in Box2D.
    grab.set_target({200, 150});
    EXPECT_EQ(grab.get_target(), (Vector2f{200, 150}));
    world_->step(kStep);
    float omega = kTwoPi * 5.0f;
    EXPECT_FLOAT_EQ(grab.get_mouse_joint()->GetStiffness(), mass * omega * omega);
    EXPECT_FLOAT_EQ(grab.get_mouse_joint()->GetDamping(), 2 * mass * 0.7f * omega);
    Simulate(2.0f);
    EXPECT_NEAR(ball.get_body()->GetPosition().x * 30, 200, 1.0f);
    EXPECT_NEAR(ball.get_body()->GetPosition().y * 30, 150, 1.0f);
}

// Three bodies sit 100 px apart on one line: one on the attraction point, one asleep 100 px to its
// left, and one static wall. Only the sleeping dynamic body should gain speed, pointing toward the
// point.
TEST_F(PhysicsTest, AttractionPointPullsDynamicBodiesOnly) {
    world_->set_gravity({0, 0});
    physics::Circle& on_point = CreateBall({400, 300});
    physics::Circle& left = CreateBall({300, 300});
    left.get_body()->SetAwake(false);
    physics::BodySettings fixed;
    fixed.position_pixels = {200, 300};
    physics::Circle wall(*world_, 10.0f, fixed);

    // Switched off, nothing moves.
    world_->step(kStep);
    // With attraction off, the sleeping body gains no speed from the step.
    EXPECT_EQ(left.get_body()->GetLinearVelocity(), b2Vec2(0, 0));

    world_->set_attraction(true);
    world_->set_attraction_point({400, 300});
    world_->set_attraction_strength(1000.0f);
    world_->step(kStep);

    // A body exactly on the point has dx = 0 and so gets no pull at all.
    EXPECT_EQ(on_point.get_body()->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_TRUE(left.get_body()->IsAwake());
    // f = s · (dt · dx / 20) / m / PixelsInMeter, and Box2D adds f / m · dt.
    float m = left.get_body()->GetMass();
    // Here dx is 100 px, so the bracket is kStep·5. Dividing once by mass and once by 30 gives the
    // force, and Box2D then divides by mass again when it integrates.
    float force = 1000.0f * (kStep * 100.0f / 20.0f) / m / 30.0f;
    EXPECT_NEAR(left.get_body()->GetLinearVelocity().x, force / m * kStep, 1e-6);
    // The body shares the point's y, so the pull has no vertical part.
    EXPECT_EQ(left.get_body()->GetLinearVelocity().y, 0.0f);
    // The static wall stays at its loaded place of (200/30, 10) m, that is 300 px high.
    EXPECT_EQ(wall.get_body()->GetPosition(), b2Vec2(200.0f / 30, 10));
}

// A body that enters the broad phase at the origin is, once made, the body
// made at the origin and moved by hand: same place, same tree, so a crowd
// of them plays out bit for bit the same. One made in place may not.
TEST_F(PhysicsTest, BodyEnteringAtTheOriginPlaysLikeOneMovedThere) {
    // When true, each ball is built with enter_at_origin and its final pose. When false, it is
    // built at the origin with no rotation and then moved with set_transform. Both runs must give
    // identical bits.
    auto run = [](bool settingsOnly) {
        physics::World world({0.0f, -10.0f});
        physics::Box floor(world, {960, 20}, {0, 0});
        floor.create_body({.position_pixels = {480, 10}});
        std::vector<std::unique_ptr<physics::Circle>> balls;
        for (int i = 0; i < 40; ++i) {
            // The balls spread across x from 100 to 841 px in 19 px steps and cycle through 7
            // heights from 60 to 198 px.
            const kesto::Vector2f at{100.0f + 19.0f * static_cast<float>(i % 40),
                                     60.0f + 23.0f * static_cast<float>(i % 7)};
            physics::BodySettings settings{.type = physics::BodyType::Dynamic,
                                           .position_pixels = at,
                                           .rotation = 0.25f,
                                           .mass = 0.1f,
                                           .no_inertia = true};
            if (settingsOnly) {
                settings.enter_at_origin = true;
                balls.push_back(std::make_unique<physics::Circle>(world, 35.0f, settings));
            } else {
                settings.position_pixels = {0, 0};
                settings.rotation = 0.0f;
                balls.push_back(std::make_unique<physics::Circle>(world, 35.0f, settings));
                balls.back()->set_transform(at, 0.25f);
            }
        }
        EXPECT_EQ(balls[3]->get_position(), balls[3]->get_body_position());
        EXPECT_FLOAT_EQ(balls[3]->get_angle(), 0.25f);
        EXPECT_FLOAT_EQ(balls[3]->get_mass(), 0.1f);
        EXPECT_EQ(balls[3]->get_inertia(), 0.0f);
        // The loop runs 120 steps of 1/60 s, two simulated seconds, long enough for the 35 px
        // balls to collide and settle onto the floor.
        for (int i = 0; i < 120; ++i)
            world.step(1.0f / 60);
        std::vector<kesto::Vector2f> state;
        for (const auto& ball : balls) {
            state.push_back(ball->get_position_meters());
            state.push_back(ball->get_linear_velocity_meters());
        }
        return state;
    };
    const auto entered = run(true);
    const auto moved = run(false);
    ASSERT_EQ(entered.size(), moved.size());
    for (std::size_t i = 0; i < entered.size(); ++i) {
        // Exact float equality is used with no tolerance, because any difference in the last bit
        // counts as a mismatch.
        EXPECT_EQ(entered[i].x, moved[i].x) << i;
        EXPECT_EQ(entered[i].y, moved[i].y) << i;
    }
}

// When a ball is destroyed, Box2D drops its joint too, and the DistanceJoint wrapper is left
// holding a null joint while the world still lists it. Only resetting the wrapper removes it from
// get_joints.
TEST_F(PhysicsTest, NodesAndJointsOutliveWhatTheyHold) {
    physics::Box& floor = CreateFloor();
    auto ball = std::make_unique<physics::Circle>(
        *world_, 10.0f, physics::BodySettings{.type = physics::BodyType::Dynamic});
    auto link = std::make_unique<physics::DistanceJoint>(*world_, floor, *ball, physics::DistanceSettings{});
    ASSERT_EQ(world_->get_joints().size(), 1u);

    // Box2D drops the joint with the body; the wrapper stays, empty.
    ball.reset();
    EXPECT_EQ(link->get_joint(), nullptr);
    // Only the floor is left in the world's node list once the ball's wrapper is gone.
    EXPECT_EQ(world_->get_nodes().size(), 1u);
    world_->step(kStep); // refreshing an empty joint is harmless
    link.reset();
    EXPECT_TRUE(world_->get_joints().empty());

    // The world goes first: what the game still holds becomes a shell.
    auto late = std::make_unique<physics::Circle>(*world_, 10.0f, physics::BodySettings{});
    auto late_link = std::make_unique<physics::DistanceJoint>(*world_, floor, *late, physics::DistanceSettings{});
    // Destroying the world first clears the body, world and joint pointers held by wrappers that
    // are still alive.
    world_.reset();
    EXPECT_EQ(late->get_body(), nullptr);
    EXPECT_EQ(late->get_world(), nullptr);
    EXPECT_EQ(late_link->get_joint(), nullptr);
}

// Minimal standard generator, the same recurrence the game uses.
struct Lcg {
    std::uint32_t state;
    // Unsigned arithmetic wraps modulo 2^32. The result is bits 16 to 30 of the state, so it
    // always lies in 0 to 32767.
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }
};

// This is FNV-1a over the float's four bytes, low byte first. memcpy takes the raw bit pattern, so
// a change in any bit of the value, even 0.0 against -0.0, changes the hash.
std::uint64_t fnv(std::uint64_t hash, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xFF;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Any change to stepping, units, spring refresh or attraction moves this
// number. When a change is meant to alter the simulation, update it.
TEST_F(PhysicsTest, SeededSimulationIsDeterministic) {
    // Each run replaces world_ and clears nodes_, so both runs start from an empty fixture. The
    // lambda captures this because CreateFloor and CreateBall fill those members.
    auto run = [this] {
        world_ = std::make_unique<physics::World>(Vector2f{0, -10});
        nodes_.clear();
        CreateFloor();
        Lcg random{12345};
        std::vector<physics::Circle*> balls;
        for (int i = 0; i < 12; ++i) {
            // The two next() calls sit inside a braced initialiser, which C++ evaluates left to
            // right, so x always takes the first value. x falls in 100 to 859 px and y in 100 to
            // 499 px.
            Vector2f at{100.0f + random.next() % 760, 100.0f + random.next() % 400};
            balls.push_back(&CreateBall(at, 35.0f, {.density = 1.0f, .friction = 0.1f, .restitution = 0.2f}));
        }
        std::vector<std::unique_ptr<physics::DistanceJoint>> links;
        // Neighbouring balls are paired 0-1, 2-3 and so on up to 10-11, giving six springs.
        for (std::size_t i = 1; i < balls.size(); i += 2)
            links.push_back(std::make_unique<physics::DistanceJoint>(
                *world_, *balls[i - 1], *balls[i],
                physics::DistanceSettings{.length_pixels = 85.0f, .frequency_hz = 7.5f, .damping_ratio = 0.5f}));
        world_->set_attraction(true);
        world_->set_attraction_point({480, 320});
        world_->set_attraction_strength(50.0f);
        Scene scene;
        // Scene nodes are bound so that writing them back is part of every hashed step.
        for (physics::Circle* ball : balls)
            ball->bind_scene_node(new SceneNode(Atom(), scene.layer));
        for (int i = 0; i < 300; ++i)
            world_->step(kStep);
        // This is the standard FNV-1a 64-bit offset basis, the seed for the hash over every node
        // in the world's list order, floor included.
        std::uint64_t hash = 14695981039346656037ull;
        for (const physics::Node* node : world_->get_nodes()) {
            const b2Body* body = node->get_body();
            hash = fnv(hash, body->GetPosition().x);
            hash = fnv(hash, body->GetPosition().y);
            hash = fnv(hash, body->GetAngle());
            hash = fnv(hash, body->GetLinearVelocity().x);
            hash = fnv(hash, body->GetLinearVelocity().y);
            hash = fnv(hash, body->GetAngularVelocity());
        }
        links.clear();
        return hash;
    };
    std::uint64_t first = run();
    EXPECT_EQ(first, run());
    EXPECT_EQ(first, 14177378236258111897ull) << "hash " << first;
}

} // namespace
} // namespace physics_test
