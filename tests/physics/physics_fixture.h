#pragma once
// A physics test context: a world with the game's defaults (30 pixels per
// metre), helpers that read like the tests (CreateFloor, CreateBall,
// Simulate) and the log captured, so rejected names can be checked.

#include "physics/factory.h"
#include "physics/joint.h"
#include "physics/node.h"
#include "physics/world.h"

#include "kesto/lib3d/node/node.h"

// These tests look at the Box2D objects behind the physics nodes.
#include <box2d/box2d.h>
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace physics_test {

inline constexpr float kStep = 1.0f / 60.0f;

// A world file around the given body and joint elements.
std::string world_xml(std::string_view inner, std::string_view attributes = "");

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest();

    // A static box 960 pixels wide whose top is at height 0.
    physics::Box& CreateFloor();
    // A dynamic ball of radius pixels at position (pixels).
    physics::Circle& CreateBall(kesto::Vector2f position, float radius = 20.0f,
                                physics::FixtureSettings fixture = {});
    // Steps the world at 60 Hz for the given time.
    void Simulate(float seconds);

    // Loads from memory; fails the test when it throws.
    std::unique_ptr<physics::World> Load(std::string_view inner, std::string_view attributes = "");

    tarbell::test::LogCapture log_;
    std::unique_ptr<physics::World> world_;
    std::vector<std::unique_ptr<physics::Node>> nodes_; // made in code, like the game's shapes
};

// Points the resource manager at a folder for the test's life.
class ResourceFolder {
public:
    explicit ResourceFolder(const std::string& folder);
    ~ResourceFolder();
};

} // namespace physics_test
