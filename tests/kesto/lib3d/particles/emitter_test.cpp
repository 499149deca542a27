// Emission, lifetimes, the emitter node and what it hands the render list.

#include "kesto/gluck.h"
#include "kesto/lib3d/scene/particles_emitter.h"
#include "particles_fixture.h"

using namespace particles_test;
using node::ParticlesEmitter;

namespace {

// Counts the slots whose alive flag is set, adding each bool as 0 or 1. It is checked beside
// live_count because the two can disagree, as they do for the clone whose particles are never
// advanced.
int alive(const EmitterCore& core) {
    int n = 0;
    for (const Particle& p : core.particles())
        n += p.alive;
    return n;
}

} // namespace

TEST_F(ParticlesTest, EmissionArithmetic) {
    struct Case {
        const char* what;
        const char* xml;
        float accumulator, dt;
        int steps;
        int born;
        float accumulator_after;
    } cases[] = {
        {"two periods and a half: two emissions of three",
         R"(<ParticleSystem MaxParticles="20" EmissionRate="0.1" EmissionCount="3"/>)", 0, 0.25f, 1,
         6, 0.05f},
        {"below one period: nothing yet",
         R"(<ParticleSystem MaxParticles="20" EmissionRate="0.1" EmissionCount="3"/>)", 0, 0.05f, 1,
         0, 0.05f},
        {"the phase counts",
         R"(<ParticleSystem MaxParticles="20" EmissionRate="0.1" EmissionCount="3"/>)", 0.08f,
         0.05f, 1, 3, 0.03f},
        {"period 0: the count on every update",
         R"(<ParticleSystem MaxParticles="20" EmissionCount="2"/>)", 0, 0.01f, 3, 6, 0},
        {"no slots: nothing and no error", R"(<ParticleSystem EmissionCount="2"/>)", 0, 0.5f, 2, 0,
         0},
        {"slots full: the rest is not born",
         R"(<ParticleSystem MaxParticles="5" EmissionCount="4"/>)", 0, 0.1f, 3, 5, 0},
        {"a huge rate of births stays within the slots",
         R"(<ParticleSystem MaxParticles="4" EmissionRate="0.000001" EmissionCount="2000000000"/>)",
         0, 10, 1, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // core_of puts the accumulator at 0, and the next line moves it to the case's phase, so
        // these two calls must stay in this order.
        EmitterCore core = core_of(c.xml);
        core.set_accumulator(c.accumulator);
        for (int i = 0; i < c.steps; ++i)
            core.advance(c.dt, Matrix4::identity());
        EXPECT_EQ(alive(core), c.born);
        EXPECT_EQ(core.live_count(), c.born);
        // A negative expectation skips the accumulator check. The huge case uses it: 10 / 0.000001
        // is ten million periods, each worth two billion births, yet only the four slots fill.
        if (c.accumulator_after >= 0)
            EXPECT_NEAR(core.accumulator(), c.accumulator_after, 1e-5f);
    }
}

// Two cores set to the same system with EmissionRate 2 each pick their own starting phase in [0,
// 2]. Under the fixture's fixed seed the two draws differ, so the inequality holds on every run.
TEST_F(ParticlesTest, AccumulatorStartsAtARandomPhaseOfThePeriod) {
    auto s = system(R"(<ParticleSystem EmissionRate="2"/>)");
    EmitterCore a, b;
    a.set_system(s);
    b.set_system(s);
    EXPECT_GE(a.accumulator(), 0);
    EXPECT_LE(a.accumulator(), 2);
    EXPECT_NE(a.accumulator(), b.accumulator());
}

// With ParticlesLifetime 0, a single particle is born on the first of 1000 one-second updates and
// ages to 1000 without dying or finishing the core.
TEST_F(ParticlesTest, LifetimesOfParticlesAndOfTheEmitter) {
    // Particles never die of age with a lifetime of 0.
    EmitterCore forever = core_of(R"(<ParticleSystem MaxParticles="1" EmissionCount="1"/>)");
    for (int i = 0; i < 1000; ++i)
        forever.advance(1, Matrix4::identity());
    EXPECT_EQ(forever.live_count(), 1);
    EXPECT_FLOAT_EQ(forever.particles()[0].age, 1000);
    EXPECT_FALSE(forever.finished());

    // Emission stops at 2 s; the last particle, born just before, dies a
    // second later and the emitter node leaves at the next update.
    auto* scene = load_scene(R"(<Scene><ParticlesEmitter Name="Fx">
        <ParticleSystem MaxParticles="100" EmissionRate="0.5" EmissionCount="1" EmitterLifetime="2"
                        ParticlesLifetime="1"/></ParticlesEmitter></Scene>)");
    auto* fx = dynamic_cast<ParticlesEmitter*>(scene->find_node(Atom("Fx"), true));
    ASSERT_NE(fx, nullptr);
    // Puts the phase at 0 so that births fall on known times, one particle every 0.5 s.
    fx->core().set_accumulator(0);
    float t = 0;
    int most = 0;
    // t < 10 bounds the loop if the emitter never leaves; otherwise the loop ends as soon as the
    // lookup fails.
    while (scene->find_node(Atom("Fx"), true) && t < 10) {
        step(0.25);
        t += 0.25f;
        // fx is read only while the lookup still finds the node, because the node leaves the scene
        // at the end.
        if (scene->find_node(Atom("Fx"), true)) {
            most = std::max(most, fx->core().live_count());
            if (t > 2)
                EXPECT_LE(fx->core().live_count(), 1) << "emitting after its lifetime at " << t;
        }
    }
    // Each particle lives 1 s and births are 0.5 s apart, so no more than two are alive at once.
    EXPECT_EQ(most, 2);
    // Births at 0.5, 1 and 1.5 s (a newborn ages in the frame of its
    // birth); the last one's age reaches 1 s at 2.25 s, and the emitter
    // leaves in that same update.
    EXPECT_FLOAT_EQ(t, 2.25f);
}

TEST_F(ParticlesTest, ParentedParticlesFollowTheEmitterAndWorldParticlesStayWhereBorn) {
    auto* scene = load_scene(R"(<Scene>
        <ParticlesEmitter Name="Parented" Position="100,0,0">
          <ParticleSystem MaxParticles="1" EmissionCount="1" Texture="16x16"><StartOrigin Base="1,2,0"/></ParticleSystem>
        </ParticlesEmitter>
        <Node Name="Mover" Position="100,0,0"><ParticlesEmitter Name="World">
          <ParticleSystem MaxParticles="1" EmissionCount="1" Texture="16x16" ParentedToEmitter="false">
            <StartOrigin Base="1,2,0"/></ParticleSystem>
        </ParticlesEmitter></Node></Scene>)");
    auto* parented = dynamic_cast<ParticlesEmitter*>(scene->find_node(Atom("Parented"), true));
    auto* world = dynamic_cast<ParticlesEmitter*>(scene->find_node(Atom("World"), true));
    // On the first update each emitter's single slot fills. The parented particle is placed at the
    // local origin (1, 2, 0), and the world particle at Mover's 100 plus 1 along x.
    step(0.1);
    // Both emitters move away after the birth.
    parented->set_position({300, 0, 0});
    scene->find_node(Atom("Mover"), true)->set_position({300, 50, 0});
    step(0.1);
    // The parented particle keeps its local position and moves only through the item's world
    // matrix. The world particle keeps (101, 2, 0) and is drawn with the identity matrix.
    EXPECT_EQ(parented->core().particles()[0].position, (Vector3f{1, 2, 0}));
    EXPECT_EQ(world->core().particles()[0].position, (Vector3f{101, 2, 0}));

    const auto& items = draw().items();
    // Items follow scene order: the parented emitter comes first, then the world one.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].world, Matrix4::translation({300, 0, 0}));
    EXPECT_EQ(items[1].world, Matrix4::identity());
    const auto& vb = static_cast<const hard::null::NullVertexBuffer&>(*items[1].vertex_buffer);
    // Corner A of the 1 x 1 quad around (101, 2).
    EXPECT_FLOAT_EQ(vb.positions[0], 100.5f);
    EXPECT_FLOAT_EQ(vb.positions[1], 1.5f);
}

TEST_F(ParticlesTest, OneRenderItemWithOneQuadPerLivingParticle) {
    load_scene(R"(<Scene><ParticlesEmitter Name="Fx"><ParticleSystem MaxParticles="10"
        EmissionCount="3" Texture="256x256" Frames="8" FrameSize="64,64" FrameDelay="1">
        <StartSize Base="4,2"/><StartColor Base="1,0.5,0.25"/><StartAlpha Base="0.5"/>
        <StartAngle Base="90"/></ParticleSystem></ParticlesEmitter></Scene>)");
    // Without EmissionRate, all three particles are born in this single update of 5.5 s.
    step(5.5); // age 5.5: frame 5 of the grid
    const auto& items = draw().items();
    ASSERT_EQ(items.size(), 1u);
    const hard::RenderItem& item = items[0];
    // Three quads of two triangles each: 3 × 6 = 18 vertices and 3 × 2 = 6 primitives.
    EXPECT_EQ(item.vertex_count, 18);
    EXPECT_EQ(item.primitive_count, 6);
    EXPECT_EQ(item.first_vertex, 0);
    EXPECT_DOUBLE_EQ(item.transparency, 0.001);
    // Stage 0 carries no texture; the particle picture sits in stage 1, not wrapped and with
    // alpha.
    EXPECT_EQ(item.stages[0].texture, nullptr);
    ASSERT_NE(item.stages[1].texture, nullptr);
    EXPECT_FALSE(item.stages[1].wrap);
    EXPECT_TRUE(item.stages[1].has_alpha);

    const auto& vb = static_cast<const hard::null::NullVertexBuffer&>(*item.vertex_buffer);
    // Three position floats per vertex.
    ASSERT_EQ(vb.positions.size(), 18u * 3);
    // Turned by 90 degrees: A (-2, -1) lands on (1, -2).
    EXPECT_NEAR(vb.positions[0], 1, 1e-5f);
    EXPECT_NEAR(vb.positions[1], -2, 1e-5f);
    // The first vertex's colour is StartColor with StartAlpha appended, in RGBA order.
    EXPECT_EQ(std::vector<float>(vb.colours.begin(), vb.colours.begin() + 4),
              (std::vector<float>{1, 0.5f, 0.25f, 0.5f}));
    // Frame 5 spans u 0.25..0.5 and, from the picture's top, v 0.25..0.5;
    // the texture holds the bottom row first, so A gets 1 - 0.5 and B 1 - 0.25.
    EXPECT_EQ(std::vector<float>(vb.uv0.begin(), vb.uv0.begin() + 4),
              (std::vector<float>{0.25f, 0.5f, 0.25f, 0.75f}));
}

// Each blend-mode word is loaded into a fresh scene and drawn. The expected mode comes from
// blend_mode_from_name applied to the same word.
TEST_F(ParticlesTest, BlendModesReachTheDevice) {
    for (const char* word : {"BM_ALPHA", "BM_ADD", "BM_ADD_ALPHA"}) {
        SCOPED_TRACE(word);
        // Clearing the root leaves only this iteration's emitter to draw.
        root_.clear_children();
        load_scene(
            std::string(
                R"(<Scene><ParticlesEmitter><ParticleSystem MaxParticles="2" EmissionCount="1"
            Texture="8x8" BlendMode=")") +
            word + R"("/></ParticlesEmitter></Scene>)");
        step(0.1);
        draw();
        ASSERT_EQ(hardware_->draws().size(), 1u);
        const auto& record = hardware_->draws()[0];
        hard::BlendMode expected;
        ASSERT_TRUE(hard::blend_mode_from_name(word, expected));
        EXPECT_EQ(record.blend, expected);
        EXPECT_EQ(record.state, hard::transparent_pass_state);
        // One particle gives a single quad of 6 vertices.
        EXPECT_EQ(record.vertex_count, 6);
        EXPECT_NE(record.textures[1], nullptr);
    }
}

TEST_F(ParticlesTest, NothingIsDrawnWithoutTextureOrWhenNotActivated) {
    auto* scene = load_scene(R"(<Scene>
        <ParticlesEmitter Name="Bare"><ParticleSystem MaxParticles="2" EmissionCount="1"/></ParticlesEmitter>
        <ParticlesEmitter Name="Off"><ParticleSystem MaxParticles="2" EmissionCount="1" Texture="8x8" Activate="false"/>
        </ParticlesEmitter></Scene>)");
    auto* off = dynamic_cast<ParticlesEmitter*>(scene->find_node(Atom("Off"), true));
    // Activate="false" leaves the emitter paused.
    EXPECT_TRUE(off->is_paused());
    // An unpaused clone emits, but its particles are never advanced.
    auto* clone = dynamic_cast<ParticlesEmitter*>(scene->add_child(off->clone()));
    EXPECT_FALSE(clone->is_paused());
    EXPECT_EQ(clone->get_system(), off->get_system());
    step(0.1, 3);
    auto* bare = dynamic_cast<ParticlesEmitter*>(scene->find_node(Atom("Bare"), true));
    // Two updates already fill MaxParticles 2, so the third adds nothing.
    EXPECT_EQ(bare->core().live_count(), 2); // counted, though not drawn
    // The clone's slots hold two born particles while its count stays 0.
    EXPECT_EQ(alive(clone->core()), 2);
    EXPECT_EQ(clone->core().live_count(), 0);
    // None of the three emitters adds an item to the list.
    EXPECT_TRUE(draw().items().empty());
}

TEST_F(ParticlesTest, PauseStopsEmissionAndTheClockWhileParticlesLiveOn) {
    auto* scene = load_scene(
        R"(<Scene><ParticlesEmitter Name="Fx" Paused="false"><ParticleSystem MaxParticles="50"
        EmissionCount="1" ParticlesLifetime="0.5"><VelocityEvent Value="10,0,0"/></ParticleSystem>
        </ParticlesEmitter></Scene>)");
    auto* fx = dynamic_cast<ParticlesEmitter*>(scene->find_node(Atom("Fx"), true));
    step(0.1, 2);
    EXPECT_EQ(fx->core().live_count(), 2);
    // After pause the core's clock stays at 0.2 and nothing is born, yet existing particles keep
    // moving under their velocity.
    fx->pause();
    const float x = fx->core().particles()[0].position.x;
    step(0.1);
    EXPECT_EQ(fx->core().live_count(), 2);
    EXPECT_FLOAT_EQ(fx->core().time(), 0.2f);
    EXPECT_GT(fx->core().particles()[0].position.x, x);
    // Five more updates take both particles past their 0.5 s lifetime, so they die, and nothing
    // replaces them while paused.
    step(0.1, 5);
    EXPECT_EQ(fx->core().live_count(), 0);
    // Paused with no lifetime: it stays.
    EXPECT_NE(scene->find_node(Atom("Fx"), true), nullptr);
}

TEST_F(ParticlesTest, SystemFilesAreSharedByClonesAndErrorsNameThem) {
    // Writes two system files into the scratch folder that the installed resource manager reads.
    dir_.write("fx/puff.particles",
               R"(<ParticleSystem MaxParticles="4" EmissionCount="1" Texture="8x8"/>)");
    dir_.write("fx/bad.particles", R"(<ParticleSystem EmissionCount="-4"/>)");
    auto* scene = load_scene(
        R"(<Scene><ParticlesEmitter Name="Fx" ParticleSystem="fx/puff.particles"/></Scene>)");
    auto* fx = dynamic_cast<ParticlesEmitter*>(scene->find_node(Atom("Fx"), true));
    ASSERT_NE(fx->get_system(), nullptr);
    auto copy = fx->clone();
    // The clone refers to the same loaded system object as the original.
    EXPECT_EQ(dynamic_cast<ParticlesEmitter&>(*copy).get_system(), fx->get_system());

    try {
        // EmissionCount -4 fails to parse. The error carries the file's path, and the log names
        // the attribute.
        load_scene(R"(<Scene><ParticlesEmitter ParticleSystem="fx/bad.particles"/></Scene>)");
        ADD_FAILURE() << "loaded";
    } catch (const GluckBadResource& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::node::Emitter::OnAttribute");
        EXPECT_EQ(e.description(), "Parse failed");
        EXPECT_EQ(e.resource(), "fx/bad.particles");
    }
    EXPECT_NE(log_.text().find("EmissionCount"), std::string::npos);
}

TEST_F(ParticlesTest, ARefusedVertexBufferIsAnError) {
    load_scene(
        R"(<Scene><ParticlesEmitter><ParticleSystem MaxParticles="2" EmissionCount="1" Texture="8x8"/>
        </ParticlesEmitter></Scene>)");
    step(0.1);
    // The null hardware refuses vertex-buffer updates from here on, so the draw's buffer update
    // throws.
    hardware_->set_refuse_updates(true);
    try {
        draw();
        ADD_FAILURE() << "drawn";
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::node::Emitter::update_buffer");
        EXPECT_EQ(e.description(), "VertexBuffer::update() failed");
    }
}

TEST_F(ParticlesTest, OutsideTwoDimensionalScreensQuadsFaceTheCamera) {
    auto* scene = load_scene(
        R"(<Scene><ParticlesEmitter Name="Fx" Position="5,0,0"><ParticleSystem MaxParticles="1"
        EmissionCount="1" Texture="8x8"><StartSize Base="2,4"/><StartAngle Base="90"/></ParticleSystem>
        </ParticlesEmitter><Node Name="Eye" Rotation="1.5707963,0,0"/></Scene>)");
    step(0.1);
    // The list is filled by hand so that the 3D path runs with Eye as camera; draw() would set
    // mode_2d.
    list_.clear();
    list_.mode_2d = false;
    root_.render_to_list(list_, scene->find_node(Atom("Eye"), true));
    ASSERT_EQ(list_.items().size(), 1u);
    const auto& vb =
        static_cast<const hard::null::NullVertexBuffer&>(*list_.items()[0].vertex_buffer);
    // A (-1, -2) turned by the angle to (2, -1), then into the camera's
    // plane: the camera looks along y, so the quad stands in x and z.
    EXPECT_NEAR(vb.positions[0], 2, 1e-4f);
    EXPECT_NEAR(vb.positions[1], 0, 1e-4f);
    EXPECT_NEAR(vb.positions[2], -1, 1e-4f);
    // The item keeps the emitter's translation, while the quad's camera-facing offsets live in the
    // vertices.
    EXPECT_EQ(list_.items()[0].world, Matrix4::translation({5, 0, 0}));
}

TEST_F(ParticlesTest, AReusedSlotStartsItsKeysAfresh) {
    // One slot, with particles that live 0.5 s. Alpha ramps from StartAlpha 1 to 0 at the first
    // key, 0.2 s.
    EmitterCore core =
        core_of(R"(<ParticleSystem MaxParticles="1" EmissionCount="1" ParticlesLifetime="0.5">
        <StartAlpha Base="1"/><AlphaEvent Time="0.2" Value="0"/><AlphaEvent Time="1" Value="1"/></ParticleSystem>)");
    for (int i = 0; i < 6; ++i)
        core.advance(0.1f, Matrix4::identity());
    // The first particle died at 0.5 s; its slot's new particle is 0.1 s old
    // and halfway down the ramp to the first key.
    EXPECT_NEAR(core.particles()[0].age, 0.1f, 1e-5f);
    // At 0.1 s of a 0.2 s ramp from 1 to 0, alpha is 0.5. A slot that kept the earlier particle's
    // key progress would give a value from a later segment.
    EXPECT_NEAR(core.particles()[0].alpha, 0.5f, 1e-5f);
}
