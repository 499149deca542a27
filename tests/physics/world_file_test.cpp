// Reading world files: defaults, every setting landing in Box2D in the
// right unit, the joint kinds, and rejections that name what was wrong.

#include "physics_fixture.h"

#include "kesto/gluck.h"

#include <cfloat>
#include <filesystem>

namespace physics_test {
namespace {

using kesto::Atom;

// An empty world has gravity (0, -1), not an Earth-like value, along with 30 pixels a metre and 8
// velocity and 3 position iterations.
TEST_F(PhysicsTest, EmptyWorldHasTheDefaults) {
    auto world = Load("");
    ASSERT_TRUE(world);
    EXPECT_EQ(world->get_gravity(), (kesto::Vector2f{0, -1}));
    EXPECT_EQ(world->get_pixels_in_meter(), 30.0f);
    EXPECT_EQ(world->get_velocity_iterations(), 8);
    EXPECT_EQ(world->get_position_iterations(), 3);
    EXPECT_FALSE(world->is_attraction_on());
    EXPECT_TRUE(world->get_nodes().empty());
    EXPECT_TRUE(world->get_joints().empty());
}

TEST_F(PhysicsTest, WorldAttributesAreRead) {
    // The second argument to Load fills the World element's attributes. Gravity accepts a comma
    // between its two numbers.
    auto world = Load("", R"(Gravity="0.5, -9.8" PixelsInMeter="60" VelocityIterations="10" PositionIterations="4")");
    ASSERT_TRUE(world);
    EXPECT_EQ(world->get_gravity(), (kesto::Vector2f{0.5f, -9.8f}));
    EXPECT_EQ(world->get_pixels_in_meter(), 60.0f);
    EXPECT_EQ(world->get_velocity_iterations(), 10);
    EXPECT_EQ(world->get_position_iterations(), 4);
}

TEST_F(PhysicsTest, BoxBecomesHalfExtentsInMetres) {
    auto world = Load(R"(<Box Name="Wall" Width="60" Height="30" Center="15 -30"/>
                         <Box Name="Sized" Size="90 120"/>)");
    ASSERT_TRUE(world);
    const b2Body* body = world->find_node(Atom("Wall"))->get_body();
    ASSERT_TRUE(body);
    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_TRUE(fixture && fixture->GetNext() == nullptr);
    ASSERT_EQ(fixture->GetType(), b2Shape::e_polygon);
    auto* box = static_cast<const b2PolygonShape*>(fixture->GetShape());
    ASSERT_EQ(box->m_count, 4);
    // The box's extent is found from the minimum and maximum of its four vertices, so the test
    // does not depend on the vertex order.
    b2AABB bounds;
    bounds.lowerBound = bounds.upperBound = box->m_vertices[0];
    for (int i = 1; i < 4; ++i) {
        bounds.lowerBound = b2Min(bounds.lowerBound, box->m_vertices[i]);
        bounds.upperBound = b2Max(bounds.upperBound, box->m_vertices[i]);
    }
    // 60 x 30 pixels at 30 pixels a metre: 1 x 0.5 m half-extents around (0.5, -1).
    EXPECT_FLOAT_EQ(bounds.lowerBound.x, -0.5f);
    EXPECT_FLOAT_EQ(bounds.upperBound.x, 1.5f);
    EXPECT_FLOAT_EQ(bounds.lowerBound.y, -1.5f);
    EXPECT_FLOAT_EQ(bounds.upperBound.y, -0.5f);
    // The polygon keeps a skin radius of 0.01 m, which is 0.3 px at this scale.
    EXPECT_FLOAT_EQ(box->m_radius, 0.01f);

    auto* sized = static_cast<const b2PolygonShape*>(
        world->find_node(Atom("Sized"))->get_body()->GetFixtureList()->GetShape());
    // Size="90 120" is 3 by 4 m with no centre offset, so every vertex lies at ±1.5, ±2 m.
    // get_size still reports pixels.
    EXPECT_FLOAT_EQ(std::abs(sized->m_vertices[0].x), 1.5f);
    EXPECT_FLOAT_EQ(std::abs(sized->m_vertices[0].y), 2.0f);
    EXPECT_EQ(world->find_node(Atom("Sized"))->get_size(), (kesto::Vector2f{90, 120}));
}

// Lengths and speeds are divided by PixelsInMeter: position (90, 120) becomes (3, 4) m, velocity
// (30, -60) px/s becomes (1, -2) m/s, and radius 15 becomes 0.5 m. Angles, angular speed, damping,
// gravity scale and mass pass through unchanged. Booleans accept false, FALSE, True, 1 and 0.
TEST_F(PhysicsTest, BodySettingsReachBox2DInMetres) {
    auto world = Load(R"(
        <Circle Name="Ball" SceneNode="BallSprite" Attached="true" Radius="15">
          <BodyType Value="DynamicBody"/>
          <Position Value="90 120"/>
          <Rotation Value="0.5"/>
          <LinearVelocity Value="30, -60"/>
          <AngularVelocity Value="2"/>
          <LinearDamping Value="0.25"/>
          <AngularDamping Value="0.75"/>
          <GravityScale Value="2"/>
          <Mass Value="0.1"/>
          <AllowSleep Value="false"/>
          <Awake Value="FALSE"/>
          <FixedRotation Value="True"/>
          <Bullet Value="1"/>
          <Active Value="0"/>
          <Fixture>
            <Density Value="3"/><Friction Value="0.4"/><Restitution Value="0.6"/>
            <IsSensor Value="true"/><Group Value="-2"/>
          </Fixture>
        </Circle>)", R"(PixelsInMeter="30")");
    ASSERT_TRUE(world);
    physics::Node* node = world->find_node(Atom("Ball"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->get_scene_node_name(), Atom("BallSprite"));
    EXPECT_TRUE(node->is_attached());
    EXPECT_EQ(node->get_position(), (kesto::Vector2f{90, 120}));
    // The size of a circle is its diameter in pixels, 2 × 15.
    EXPECT_EQ(node->get_size(), (kesto::Vector2f{30, 30}));

    const b2Body* body = node->get_body();
    // from_body maps the Box2D body back to the wrapper node that owns it.
    EXPECT_EQ(physics::Node::from_body(body), node);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 4.0f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, -2.0f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 2.0f);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.25f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.75f);
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 2.0f);
    // The Mass element replaces whatever mass density 3 would give, so the mass is exactly 0.1.
    EXPECT_FLOAT_EQ(body->GetMass(), 0.1f);
    EXPECT_FALSE(body->IsSleepingAllowed());
    EXPECT_FALSE(body->IsAwake());
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_TRUE(body->IsBullet());
    EXPECT_FALSE(body->IsEnabled());

