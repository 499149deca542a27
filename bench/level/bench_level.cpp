// One frame of a running level with a field of 100, 300 and 800 linked
// shapes, beside a raw baseline: a bare Box2D world holding the same bodies
// and the same spring joints, stepped with the same time step and
// iterations. The difference is what the level adds per frame: shape and
// life updates, spring refreshes, dead-shape sweep, link pictures, link
// formation and the idle watch.
//
// The field is a grid of touching shapes (70 apart) between a floor and two
// walls, four colours so that columns form groups. Gravity is off: under
// gravity the level keeps linking the shapes that the pile presses
// together (and linked shapes do not collide), while the fixed joints of
// the baseline let them collide, so the two worlds would soon do different
// work. Both worlds are built from the same level after a short settling
// time, so they start from the same positions, velocities and links.

#include "level/level.h"
#include "level/headless/recording_services.h"
#include "level/shape.h"

#include "gameplay/gameplay_random.h"
#include "gameplay/level_loader.h"

#include "game/animation/animation_player.h"

#include "kesto/lib3d/node/node.h"
#include "physics/world.h"

#include <box2d/box2d.h> // the raw baseline

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kColumns = 40;
constexpr float kSpacing = 70.0f;
constexpr float kFieldWidth = 3000.0f;
constexpr float kFieldHeight = 2000.0f;
constexpr int kSettleFrames = 30;

std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The field is full from the start, so the cannon only stands by.
constexpr const char* kCannons =
    "<Layer Name=\"Cannons\"><Items><Item Name=\"Cannon\"><Position><X>1400</X><Y>100</Y></Position>"
    "<Width>100</Width><Height>50</Height><CustomProperties><Property Name=\"weight\"><string>1</string>"
    "</Property></CustomProperties></Item><Item Name=\"DefaultDestination\"><Position><X>1400</X><Y>500</Y>"
    "</Position><Width>100</Width><Height>100</Height></Item></Items></Layer>";

std::string LevelXml(int shapes) {
    std::string items;
    for (int i = 0; i < shapes; ++i) {
        float x = 100.0f + kSpacing * static_cast<float>(i % kColumns);
        float y = 35.0f + kSpacing * static_cast<float>(i / kColumns);
        items += "<Item Name=\"S" + std::to_string(i) + "\"><Position><X>" + Number(x) + "</X><Y>" +
                 Number(kFieldHeight - y) + "</Y></Position><asset_name>shapes/field/c/Normal/" +
                 std::to_string(i % 4) + "</asset_name></Item>";
    }
    auto property = [](const char* name, std::string value) {
        return "<Property Name=\"" + std::string(name) + "\"><string>" + value + "</string></Property>";
    };
    return "<LevelScene><CustomProperties>" + property("maxShapeCount", std::to_string(shapes)) +
           property("gravity", "0") + property("levelEnergy", "0") +
           "</CustomProperties><Layers><Layer Name=\"Boundaries\"><Items><Item Name=\"BoundariesRectangle\">"
           "<Position><X>0</X><Y>0</Y></Position><Width>" + Number(kFieldWidth) + "</Width><Height>" +
           Number(kFieldHeight) + "</Height></Item></Items></Layer>" + kCannons +
           "<Layer Name=\"Shapes\"><Items>" + items + "</Items></Layer></Layers></LevelScene>";
}

constexpr const char* kWalls = R"(<World Gravity="0 -10" PixelsInMeter="30">
  <Box Name="Floor" Width="3400" Height="200"><BodyType Value="StaticBody"/><Position Value="1500 -100"/></Box>
  <Box Name="LeftWall" Width="200" Height="4000"><BodyType Value="StaticBody"/><Position Value="-100 2000"/></Box>
  <Box Name="RightWall" Width="200" Height="4000"><BodyType Value="StaticBody"/><Position Value="3100 2000"/></Box>
</World>)";

// A level on recording services with a field large enough for the grid.
struct Field {
    explicit Field(int shapes) {
        FieldMetrics metrics;
        metrics.fieldWidth = metrics.screenWidth = kFieldWidth;
        metrics.fieldHeight = metrics.screenHeight = kFieldHeight;
        metrics.scale = 1.0f; // shapes keep their reference size
        services.host.renderSize = {kFieldWidth, kFieldHeight};
        LevelLoader loader(LevelXml(shapes), "bench.xml", metrics);
        LevelSetup setup;
        setup.metrics = metrics;
        setup.services = services.Services(PictureMode::Optional);
        setup.services.random = &random;
        setup.services.animations = &animations;
        setup.world = physics::World::CreateFromMemory(kWalls, "walls");
        level = CreateLevel(loader, setup);
        level->Attach(root);
        for (int i = 0; i < kSettleFrames; ++i)
            level->Update(kDt);
    }
    ~Field() { level.reset(); }

