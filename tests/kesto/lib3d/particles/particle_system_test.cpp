// Reading system files, the start generators, the event keys and the frames.

#include "kesto/gluck.h"
#include "particles_fixture.h"

#include <cmath>

using namespace particles_test;

namespace {

// Tolerance for the float comparisons below.
constexpr float kEps = 1e-4f;

// The next draws of a generator restarted with the fixture's seed.
std::vector<int> draws_after_seed(int n) {
    // Reseeding before and after makes the returned values the exact next draws of the code under
    // test, as long as nothing draws in between.
    particles::seed_random(777);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(particles::draw_random());
    particles::seed_random(777);
    return out;
}

// One particle born at once and aged in steps of dt.
struct OneParticle {
    // One slot only. The constructor emits straight away, bypassing the accumulator, so the
    // particle exists before any aging.
    EmitterCore core;
    explicit OneParticle(std::string_view body) {
        core.set_system(ParticlesTest_system(body));
        core.emit(1, Matrix4::identity());
    }
    // Wraps the body in a ParticleSystem element with MaxParticles 1 and parses it under the name
    // one.particles.
    static std::shared_ptr<ParticleSystem> ParticlesTest_system(std::string_view body) {
        return particles::parse_particle_system("<ParticleSystem MaxParticles=\"1\">" +
                                                    std::string(body) + "</ParticleSystem>",
                                                "one.particles");
    }
    const Particle& p() const { return core.particles()[0]; }
    // Calls update_particles only, so aging never emits a second particle.
    void age(float dt, int steps = 1) {
        for (int i = 0; i < steps; ++i)
            core.update_particles(dt);
    }
};

void expect_near(Vector3f got, Vector3f want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

} // namespace

TEST_F(ParticlesTest, SettingsHaveTheirDefaultsAndReadEveryAttribute) {
    auto plain = system("<ParticleSystem/>");
    EXPECT_EQ(plain->settings.max_particles, 0);
    EXPECT_TRUE(plain->settings.parented_to_emitter);
    EXPECT_TRUE(plain->settings.activate);
    EXPECT_FLOAT_EQ(plain->settings.frame_delay, 0.03f);
    EXPECT_EQ(plain->settings.blend_mode, hard::BM_ALPHA);

    auto s = system(R"(<ParticleSystem Name="sparks" MaxParticles="40" ParticlesLifetime="1.5"
        EmitterLifetime="2" EmissionRate="0.1" EmissionCount="3" ParentedToEmitter="false"
        Texture="pics/64x64" Frames="4" FrameSize="32,32" FrameDelay="0.05" Activate="FALSE"
        BlendMode="BM_ADD_ALPHA"/>)");
    const auto& c = s->settings;
    EXPECT_EQ(c.name, "sparks");
    EXPECT_EQ(c.max_particles, 40);
    EXPECT_FLOAT_EQ(c.particles_lifetime, 1.5f);
    EXPECT_FLOAT_EQ(c.emitter_lifetime, 2);
    EXPECT_FLOAT_EQ(c.emission_rate, 0.1f);
    EXPECT_EQ(c.emission_count, 3);
    EXPECT_FALSE(c.parented_to_emitter);
    EXPECT_EQ(c.texture, "pics/64x64");
    // Frames with FrameSize and no FrameRect elements select the grid mode.
    EXPECT_EQ(s->frame_mode, particles::FrameMode::grid);
    EXPECT_EQ(c.frames, 4);
    EXPECT_FLOAT_EQ(c.frame_delay, 0.05f);
    // Activate reads FALSE in capitals as false, whereas a BlendMode word must match exactly.
    EXPECT_FALSE(c.activate);
    EXPECT_EQ(c.blend_mode, hard::BM_ADD_ALPHA);
    EXPECT_EQ(system(R"(<ParticleSystem BlendMode="BM_ADD"/>)")->settings.blend_mode, hard::BM_ADD);
}

TEST_F(ParticlesTest, DamagedFilesFailNamingTheFileAndLogTheOffendingName) {
    struct Case {
        const char* xml;
        const char* logged;
    };
    // Each damaged file must throw GluckBadResource naming test.particles and log the offending
    // name. The cases cover bad or lower-case blend words, negative or oversized counts, Frames
    // without FrameSize, unknown attributes and elements, and attributes an element does not take.
    // They also cover too few components, non-numbers, a wrong root and truncated XML. The
    // truncated case logs an empty string, which find always matches, so for it only the exception
    // is checked.
    std::vector<Case> cases = {
        {R"(<ParticleSystem BlendMode="BM_MULTIPLY"/>)", "BlendMode"},
        {R"(<ParticleSystem BlendMode="bm_add"/>)", "BlendMode"},
        {R"(<ParticleSystem MaxParticles="-5"/>)", "MaxParticles"},
        {R"(<ParticleSystem EmissionCount="-1"/>)", "EmissionCount"},
        {R"(<ParticleSystem Frames="-2"/>)", "Frames"},
        {R"(<ParticleSystem MaxParticles="100000000"/>)", "MaxParticles"},
        {R"(<ParticleSystem Frames="4"/>)", "FrameSize"},
        {R"(<ParticleSystem Colour="1,0,0"/>)", "Colour"},
        {R"(<ParticleSystem><Sparkle/></ParticleSystem>)", "Sparkle"},
        {R"(<ParticleSystem><GravityEvent RandomMin="0,0,0"/></ParticleSystem>)", "RandomMin"},
        {R"(<ParticleSystem><StartAngle Homogeneous="true"/></ParticleSystem>)", "Homogeneous"},
        {R"(<ParticleSystem><SizeEvent Value="1"/></ParticleSystem>)", "Value"},
        {R"(<ParticleSystem><FrameRect Value="0,0,8"/></ParticleSystem>)", "Value"},
        {R"(<ParticleSystem MaxParticles="ten"/>)", "MaxParticles"},
        {R"(<Particles/>)", "Particles"},
        {R"(<ParticleSystem><AlphaEvent)", ""},
    };
    std::string many_keys = "<ParticleSystem>";
    // i runs to kMaxKeysPerEvent inclusive, giving one key too many. Each key has its own time, so
    // none merge.
    for (int i = 0; i <= particles::kMaxKeysPerEvent; ++i)
        many_keys += "<TorqueEvent Time=\"" + std::to_string(i) + "\"/>";
    many_keys += "</ParticleSystem>";
    // The case points into many_keys, which outlives the loop below.
    cases.push_back({many_keys.c_str(), "TorqueEvent"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xml).substr(0, 80));
        // Cleared per case so that each search sees only that case's log.
        log_.clear();
        try {
            system(c.xml);
            ADD_FAILURE() << "loaded";
        } catch (const GluckBadResource& e) {
            EXPECT_EQ(e.where(), "kesto::lib3d::node::Emitter::OnAttribute");
            EXPECT_EQ(e.description(), "Parse failed");
            EXPECT_EQ(e.resource(), "test.particles");
        }
        EXPECT_NE(log_.text().find(c.logged), std::string::npos) << log_.text();
    }
}

