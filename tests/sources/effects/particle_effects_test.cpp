// Spawning effects by name: placement, shared systems, self-removal of
// one-shot effects and of stopped lasting ones.

#include "effects/particle_effects.h"
#include "kesto/animate/soul.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/lib3d/scene/particles_emitter.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace kesto;
using namespace kesto::lib3d;
using tarbell::EffectNode;
using tarbell::ParticleEffects;

// Gives every texture one 8 x 8 BGRA level with every byte 0xff, ready at once, so the "dot"
// texture needs no image file.
class FlatPicture : public material::PictureSource {
public:
    bool is_ready() override { return true; }
    bool is_valid() const override { return true; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        p.levels.push_back({8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0xff)});
        return p;
    }
};

class EffectsTest : public ::testing::Test {
protected:
    // Registered once per suite, so the scene reader knows ParticlesEmitter nodes.
    static void SetUpTestSuite() { node::register_engine_node_types(); }
    void SetUp() override {
        // pop has two emitters sharing one system file, A offset by (1,0,0); that system emits 3
        // particles over a 0.1 s emitter lifetime, each living 0.5 s. steam's system is inline and
        // has no emitter lifetime, so it keeps emitting.
        dir_.write("data/particles/pop.scene", R"(<Scene>
            <ParticlesEmitter Name="A" ParticleSystem="data/particles/pop.particles" Position="1,0,0"/>
            <ParticlesEmitter Name="B" ParticleSystem="data/particles/pop.particles"/></Scene>)");
        dir_.write("data/particles/pop.particles",
                   R"(<ParticleSystem MaxParticles="3" EmissionCount="3"
            EmitterLifetime="0.1" ParticlesLifetime="0.5" Texture="dot"/>)");
        dir_.write("data/particles/steam.scene", R"(<Scene><ParticlesEmitter Name="S">
            <ParticleSystem MaxParticles="10" EmissionRate="0.1" EmissionCount="1" ParticlesLifetime="0.3"
                            Texture="dot"/></ParticlesEmitter></Scene>)");
        material::set_picture_factory([](const FilesystemString&) {
            return std::unique_ptr<material::PictureSource>(new FlatPicture);
        });
        const std::string folder = dir_.str();
        // Resources are read only from this test's temporary folder.
        resource::install_manager_factory([folder] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(resource::make_folder_source(FilesystemString(folder, false)));
            return m;
        });
        hardwares_.manager().add(std::make_unique<hard::null::NullHardware>());
    }
    // The root's children go first, then the effects; afterwards the default picture and resource
    // factories are restored for other tests.
    void TearDown() override {
        root_.clear_children();
        effects_.Clear();
        material::set_picture_factory({});
        resource::install_manager_factory(&resource::default_manager);
    }
    // Each frame advances every soul by dt.
    static void step(double dt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            animate::Soul::update(dt);
    }

    tarbell::test::TempDir dir_;
    tarbell::test::LogCapture log_;
    animate::Soul::Creator souls_;
    hard::ManagerCreator hardwares_;
    node::RootNode root_{Atom("Root")};
    ParticleEffects effects_;
};

TEST_F(EffectsTest, ASpawnedBurstIsPlacedRunsAndLeavesByItself) {
    EffectNode* a = effects_.Spawn("pop", root_, {100, 50, 10});
    EffectNode* b = effects_.Spawn("pop", root_, {0, 0, 10});
    ASSERT_EQ(root_.child_count(), 2u);
    EXPECT_EQ(a->get_position(), (Vector3f{100, 50, 10}));
    ASSERT_EQ(a->child_count(), 2u);
    auto* first = dynamic_cast<node::ParticlesEmitter*>(a->child(0));
    auto* other = dynamic_cast<node::ParticlesEmitter*>(b->child(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_position(), (Vector3f{1, 0, 0}));
    // Clones of one scene read once: the system is shared.
    EXPECT_EQ(first->get_system(), other->get_system());

    step(0.05);
    EXPECT_EQ(first->core().live_count(), 3);
    EXPECT_TRUE(a->HasLivingParticles());
    // Root has no children left, so each burst removed itself from its parent.
    step(0.05, 12); // 0.65 s: emission over at 0.1 s, particles gone at 0.55 s
    EXPECT_EQ(root_.child_count(), 0u);
}

TEST_F(EffectsTest, ALastingEffectStaysUntilStoppedThenFades) {
    EffectNode* steam = effects_.Spawn("steam", root_, {0, 0, 0});
    // After 3 s of continuous emission the effect is still there, because a lasting effect never
    // leaves on its own.
    step(0.1, 30);
    ASSERT_EQ(root_.child_count(), 1u);
    EXPECT_TRUE(steam->HasLivingParticles());
    // After Stop, no new particles are made; the node leaves once its last 0.3 s particles die,
    // which the next 0.1 + 0.4 s covers.
    ParticleEffects::Stop(*steam);
    EXPECT_TRUE(steam->IsStopping());
    step(0.1);
    EXPECT_EQ(root_.child_count(), 1u); // the last particles still fade
    step(0.1, 4);
    EXPECT_EQ(root_.child_count(), 0u);
}

TEST_F(EffectsTest, AnUnknownEffectNamesItsSceneFile) {
    try {
        effects_.Spawn("nothing", root_, {0, 0, 0});
        ADD_FAILURE() << "spawned";
    } catch (const GluckBadResource& e) {
        // An effect name maps to data/particles/<name>.scene, and that path is what the error
        // names.
        EXPECT_EQ(e.resource(), "data/particles/nothing.scene");
    }
    EXPECT_EQ(root_.child_count(), 0u);
}

} // namespace

namespace {

// The effects the game ships, read from the built data folder with their
// real pictures.
class ShippedEffectsTest : public EffectsTest {
protected:
    // Replaces the base SetUp, so no temporary files are written; the default picture factory
    // reads real pictures from the built data, and the base TearDown still runs.
    void SetUp() override {
        material::set_picture_factory({});
        resource::install_manager_factory([] {
            auto m = std::make_unique<resource::Manager>();
            m->add_source(
                resource::make_folder_source(FilesystemString(TARBELL_BUILT_DATA_ROOT, false)));
            return m;
        });
        hardwares_.manager().add(std::make_unique<hard::null::NullHardware>());
    }
};

TEST_F(ShippedEffectsTest, EveryNamedEffectLoadsRunsAndDraws) {
    for (const char* name :
         {"group_burst", "monster_born", "monster_highlight", "lightning_sparks", "bubbles"}) {
        SCOPED_TRACE(name);
        root_.clear_children();
        // The root is cleared before each spawn, so the render list below holds only this effect's
        // items.
        EffectNode* effect = effects_.Spawn(name, root_, {480, 320, 10});
        ASSERT_GT(effect->child_count(), 0u);
        step(1.0 / 30, 8); // 0.27 s: longer than any period between emissions
        hard::RenderList list;
        list.mode_2d = true;
        // A 2D list with no camera; each item must carry a texture in stage 1.
        root_.render_to_list(list, nullptr);
        EXPECT_FALSE(list.items().empty());
        for (const auto& item : list.items())
            EXPECT_NE(item.stages[1].texture, nullptr);
    }
}

} // namespace