    GameplayRandom random{1};
    AnimationPlayer animations;
    RecordingServices services;
    kesto::lib3d::node::RootNode root;
    std::unique_ptr<Level> level;
};

// The same bodies and springs in a bare Box2D world.
struct RawWorld {
    explicit RawWorld(Level& level) : world(b2Vec2(0, 0)) {
        physics::World& source = level.World();
        const float ppm = source.get_pixels_in_meter();
        for (physics::Node* node : source.get_nodes()) {
            const b2Body* from = node->get_body();
            if (!from)
                continue;
            b2BodyDef def;
            def.type = from->GetType();
            def.position = from->GetPosition();
            def.angle = from->GetAngle();
            def.linearVelocity = from->GetLinearVelocity();
            b2Body* body = world.CreateBody(&def);
            for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
                b2FixtureDef fd;
                fd.shape = f->GetShape();
                fd.density = f->GetDensity();
                fd.friction = f->GetFriction();
                fd.restitution = f->GetRestitution();
                body->CreateFixture(&fd);
            }
            if (def.type == b2_dynamicBody) {
                b2MassData mass{};
                mass.mass = from->GetMass();
                body->SetMassData(&mass);
            }
            copies.emplace(node, body);
        }
        for (const auto& link : level.Links().Links()) {
            b2DistanceJointDef def;
            def.bodyA = copies.at(link->first);
            def.bodyB = copies.at(link->second);
            def.length = link->joint->get_length() / ppm;
            def.minLength = 0.0f;
            def.maxLength = FLT_MAX;
            b2LinearStiffness(def.stiffness, def.damping, 7.5f, 0.5f, def.bodyA, def.bodyB);
            world.CreateJoint(&def);
        }
    }
    b2World world;
    std::unordered_map<const physics::Node*, b2Body*> copies;
};

// How busy a world is: bodies awake and contacts touching.
void CountWork(benchmark::State& state, b2World& world) {
    int awake = 0, touching = 0;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        awake += b->IsAwake() && b->GetType() == b2_dynamicBody;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        touching += c->IsTouching();
    state.counters["awake"] = awake;
    state.counters["contacts"] = touching;
}

void BM_LevelUpdate(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    for (auto _ : state)
        field.level->Update(kDt);
    state.counters["links"] = static_cast<double>(field.level->Links().LinkCount());
    CountWork(state, field.level->World().get_b2world());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawBox2DStep(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    RawWorld raw(*field.level);
    for (auto _ : state)
        raw.world.Step(kDt, physics::World::kDefaultVelocityIterations,
                       physics::World::kDefaultPositionIterations);
    state.counters["links"] = static_cast<double>(raw.world.GetJointCount());
    CountWork(state, raw.world);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The level's own Box2D world stepped bare: the same bodies, joints and
// broad phase, without anything the level and the physics layer add.
void BM_SameWorldBareStep(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    b2World& world = field.level->World().get_b2world();
    for (auto _ : state)
        world.Step(kDt, physics::World::kDefaultVelocityIterations,
                   physics::World::kDefaultPositionIterations);
    state.counters["links"] = static_cast<double>(world.GetJointCount());
    CountWork(state, world);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_LevelUpdate)->Arg(100)->Arg(300)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DStep)->Arg(100)->Arg(300)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameWorldBareStep)->Arg(100)->Arg(300)->Arg(800)->Unit(benchmark::kMicrosecond);

// Prints, after the table, each level update's CPU time over its own world
// stepped bare at the same field size: the cost of the level's own work.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* size : {"100", "300", "800"}) {
            auto level = times_.find(std::string("BM_LevelUpdate/") + size);
            auto bare = times_.find(std::string("BM_SameWorldBareStep/") + size);
            if (level == times_.end() || bare == times_.end() || bare->second <= 0)
                continue;
            char line[128];
            std::snprintf(line, sizeof line, "level update / same world bare step (CPU time), %s shapes: %.2fx\n", size,
                          level->second / bare->second);
            GetOutputStream() << line;
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