TEST_F(ParticlesTest, FilesAreReadThroughTheResourceManager) {
    dir_.write("fx/glow.particles", R"(<ParticleSystem MaxParticles="3"/>)");
    // The file is read from the scratch folder through the installed manager. A missing path
    // throws "Failed to load" with that path.
    EXPECT_EQ(particles::load_particle_system(FilesystemString("fx/glow.particles"))
                  ->settings.max_particles,
              3);
    try {
        particles::load_particle_system(FilesystemString("fx/none.particles"));
        ADD_FAILURE() << "loaded";
    } catch (const GluckBadResource& e) {
        EXPECT_EQ(e.description(), "Failed to load");
        EXPECT_EQ(e.resource(), "fx/none.particles");
    }
}

TEST_F(ParticlesTest, RandomDrawsFollowTheFormulaAndTheComponentOrder) {
    const std::vector<int> n = draws_after_seed(4);
    // A range of 0..32767 hands the raw draws back: z first, then y, then x
    // (after the draw that sets the emitter's emission phase).
    OneParticle one(
        R"(<StartOrigin Base="0,0,0" RandomMin="0,0,0" RandomMax="32767,32767,32767"/>)");
    // The first draw is consumed by the emitter's phase when set_system runs, so n[0] is not used
    // by the origin.
    expect_near(one.p().position, {float(n[3]), float(n[2]), float(n[1])}, "origin");

    const std::vector<int> m = draws_after_seed(1);
    // A raw draw r maps to min + (max - min) × r / 32767, here 2 + 2r / 32767.
    EXPECT_NEAR(particles::draw_between(2, 4), 2 + 2 * (m[0] / 32767.0f), kEps);
}