    const b2Fixture* fixture = body->GetFixtureList();
    ASSERT_EQ(fixture->GetType(), b2Shape::e_circle);
    auto* circle = static_cast<const b2CircleShape*>(fixture->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 3.0f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.6f);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().groupIndex, -2);
    // Category and mask keep Box2D's own filter defaults, because the file sets only the group.
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 1);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
}

// Without settings, a body is static and a fixture has density 1 and friction 0. These differ from
// the b2FixtureDef defaults of density 0 and friction 0.2. Center (3, 6) px becomes (0.1, 0.2) m.
TEST_F(PhysicsTest, UnsetBodyAndFixtureSettingsKeepTheirDefaults) {
    auto world = Load(R"(<Circle Name="Plain" Radius="30" Center="3 6"/><Node Name="Bare"/>
                         <Circle Name="Moving" Radius="30"><BodyType Value="DynamicBody"/></Circle>)");
    ASSERT_TRUE(world);
    const b2Body* body = world->find_node(Atom("Plain"))->get_body();
    EXPECT_EQ(body->GetType(), b2_staticBody);
    // A dynamic body with no Awake element starts awake.
    EXPECT_TRUE(world->find_node(Atom("Moving"))->get_body()->IsAwake());
    auto* circle = static_cast<const b2CircleShape*>(body->GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(circle->m_p.x, 0.1f);
    EXPECT_FLOAT_EQ(circle->m_p.y, 0.2f);
    EXPECT_TRUE(body->IsSleepingAllowed());
    EXPECT_TRUE(body->IsEnabled());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), 1.0f);
    const b2Fixture* fixture = body->GetFixtureList();
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.0f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.0f);
    EXPECT_FALSE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().groupIndex, 0);

    // The bare node has a body but no shape.
    const b2Body* bare = world->find_node(Atom("Bare"))->get_body();
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetFixtureList(), nullptr);
    // Nodes keep file order.
    ASSERT_EQ(world->get_nodes().size(), 3u);
    EXPECT_EQ(world->get_nodes()[0]->get_name(), Atom("Plain"));
}

