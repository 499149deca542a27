// One frame of a running level with a field of 100, 300 and 800 linked
// shapes, beside a raw baseline: a bare Box2D world holding the same bodies
// and the same spring joints, stepped with the same time step and
// iterations. The difference is what the level adds per frame: shape and
// life updates, spring refreshes, dead-shape sweep, link pictures, link
// formation and the idle watch.
//
// The field is a pile of shapes in hexagonal rows, each 80 from its six
// nearest neighbours (close enough to link, at the springs' rest length),
// under the levels' usual gravity between a floor and two walls; four
// colours, so that the diagonal rows form groups. The next-nearest shapes
// stand 139 apart, so the pile can sag by several pixels without bringing
// another pair within linking reach: the level makes every link in its
// first frame and none later, and the level's world and the bare one step
// the same joints throughout. (A square grid of touching shapes does not
// hold still: its diagonals shear towards the denser packing and the level
// keeps adding links, thousands of them at 800 shapes.) Sleeping is off in
// every world, so each frame solves the whole pile. Input is off, as
// between a level's end and its end window: an idle level with input on
// shakes every shape of a large group for 1.5 s of every 5 s as a hint,
// and the figure would depend on where in that cycle the measurement fell
// (the field is full, so the cannons have nothing to do either way). Each world settles
// until its link count has held still for five seconds of play before
// anything is measured; a settled field is kept for the later runs of the
// same benchmark and size (Google Benchmark calls each one several times
// while it picks an iteration count).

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

using namespace tarbell;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kColumns = 36;
constexpr float kSpacing = 80.0f;
constexpr float kRowHeight = 69.282f; // kSpacing x sin 60 degrees
constexpr float kFieldWidth = 3000.0f;
constexpr float kFieldHeight = 2000.0f;
constexpr int kMaxSettleFrames = 4000;
constexpr int kQuietFrames = 300; // 5 s of play without a new link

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
        int row = i / kColumns;
        float x = 60.0f + kSpacing * static_cast<float>(i % kColumns) + (row % 2 ? kSpacing / 2 : 0.0f);
        float y = 40.0f + kRowHeight * static_cast<float>(row);
        items += "<Item Name=\"S" + std::to_string(i) + "\"><Position><X>" + Number(x) + "</X><Y>" +
                 Number(kFieldHeight - y) + "</Y></Position><asset_name>shapes/field/c/Normal/" +
                 std::to_string(i % 4) + "</asset_name></Item>";
    }
    auto property = [](const char* name, std::string value) {
        return "<Property Name=\"" + std::string(name) + "\"><string>" + value + "</string></Property>";
    };
    return "<LevelScene><CustomProperties>" + property("maxShapeCount", std::to_string(shapes)) +
           property("gravity", "10") + property("levelEnergy", "0") +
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
        level->World().get_b2world().SetAllowSleeping(false);
        level->SetInputEnabled(false);
        std::size_t links = level->Links().LinkCount();
        for (int quiet = 0; settleFrames < kMaxSettleFrames && quiet < kQuietFrames; ++settleFrames) {
            level->Update(kDt);
            quiet = level->Links().LinkCount() == links ? quiet + 1 : 0;
            links = level->Links().LinkCount();
        }
    }
    ~Field() { level.reset(); }

    int settleFrames = 0;
    GameplayRandom random{1};
    game::AnimationPlayer animations;
    RecordingServices services;
    kesto::lib3d::node::RootNode root;
    std::unique_ptr<Level> level;
};

// The same bodies and springs in a bare Box2D world.
struct RawWorld {
    explicit RawWorld(Level& level) : world(level.World().get_b2world().GetGravity()) {
        world.SetAllowSleeping(false);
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

// A benchmark's settled field (and its bare copy, for the raw baseline),
// made on its first run and kept for the later ones. Deliberately never
// freed: the level's scene and animations may outlive the program's other
// statics.
struct Fixture {
    std::unique_ptr<Field> field;
    std::unique_ptr<RawWorld> raw;
};

Fixture& SettledFixture(const benchmark::State& state, const char* benchmark, bool withRaw = false) {
    static auto* fixtures = new std::map<std::string, Fixture>;
    Fixture& fixture = (*fixtures)[std::string(benchmark) + "/" + std::to_string(state.range(0))];
    if (!fixture.field)
        fixture.field = std::make_unique<Field>(static_cast<int>(state.range(0)));
    if (withRaw && !fixture.raw)
        fixture.raw = std::make_unique<RawWorld>(*fixture.field->level);
    return fixture;
}

void Finish(benchmark::State& state, const Field& field, b2World& world) {
    state.counters["links"] = static_cast<double>(world.GetJointCount());
    state.counters["settle"] = field.settleFrames;
    CountWork(state, world);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LevelUpdate(benchmark::State& state) {
    Field& field = *SettledFixture(state, "level").field;
    for (auto _ : state)
        field.level->Update(kDt);
    if (field.level->IsEnded())
        state.SkipWithError("the level ended while measured");
    Finish(state, field, field.level->World().get_b2world());
}

void BM_RawBox2DStep(benchmark::State& state) {
    Fixture& fixture = SettledFixture(state, "raw", true);
    b2World& world = fixture.raw->world;
    for (auto _ : state)
        world.Step(kDt, physics::World::kDefaultVelocityIterations, physics::World::kDefaultPositionIterations);
    Finish(state, *fixture.field, world);
}

// The level's own Box2D world stepped bare: the same bodies, joints and
// broad phase, without anything the level and the physics layer add.
void BM_SameWorldBareStep(benchmark::State& state) {
    Field& field = *SettledFixture(state, "bare").field;
    b2World& world = field.level->World().get_b2world();
    for (auto _ : state)
        world.Step(kDt, physics::World::kDefaultVelocityIterations, physics::World::kDefaultPositionIterations);
    Finish(state, field, world);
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