TEST_F(ParticlesTest, StartGeneratorsOnKnownRanges) {
    // RandomMin equal to RandomMax makes every draw known.
    OneParticle one(R"(
        <StartOrigin Base="1,2,3" RandomMin="1,1,1" RandomMax="1,1,1"/>
        <StartSize Base="10,20" RandomMin="2,-100" RandomMax="2,100" Homogeneous="true"/>
        <StartColor Base="0,0.25,0.5" RandomMin="2,-1,0.25" RandomMax="2,-1,0.25"/>
        <StartAngle Base="45" RandomMin="5" RandomMax="5"/>
        <StartAlpha Base="0.5" RandomMin="0.25" RandomMax="0.25"/>
        <StartAlpha Base="0.75"/>)");
    const Particle& p = one.p();
    EXPECT_TRUE(p.alive);
    // The base (1, 2, 3) plus a draw of 1 on each axis.
    expect_near(p.position, {2, 3, 4}, "origin");
    // Homogeneous: one draw between the x bounds, added to both sides.
    EXPECT_NEAR(p.size.x, 12, kEps);
    EXPECT_NEAR(p.size.y, 22, kEps);
    // Each drawn colour component is clamped to [0, 1] before the base.
    expect_near(p.colour, {1, 0.25f, 0.75f}, "colour");
    // 45 plus a draw of 5.
    EXPECT_NEAR(p.angle, 50, kEps);
    // The later generator of a kind wins.
    EXPECT_NEAR(p.alpha, 0.75f, kEps);
    // start_position and start_alpha copy the values set at birth.
    expect_near(p.start_position, p.position, "start position");
    EXPECT_NEAR(p.start_alpha, 0.75f, kEps);
}

TEST_F(ParticlesTest, SettingEventsRampFromTheStartAndInterpolateBetweenRelativeKeys) {
    // Start size (2, 2), first key at 1 s: at 0.5 s the size is halfway.
    OneParticle size(R"(<StartSize Base="2,2"/><SizeEvent Time="1" Value="4,4"/>)");
    size.age(0.25f, 2);
    // Two steps of 0.25 reach 0.5 s: 2 + (4 - 2) × 0.5 = 3.
    EXPECT_NEAR(size.p().size.x, 3, kEps);
    EXPECT_NEAR(size.p().size.y, 3, kEps);
    size.age(1);
    // At 1.5 s, past the last key, the size holds at 4.
    EXPECT_NEAR(size.p().size.x, 4, kEps);

    // Alpha 1 -> 0 over a second; a key that is not relative is a step.
    OneParticle fade(R"(<AlphaEvent Time="0" Value="1"/><AlphaEvent Time="1" Value="0"/>
                        <AlphaEvent Time="2" Value="0.5" Relative="false"/>)");
    fade.age(0.25f);
    // 0.25 s along the 1-to-0 segment gives 1 - 0.25 = 0.75.
    EXPECT_NEAR(fade.p().alpha, 0.75f, kEps);
    fade.age(0.5f, 3); // 1.75 s: still 0 until the step key
    EXPECT_NEAR(fade.p().alpha, 0, kEps);
    fade.age(0.5f);
    // At 2.25 s the step key at 2 s has set 0.5.
    EXPECT_NEAR(fade.p().alpha, 0.5f, kEps);

    OneParticle turn(R"(<RotationEvent Time="0" Value="0"/><RotationEvent Time="2" Value="90"/>)");
    turn.age(0.5f);
    // 0.5 s of the 2 s ramp to 90 degrees gives 90 × 0.25 = 22.5.
    EXPECT_NEAR(turn.p().angle, 22.5f, kEps);

    OneParticle tint(R"(<ColorEvent Time="0" Value="1,1,1"/><ColorEvent Time="1" Value="1,0,0"/>)");
    tint.age(0.5f);
    // Halfway from white to red leaves green and blue at 0.5.
    expect_near(tint.p().colour, {1, 0.5f, 0.5f}, "colour");
}