// The file lists seven joints, two of them unnamed-type Joint elements resolved by their Type
// attribute. They refer to Ground and Ball, which appear later, so the bodies must all exist
// before any joint is built.
TEST_F(PhysicsTest, JointsOfEveryKindAreMadeAfterTheBodies) {
    // The joints come first in the file: they are only made at the end.
    auto world = Load(R"(
        <DistanceJoint Name="Spring">
          <BodyA Value="Ground"/><BodyB Value="Ball"/><CollideConnected Value="true"/>
          <Length Value="90"/><FrequencyHz Value="4"/><DampingRatio Value="0.5"/>
          <LocalAnchorA Value="30 0"/><LocalAnchorB Value="0 15"/>
        </DistanceJoint>
        <DistanceJoint Name="Rod"><BodyA Value="Ground"/><BodyB Value="Ball"/><Length Value="60"/></DistanceJoint>
        <RevoluteJoint Name="Hinge">
          <BodyA Value="Ground"/><BodyB Value="Ball"/>
          <LocalAnchorA Value="0 30"/><ReferenceAngle Value="0.1"/><LowerAngle Value="-0.5"/>
          <UpperAngle Value="0.5"/><MaxMotorTorque Value="7"/><MotorSpeed Value="2"/>
          <EnableLimit Value="true"/><EnableMotor Value="true"/>
        </RevoluteJoint>
        <MouseJoint Name="Grab"><BodyA Value="Ground"/><BodyB Value="Ball"/>
          <Target Value="60 90"/><MaxForce Value="100"/></MouseJoint>
        <Joint Type="Mouse" Name="Tuned"><BodyA Value="Ground"/><BodyB Value="Ball"/>
          <Frequency Value="2"/><Damping Value="0.3"/></Joint>
        <Joint Name="Typed" Type="Distance"><BodyA Value="Ground"/><BodyB Value="Ball"/></Joint>
        <Joint Type="Revolute"><BodyA Value="Ground"/><BodyB Value="Ball"/></Joint>
        <Box Name="Ground" Width="300" Height="30"/>
        <Circle Name="Ball" Radius="15"><BodyType Value="DynamicBody"/><Position Value="0 90"/></Circle>)");
    ASSERT_TRUE(world);
    ASSERT_EQ(world->get_joints().size(), 7u);

    auto* spring = dynamic_cast<physics::DistanceJoint*>(world->find_joint(Atom("Spring")));
    ASSERT_TRUE(spring && spring->get_joint());
    // get_length reports the 90 px from the file, while Box2D holds 3 m. The anchors convert the
    // same way: 30 px gives 1 m and 15 px gives 0.5 m.
    EXPECT_FLOAT_EQ(spring->get_distance_joint()->GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(spring->get_length(), 90.0f);
    EXPECT_FLOAT_EQ(spring->get_frequency(), 4.0f);
    EXPECT_FLOAT_EQ(spring->get_damping_ratio(), 0.5f);
    EXPECT_FLOAT_EQ(spring->get_distance_joint()->GetLocalAnchorA().x, 1.0f);
    EXPECT_FLOAT_EQ(spring->get_distance_joint()->GetLocalAnchorB().y, 0.5f);
    EXPECT_TRUE(spring->get_joint()->GetCollideConnected());
    // A spring has no stops and a stiffness from the frequency.
    EXPECT_LT(spring->get_distance_joint()->GetMinLength(), 0.01f);
    EXPECT_EQ(spring->get_distance_joint()->GetMaxLength(), FLT_MAX);
    EXPECT_GT(spring->get_distance_joint()->GetStiffness(), 0.0f);

    // Frequency 0 is a rigid rod: both stops at the length.
    auto* rod = dynamic_cast<physics::DistanceJoint*>(world->find_joint(Atom("Rod")));
    ASSERT_TRUE(rod);
    // The rod's 60 px is 2 m, and both stops sit there.
    EXPECT_FLOAT_EQ(rod->get_distance_joint()->GetMinLength(), 2.0f);
    EXPECT_FLOAT_EQ(rod->get_distance_joint()->GetMaxLength(), 2.0f);
    EXPECT_FALSE(rod->get_joint()->GetCollideConnected());

    auto* hinge = dynamic_cast<physics::RevoluteJoint*>(world->find_joint(Atom("Hinge")));
    ASSERT_TRUE(hinge);
    b2RevoluteJoint* r = hinge->get_revolute_joint();
    EXPECT_FLOAT_EQ(r->GetLocalAnchorA().y, 1.0f);
    EXPECT_FLOAT_EQ(r->GetReferenceAngle(), 0.1f);
    // Joint angles, torque and motor speed are not scaled by PixelsInMeter.
    EXPECT_FLOAT_EQ(r->GetLowerLimit(), -0.5f);
    EXPECT_FLOAT_EQ(r->GetUpperLimit(), 0.5f);
    EXPECT_FLOAT_EQ(r->GetMaxMotorTorque(), 7.0f);
    EXPECT_FLOAT_EQ(r->GetMotorSpeed(), 2.0f);
    EXPECT_TRUE(r->IsLimitEnabled());
    EXPECT_TRUE(r->IsMotorEnabled());

    auto* grab = dynamic_cast<physics::MouseJoint*>(world->find_joint(Atom("Grab")));
    ASSERT_TRUE(grab);
    // Grab sets neither frequency nor damping, so it gets the mouse joint's 5 Hz and 0.7. Its
    // target (60, 90) px becomes (2, 3) m, and MaxForce 100 passes through unscaled.
    EXPECT_FLOAT_EQ(grab->get_frequency(), 5.0f);
    EXPECT_FLOAT_EQ(grab->get_damping_ratio(), 0.7f);
    EXPECT_FLOAT_EQ(grab->get_mouse_joint()->GetTarget().x, 2.0f);
    EXPECT_FLOAT_EQ(grab->get_mouse_joint()->GetTarget().y, 3.0f);
    EXPECT_FLOAT_EQ(grab->get_mouse_joint()->GetMaxForce(), 100.0f);

    auto* tuned = dynamic_cast<physics::MouseJoint*>(world->find_joint(Atom("Tuned")));
    ASSERT_TRUE(tuned);
    // A Joint element of type Mouse reads its tuning from Frequency and Damping, not FrequencyHz
    // and DampingRatio.
    EXPECT_FLOAT_EQ(tuned->get_frequency(), 2.0f);
    EXPECT_FLOAT_EQ(tuned->get_damping_ratio(), 0.3f);

    EXPECT_EQ(world->find_joint(Atom("Typed"))->get_kind(), physics::JointKind::Distance);
    // Unset length: one metre.
    EXPECT_FLOAT_EQ(static_cast<physics::DistanceJoint*>(world->find_joint(Atom("Typed")))->get_length(), 30.0f);
    // Index 6 is the last, unnamed Revolute element, which shows that joints keep file order.
    EXPECT_EQ(world->get_joints()[6]->get_kind(), physics::JointKind::Revolute);
}

// Each document must be refused with the standard error, and the name that
// caused it must be in the log.
struct Rejection {
    // what both describes the case and, once cleaned up, names the test. attributes go on the
    // World element and inner is its content. logged must appear as a whole line in the log.
    const char* what;
    const char* attributes;
    const char* inner;
    const char* logged;
};

// This lets GoogleTest print a case by its description instead of dumping the struct's bytes.
void PrintTo(const Rejection& c, std::ostream* os) {
    *os << c.what;
}

class RejectionTest : public PhysicsTest, public ::testing::WithParamInterface<Rejection> {};

// Every rejection reaches the caller as the same GluckBadResource naming the resource. Only the
// log tells which attribute or element was wrong.
TEST_P(RejectionTest, FailsNamingTheCulprit) {
    const Rejection& c = GetParam();
    std::string xml = world_xml(c.inner, c.attributes);
    try {
        physics::World::CreateFromMemory(xml, "bad.world");
        FAIL() << "accepted";
    } catch (const kesto::GluckBadResource& error) {
        EXPECT_EQ(error.where(), "physics::World::CreateFromResource");
        EXPECT_EQ(error.description(), "Failed to load physics world from resource");
        EXPECT_EQ(error.resource(), "bad.world");
    }
    auto lines = log_.lines();
    // std::find compares whole lines, so the log needs a line exactly equal to logged, not one
    // that merely contains it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.logged), lines.end()) << log_.text();
}

// Some cases are less obvious. "dynamic" fails because only the word DynamicBody is accepted.
// Group 40000 does not fit Box2D's 16-bit signed groupIndex. A Joint without Type cannot accept
// BodyA. Using the same body for both ends is logged under that body's name.
INSTANTIATE_TEST_SUITE_P(
    PhysicsTest, RejectionTest,
    ::testing::Values(
        Rejection{"unknown world attribute", R"(Colour="red")", "", "Colour"},
        Rejection{"zero scale", R"(PixelsInMeter="0")", "", "PixelsInMeter"},
        Rejection{"bad number", R"(VelocityIterations="many")", "", "VelocityIterations"},
        Rejection{"unknown body attribute", "", R"(<Box Name="B" Width="1" Height="1" Radius="3"/>)", "Radius"},
        Rejection{"unknown body element", "", R"(<Circle Radius="3"><Colour Value="1"/></Circle>)", "Colour"},
        Rejection{"unknown element", "", R"(<Polygon/>)", "Polygon"},
        Rejection{"body type word", "", R"(<Circle Radius="3"><BodyType Value="dynamic"/></Circle>)", "BodyType"},
        Rejection{"value missing", "", R"(<Circle Radius="3"><Rotation/></Circle>)", "Rotation"},
        Rejection{"second attribute on a value", "", R"(<Circle Radius="3"><Rotation Value="1" Unit="deg"/></Circle>)", "Unit"},
        Rejection{"unknown fixture element", "", R"(<Circle Radius="3"><Fixture><Elasticity Value="1"/></Fixture></Circle>)", "Elasticity"},
        Rejection{"group out of range", "", R"(<Circle Radius="3"><Fixture><Group Value="40000"/></Fixture></Circle>)", "Group"},
        Rejection{"box without size", "", R"(<Box Name="Flat" Width="10"/>)", "Height"},
        Rejection{"circle without radius", "", R"(<Circle Name="Dot"/>)", "Radius"},
        Rejection{"negative damping", "", R"(<Circle Radius="3"><LinearDamping Value="-1"/></Circle>)", "LinearDamping"},
        Rejection{"position out of range", R"(PixelsInMeter="0.001")", R"(<Circle Radius="0.003"><Position Value="1e20 0"/></Circle>)", "Position"},
        Rejection{"tiny shape far off its body", "", R"(<Circle Radius="0.01" Center="3000 0"/>)", "Center"},
        Rejection{"mouse force below zero", "", R"(<Node Name="A"/><Node Name="B"/><MouseJoint><BodyA Value="A"/><BodyB Value="B"/><MaxForce Value="-5"/></MouseJoint>)", "MaxForce"},
        Rejection{"weld joint", "", R"(<Node Name="A"/><Node Name="B"/><Joint Type="Weld"><BodyA Value="A"/></Joint>)", "Weld"},
        Rejection{"unknown joint word", "", R"(<Joint Type="Spring"/>)", "Spring"},
        Rejection{"joint element before its type", "", R"(<Joint><BodyA Value="A"/></Joint>)", "BodyA"},
        Rejection{"element of another joint kind", "", R"(<MouseJoint><FrequencyHz Value="3"/></MouseJoint>)", "FrequencyHz"},
        Rejection{"missing body", "", R"(<Node Name="A"/><DistanceJoint><BodyA Value="A"/><BodyB Value="Ghost"/></DistanceJoint>)", "Ghost"},
        Rejection{"same body twice", "", R"(<Node Name="A"/><RevoluteJoint><BodyA Value="A"/><BodyB Value="A"/></RevoluteJoint>)", "A"}),
    [](const ::testing::TestParamInfo<Rejection>& info) {
        // GoogleTest names allow only letters, digits and underscores, so "zero scale" becomes
        // zero_scale.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(PhysicsTest, WrongRootAndBrokenXmlAreBadResources) {
    // A root other than World and malformed XML both throw GluckBadResource.
    for (std::string_view xml : {std::string_view("<Scene/>"), std::string_view("<World><Box</World>")}) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(physics::World::CreateFromMemory(xml, "broken.world"), kesto::GluckBadResource);
    }
}

TEST_F(PhysicsTest, CreateFromResourceReadsTheFileAndNamesItOnFailure) {
    // The folder object points resource lookups at the physics test data, so "small.world" is
    // resolved inside it.
    ResourceFolder folder((tarbell::test::test_data() / "physics").string());
    auto world = physics::World::CreateFromResource("small.world");
    ASSERT_TRUE(world);
    EXPECT_EQ(world->get_pixels_in_meter(), 20.0f);
    EXPECT_TRUE(world->find_node(Atom("Ground")));
    EXPECT_TRUE(world->find_joint(Atom("Rope")));

    // A missing file and an unreadable one fail the same way, each naming the resource that was
    // asked for.
    for (const char* name : {"missing.world", "broken.world"}) {
        SCOPED_TRACE(name);
        try {
            physics::World::CreateFromResource(name);
            ADD_FAILURE() << "accepted";
        } catch (const kesto::GluckBadResource& error) {
            EXPECT_EQ(error.where(), "physics::World::CreateFromResource");
            EXPECT_EQ(error.description(), "Failed to load physics world from resource");
            EXPECT_EQ(error.resource(), name);
        }
    }
}

TEST_F(PhysicsTest, ShippedMainWorldLoads) {
    // Two parent_path steps lead up from the test data to the folder that holds data/main.world.
    ResourceFolder folder(tarbell::test::test_data().parent_path().parent_path().string());
    auto world = physics::World::CreateFromResource("data/main.world");
    ASSERT_TRUE(world);
    EXPECT_EQ(world->get_pixels_in_meter(), 30.0f);
    EXPECT_TRUE(world->find_node(Atom("Floor")));
    EXPECT_TRUE(world->find_node(Atom("LeftWall")));
    EXPECT_TRUE(world->find_node(Atom("RightWall")));
    // Every body in the shipped main world must be static.
    for (const physics::Node* node : world->get_nodes())
        EXPECT_EQ(node->get_body()->GetType(), b2_staticBody) << node->get_name().str();
}

} // namespace
} // namespace physics_test
