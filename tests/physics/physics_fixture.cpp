/*
 * Shared helpers for the physics tests. world_xml wraps elements in a World element. PhysicsTest
 * owns a world with gravity (0, -10) and offers helpers to build a floor and balls and to step the
 * world at a fixed rate; Load parses a world from memory and turns a thrown Gluck into a test
 * failure. ResourceFolder installs a resource manager factory for one folder and reinstalls the
 * default on destruction.
 */
#include "physics_fixture.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"

#include <cmath>

namespace physics_test {

std::string world_xml(std::string_view inner, std::string_view attributes) {
    std::string xml = "<World";
    // The space is added only when attributes are given, so a bare call yields "<World>".
    if (!attributes.empty()) {
        xml += ' ';
        xml += attributes;
    }
    xml += ">";
    xml += inner;
    xml += "</World>";
    return xml;
}

PhysicsTest::PhysicsTest() : world_(std::make_unique<physics::World>(kesto::Vector2f{0, -10})) {}

physics::Box& PhysicsTest::CreateFloor() {
    auto floor = std::make_unique<physics::Box>(*world_, kesto::Vector2f{960, 20},
                                                kesto::Vector2f{0, 0}, kesto::Atom("Floor"));
    physics::BodySettings settings;
    // With a height of 20, placing the box at y -10 gives it the top edge at 0 that the header
    // describes.
    settings.position_pixels = {480, -10};
    settings.fixture.friction = 0.5f;
    floor->create_body(settings);
    // The world takes ownership; the base reference it returns is cast back to Box.
    return static_cast<physics::Box&>(world_->adopt(std::move(floor)));
}

physics::Circle& PhysicsTest::CreateBall(kesto::Vector2f position, float radius,
                                         physics::FixtureSettings fixture) {
    physics::BodySettings settings;
    settings.type = physics::BodyType::Dynamic;
    settings.position_pixels = position;
    settings.fixture = fixture;
    // Balls are owned by nodes_ rather than by the world.
    nodes_.push_back(std::make_unique<physics::Circle>(*world_, radius, settings));
    return static_cast<physics::Circle&>(*nodes_.back());
}

void PhysicsTest::Simulate(float seconds) {
    // The step count is rounded to the nearest whole step: 1 second gives 60 steps, 0.01 seconds
    // gives 0.6 and so 1 step, and anything under half a step gives none.
    int steps = int(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i)
        world_->step(kStep);
}

std::unique_ptr<physics::World> PhysicsTest::Load(std::string_view inner,
                                                  std::string_view attributes) {
    std::string xml = world_xml(inner, attributes);
    try {
        return physics::World::CreateFromMemory(xml, "test.world");
    } catch (const kesto::Gluck& error) {
        // The error is reported along with the captured log, and null is returned, so callers must
        // check the result before using it.
        ADD_FAILURE() << error.what() << "\nlog:\n" << log_.text();
        return nullptr;
    }
}

ResourceFolder::ResourceFolder(const std::string& folder) {
    // The folder is captured by value, so the factory outlives the constructor's argument.
    kesto::resource::install_manager_factory([folder] {
        auto manager = std::make_unique<kesto::resource::Manager>();
        manager->add_source(kesto::resource::make_folder_source(kesto::FilesystemString(folder, false)));
        return manager;
    });
}

ResourceFolder::~ResourceFolder() {
    // Restores the default factory, so later tests do not see this folder.
    kesto::resource::install_manager_factory(kesto::resource::default_manager);
}

} // namespace physics_test