TEST_F(ParticlesTest, KeysWithTheSameTimeKeepTheLaterOneInTheFile) {
    auto s = system(
        R"(<ParticleSystem><SizeEvent Time="1" Value="4,4"/><SizeEvent Time="0.5" Value="1,1"/>
        <SizeEvent Time="1.00000001" Value="8,8"/></ParticleSystem>)");
    // Keys are ordered by time. 1.00000001 rounds to the same float as 1, so those two share a
    // time and the later value, 8, replaces 4, leaving two keys.
    const auto& keys = s->keys(EventType::size);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FLOAT_EQ(keys[0].time, 0.5f);
    EXPECT_FLOAT_EQ(keys[1].value.x, 8);
}

TEST_F(ParticlesTest, RateEventsAddTheirValueTimesTheStep) {
    OneParticle spin(R"(<TorqueEvent Value="90"/>)");
    spin.age(0.5f, 2);
    // Two half-second steps at 90 a second add 90.
    EXPECT_NEAR(spin.p().angle, 90, kEps);

    // The default gravity pulls down at 9.8 units per second each second.
    OneParticle fall(R"(<GravityEvent/>)");
    fall.age(0.5f, 2);
    // Each step adds 9.8 × 0.5 straight to the position, so after 1 s y is -9.8.
    expect_near(fall.p().position, {0, -9.8f, 0}, "gravity");

    OneParticle fly(R"(<VelocityEvent Value="10,0,2"/>)");
    fly.age(0.25f, 4);
    // Four steps of 0.25 add the whole velocity once.
    expect_near(fly.p().position, {10, 0, 2}, "velocity");

    // Affected by rotation: the velocity turns by the angle taken as radians.
    OneParticle turned(
        R"(<StartAngle Base="1.5707963"/><VelocityEvent Value="10,0,0" AffectedByRotation="true"/>)");
    turned.age(1);
    // π/2 radians turns (10, 0, 0) to (0, 10, 0), and one second moves the particle by that.
    expect_near(turned.p().position, {0, 10, 0}, "turned velocity");

    // Interpolated between relative keys: 0 -> 20 over 1 s, at 0.5 s the
    // step adds 10 x dt.
    OneParticle speed(
        R"(<VelocityEvent Time="0" Value="0,0,0"/><VelocityEvent Time="1" Value="20,0,0"/>)");
    speed.age(0.5f);
    // The interpolated velocity of 10 times the 0.5 s step gives 5.
    EXPECT_NEAR(speed.p().position.x, 5, kEps);
}

TEST_F(ParticlesTest, RandomKeysDrawOncePerParticleAndLendTheirDrawToRelativeKeys) {
    auto s = system(R"(<ParticleSystem MaxParticles="2">
        <AlphaEvent Time="0" Value="0.5" RandomMin="0" RandomMax="0.5"/>
        <AlphaEvent Time="1" Value="0"/>
        <AlphaEvent Time="2" Value="0.1" Relative="false"/>
        <VelocityEvent Value="1,0,0" RotationRandom="true" RandomMin="0,0,90" RandomMax="0,0,90"/>
        </ParticleSystem>)");
    // One random slot per random key: the alpha key and the velocity key.
    EXPECT_EQ(s->random_slot_count(), 2);
    EmitterCore core;
    core.set_system(s);
    core.emit(2, Matrix4::identity());
    // A tiny step moves each particle just past the first key, where alpha is 0.5 plus that
    // particle's drawn offset.
    core.update_particles(0.001f);
    const Particle& a = core.particles()[0];
    const Particle& b = core.particles()[1];
    // Each particle drew its own offset, and at the second key (relative,
    // not random) the same offset is added to that key's value.
    const float ra = a.alpha - 0.5f, rb = b.alpha - 0.5f;
    EXPECT_GE(ra, 0);
    EXPECT_LE(ra, 0.5f);
    // The fixture's seed makes the two draws differ on every run.
    EXPECT_NE(ra, rb);
    core.update_particles(1);
    // At about 1 s, the relative key's value of 0 plus the same offset.
    EXPECT_NEAR(a.alpha, ra, 1e-3f);
    EXPECT_NEAR(b.alpha, rb, 1e-3f);
    core.update_particles(1); // a key that is not relative keeps its value
    EXPECT_NEAR(a.alpha, 0.1f, kEps);
    // RotationRandom: the bounds were degrees; the value is turned by them.
    EXPECT_NEAR(a.position.x, 0, 1e-3f);
    // The bounds of 90 turn (1, 0, 0) by 90 degrees to (0, 1, 0). Over 0.001 + 1 + 1 s of age, y
    // reaches 2.001.
    EXPECT_NEAR(a.position.y, 2.001f, 1e-3f);
}

TEST_F(ParticlesTest, ColourKeysClampTheirDrawAndSizeKeysCanDrawOnceForBothSides) {
    OneParticle one(R"(<ColorEvent Value="0,0,0" RandomMin="-1,2,0.5" RandomMax="-1,2,0.5"/>
        <SizeEvent Value="1,1" Homogeneous="true" RandomMin="3,0" RandomMax="3,0"/>)");
    one.age(0.1f);
    // The colour draw (-1, 2, 0.5) clamps to (0, 1, 0.5) on top of the zero value.
    expect_near(one.p().colour, {0, 1, 0.5f}, "colour");
    // Homogeneous: the x draw of 3 goes to both sides, 1 + 3, and the y bounds are unused.
    EXPECT_NEAR(one.p().size.x, 4, kEps);
    EXPECT_NEAR(one.p().size.y, 4, kEps);
}

TEST_F(ParticlesTest, FramesOfAGridOfExplicitRectanglesAndOfTheWholePicture) {
    auto grid = system(
        R"(<ParticleSystem Texture="256x256" Frames="8" FrameSize="64,64" FrameDelay="0.1"/>)");
    // Loads the 256 × 256 picture, whose width over FrameSize 64 gives four columns.
    ASSERT_NE(grid->load_texture(*hardware_), nullptr);
    // Four columns: frame 5 is column 1 of row 1.
    EXPECT_EQ(grid->frame_uv(5), (particles::FrameRect{0.25f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(grid->frame_at(0.05f), 0);
    // With FrameDelay 0.1, time 0.05 falls in frame 0 and 0.55 in frame 5.
    EXPECT_EQ(grid->frame_at(0.55f), 5);
    // 0.85 s would be frame 8, which wraps back to frame 0.
    EXPECT_EQ(grid->frame_at(0.85f), 0); // eight frames, then again from the first

    auto rects = system(R"(<ParticleSystem Texture="128x64" Frames="3" FrameSize="8,8">
        <FrameRect Value="0,0,64,32"/><FrameRect Value="64 32 64 32"/></ParticleSystem>)");
    // The FrameRect elements replace Frames: two rectangles make two frames.
    EXPECT_EQ(rects->frame_count(), 2);
    ASSERT_TRUE(rects->load_picture_now());
    // The pixel rectangle (64, 32, 64, 32) over the 128 × 64 picture gives u 0.5..1 and v 0.5..1.
    // Its values were written with spaces instead of commas.
    EXPECT_EQ(rects->frame_uv(1), (particles::FrameRect{0.5f, 0.5f, 1, 1}));

    auto whole = system(R"(<ParticleSystem Texture="32x32"/>)");
    ASSERT_TRUE(whole->load_picture_now());
    EXPECT_EQ(whole->frame_uv(0), (particles::FrameRect{0, 0, 1, 1}));
    // The whole picture is one frame, so any time gives frame 0.
    EXPECT_EQ(whole->frame_at(10), 0);
}

TEST_F(ParticlesTest, TheTextureHasThePictureSizeAndABadPictureNamesItself) {
    auto s = system(R"(<ParticleSystem Texture="fx/48x24"/>)");
    hard::Texture* t = s->load_texture(*hardware_);
    ASSERT_NE(t, nullptr);
    // The texture's size comes from the picture, whose size the fixture reads from the name
    // fx/48x24.
    EXPECT_EQ(t->width(), 48);
    EXPECT_EQ(t->height(), 24);
    EXPECT_EQ(s->load_texture(*hardware_), t); // made once per hardware

    // Without Texture there is nothing to make, and no error is raised.
    EXPECT_EQ(system("<ParticleSystem/>")->load_texture(*hardware_), nullptr);
    // A name containing "missing" gives an invalid picture source, so load_texture throws naming
    // the picture.
    auto bad = system(R"(<ParticleSystem Texture="fx/missing_8x8"/>)");
    try {
        bad->load_texture(*hardware_);
        ADD_FAILURE() << "loaded";
    } catch (const GluckBadResource& e) {
        EXPECT_EQ(e.where(), "kesto::lib3d::particles::ParticleSystem::load_texture");
        EXPECT_EQ(e.description(), "Picture loader is not valid");
        EXPECT_EQ(e.resource(), "fx/missing_8x8");
    }
}
