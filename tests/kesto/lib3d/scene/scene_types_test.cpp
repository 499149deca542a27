/*
 * Loads scene XML through the SceneTest fixture and checks how the engine node types are built
 * from it. The tests cover every type with its attributes in one document, and a root element that
 * names a type. They also cover rejected elements, attributes and words, with the culprit logged
 * and the half-loaded node removed, and files named by attributes that are missing. The rest
 * checks attribute access by name, clone and save round trips, visitor dispatch and Animation2D
 * sequence switching. kEveryType is shared by three tests, so editing it changes the counts and
 * the saved text they compare.
 */
#include "scene_fixture.h"

#include "kesto/gluck.h"
#include "kesto/lib3d/node/visitor.h"
#include "kesto/xml/saver.h"

#include <map>

using namespace scene_test;
using namespace kesto::lib3d::node;

namespace {

// The document holds one child of each of the 20 engine types, in the order the first test checks
// by index, with unique names so find reaches each. It mixes enum words, vectors, booleans, nested
// envelopes, shaders and references to files under tests/data/scene.
constexpr std::string_view kEveryType = R"(<?xml version="1.0"?>
<Scene>
  <Node Name="Plain"/>
  <Image Name="Img" Src="pics/64x32" Transparency="0.25" Color="1,0.5,0" AlignX="RIGHT" AlignY="TOP"
         Width="10" Height="20" AlphaTest="true" AlphaReference="0.5"/>
  <Sprite Name="Spr" Atlas="tiny.atlas" Frame="dot" Anchor="0,1" Tile="2,2" TileOffset="0.5,0"
          Fragment="0,0,0.5,0.5" AbsoluteFragment="false" Wrap="true" Width="8" Height="4"
          TextureFilter="true" SpecularLevel="0.3" Transparency="0.1" Color="1,1,1"/>
  <Text Name="Txt" Font="fonts/main.font" Text="a\nb\tc" TextId="menu.play" Alignment="RIGHT"
        VAlignment="VA_BOTTOM_BLOCK" LayoutRules="LR_JAPANESE" Normalize="true" MaxWidth="300" Transparency="0.5"/>
  <Animation2D Name="Anim" Start="walk" Manual="true" AlignX="LEFT">
    <SpanSequence Name="walk" Image="strips/40x10" FramesInFile="4" LoopType="FORWARD"/>
  </Animation2D>
  <ParticlesEmitter Name="Fx" ParticleSystem="sparks.particles" Paused="true"/>
  <Gradient Name="Grad" Width="100" Height="50" Direction="UP" StartColor="0,0,0" EndColor="1,1,1"
            StartTransparency="0" EndTransparency="1"/>
  <Plume2D Name="Plume" Width="6" Transparency="0.2" Color="1,0,0"/>
  <Trace Name="Tr">
    <EnvelopeTCB PreBehave="CONSTANT" PostBehave="CONSTANT">
      <Key Time="0" Value="4"/>
      <Key Time="0.5" Value="0"/>
    </EnvelopeTCB>
  </Trace>
  <SpriteGrouper Name="Group"><Sprite Name="Member" Atlas="tiny.atlas"/></SpriteGrouper>
  <CameraParallel Name="Cam2D" Width="800" Height="600" FogRange="10" FogColor="0,0,1" ViewportRight="0.5"/>
  <CameraPerspective Name="Cam3D" Aspect="1.5" Fov="1" NearPlane="1" FarPlane="50"/>
  <Light Name="Sun" Type="DIRECTIONAL" Diffuse="1,1,0.8" Intensity="2" Attenuation="1,0,0" Phi="1" Theta="0.5"/>
  <Billboard Name="Bb" Restricted="true"/>
  <Box Name="Crate"><Shader Diffuse="1,0,0"/></Box>
  <Sphere Name="Ball" Tesselation="8"><Shaders><Shader/><Shader/></Shaders></Sphere>
  <Plane Name="Floor"/>
  <ModelFixed Name="Mf" Source="models/a.model"/>
  <ModelSkeleton Name="Ms" Source="models/b.model" Shadow="models/b_shadow.model"/>
  <ModelMorph Name="Mm" Source="a" Source2="b" MorphWeight="0.5"/>
</Scene>)";

} // namespace

TEST_F(SceneTest, EveryEngineTypeLoadsFromOneFileWithItsAttributes) {
    Node* scene = load(kEveryType);
    // Only direct children count, so the grouper's Member and the nested shader elements are not
    // among the 20.
    ASSERT_EQ(scene->child_count(), 20u);
    const char* names[] = {"Plain", "Img",  "Spr",  "Txt", "Anim",  "Fx",  "Grad", "Plume", "Tr",  "Group",
                           "Cam2D", "Cam3D", "Sun", "Bb",  "Crate", "Ball", "Floor", "Mf",    "Ms",  "Mm"};
    const char* types[] = {"Node", "Image", "Sprite", "Text", "Animation2D", "ParticlesEmitter", "Gradient",
                           "Plume2D", "Trace", "SpriteGrouper", "CameraParallel", "CameraPerspective",
                           "Light", "Billboard", "Box", "Sphere", "Plane", "ModelFixed", "ModelSkeleton",
                           "ModelMorph"};
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(scene->child(i)->get_name(), Atom(names[i]));
        EXPECT_EQ(scene->child(i)->get_type(), Atom(types[i]));
    }

    auto* img = dynamic_cast<Image*>(find(scene, "Img"));
    ASSERT_NE(img, nullptr);
    // Width and Height of 10 and 20 override the 64 x 32 size of the picture.
    EXPECT_EQ(img->get_size(), (Vector2f{10, 20}));
    EXPECT_EQ(img->get_align_x(), Align::Right);
    EXPECT_EQ(img->get_color(), (Vector3f{1, 0.5f, 0}));

    auto* spr = dynamic_cast<Sprite*>(find(scene, "Spr"));
    ASSERT_NE(spr, nullptr);
    // Frame "dot" resolves to index 1 in tiny.atlas; "eye" is index 0, as the attribute test below
    // shows.
    EXPECT_EQ(spr->get_frame_index(), 1);
    EXPECT_EQ(spr->get_anchor(), (Vector2f{0, 1}));
    EXPECT_TRUE(spr->filtering());

    auto* txt = dynamic_cast<Text*>(find(scene, "Txt"));
    ASSERT_NE(txt, nullptr);
    // The raw backslash sequences in the attribute come out as a real newline and tab.
    EXPECT_EQ(txt->get_text(), u"a\nb\tc");
    EXPECT_EQ(txt->get_valignment(), VAlignment::BottomBlock);
    EXPECT_EQ(txt->get_layout_rules(), LayoutRules::Japanese);
    EXPECT_EQ(txt->get_max_width(), 300);

    auto* grad = dynamic_cast<Gradient*>(find(scene, "Grad"));
    ASSERT_NE(grad, nullptr);
    EXPECT_EQ(grad->get_direction(), Direction::Up);

    auto* cam = dynamic_cast<CameraParallel*>(find(scene, "Cam2D"));
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->get_width(), 800);
    // ViewportRight="0.5" surfaces as the viewport's y component.
    EXPECT_EQ(cam->get_viewport().y, 0.5f);

    auto* trace = dynamic_cast<Trace*>(find(scene, "Tr"));
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(trace->envelope().has_value());
    // The key at time 0 holds 4, and the lifetime equals the last key's time, 0.5.
    EXPECT_FLOAT_EQ(trace->envelope()->evaluate(0), 4);
    EXPECT_DOUBLE_EQ(trace->lifetime(), 0.5);

    // Both shaders inside the Shaders list are kept on the sphere.
    EXPECT_EQ(dynamic_cast<Sphere*>(find(scene, "Ball"))->get_shaders().size(), 2u);
    EXPECT_EQ(dynamic_cast<Light*>(find(scene, "Sun"))->get_kind(), Light::Kind::Directional);
    EXPECT_TRUE(dynamic_cast<ParticlesEmitter*>(find(scene, "Fx"))->is_paused());
}

TEST_F(SceneTest, ARootElementNamingATypeBecomesTheOnlyChild) {
    // A root element that is itself a node type, rather than Scene, becomes the single child of
    // the loaded node.
    Node* scene = load(R"(<Image Name="Alone" Src="pics/8x8"/>)");
    ASSERT_EQ(scene->child_count(), 1u);
    EXPECT_EQ(scene->child(0)->get_type(), Atom("Image"));
    // Both spellings of a vertical alignment read alike.
    Node* a = load(R"(<Scene><Text Name="T" VAlignment="MIDDLE"/></Scene>)");
    Node* b = load(R"(<Scene><Text Name="T" VAlignment="VA_MIDDLE"/></Scene>)");
    EXPECT_EQ(dynamic_cast<Text*>(find(a, "T"))->get_valignment(),
              dynamic_cast<Text*>(find(b, "T"))->get_valignment());
}

TEST_F(SceneTest, AnythingUnknownFailsTheWholeFileNamingTheCulprit) {
    struct Case {
        const char* xml;
        const char* logged; // what the log must name
    };
    // Each case breaks exactly one thing. The cases are a misspelt attribute, a child Sprite does
    // not take, an unknown element, enum words outside their table, a non-number, a wrong child
    // under Animation2D, a three-number fragment, a Frame with no Atlas, and a light kind not in
    // the table.
    const Case cases[] = {
        {R"(<Scene><Image Colour="1,1,1"/></Scene>)", "Colour"},
        {R"(<Scene><Sprite><Shader/></Sprite></Scene>)", "Shader"},
        {R"(<Scene><Imagee/></Scene>)", "Imagee"},
        {R"(<Scene><Text Alignment="center"/></Scene>)", "\"center\" is not a valid Alignment"},
        {R"(<Scene><Image AlignX="MIDDLE"/></Scene>)", "\"MIDDLE\""},
        {R"(<Scene><Gradient Direction="NORTH"/></Scene>)", "\"LEFT\", \"RIGHT\", \"UP\", \"DOWN\""},
        {R"(<Scene><Image Width="wide"/></Scene>)", "Width"},
        {R"(<Scene><Animation2D><Node/></Animation2D></Scene>)", "Node"},
        {R"(<Scene><Sprite Fragment="0,0,1"/></Scene>)", "Fragment"},
        {R"(<Scene><Sprite Frame="eye"/></Scene>)", "without an Atlas"},
        {R"(<Scene><Light Type="AMBIENT"/></Scene>)", "AMBIENT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // The log is cleared so each case's search sees only its own messages.
        log_.clear();
        // The count before the load lets the test show the failed node was removed from the root.
        std::size_t before = root_.child_count();
        try {
            load(c.xml);
            ADD_FAILURE() << "loaded";
        } catch (const GluckBadResource& e) {
            // Whatever went wrong inside, the thrown error is the general parse error naming the
            // document; the details appear only in the log.
            EXPECT_EQ(e.where(), "kesto::lib3d::node::create_from_resource");
            EXPECT_EQ(e.description(), "error parsing resource");
            EXPECT_EQ(e.resource(), "test.scene");
        }
        EXPECT_NE(log_.text().find(c.logged), std::string::npos) << log_.text();
        // The half-read node is gone again.
        EXPECT_EQ(root_.child_count(), before);
    }
}

TEST_F(SceneTest, MissingFilesNamedByAttributesFailWithTheirNames) {
    // The inner catch checks the details and rethrows, so EXPECT_THROW still sees the type.
    EXPECT_THROW(
        {
            try {
                load(R"(<Scene><ParticlesEmitter ParticleSystem="nowhere.particles"/></Scene>)");
            } catch (const GluckBadResource& e) {
                // This error comes from the emitter's attribute handler and names the missing
                // file, not test.scene.
                EXPECT_EQ(e.where(), "kesto::lib3d::node::Emitter::OnAttribute");
                EXPECT_EQ(e.resource(), "nowhere.particles");
                throw;
            }
        },
        GluckBadResource);
    // A frame the atlas does not have.
    EXPECT_THROW(load(R"(<Scene><Sprite Atlas="tiny.atlas" Frame="nose"/></Scene>)"), Gluck);
    // Neither failed load leaves a child under the root.
    EXPECT_EQ(root_.child_count(), 0u);
}

TEST_F(SceneTest, AttributesByNameForAnimations) {
    Node* scene = load(R"(<Scene>
        <Image Name="I" Src="pics/16x16"/>
        <Sprite Name="S" Atlas="tiny.atlas" Frame="dot"/>
    </Scene>)");
    Node* image = find(scene, "I");
    Node* sprite = find(scene, "S");

    double d = 0;
    // set_attribute returns true when the type knows the name, and the value reads back through
    // get_attribute.
    EXPECT_TRUE(image->set_attribute(Atom("Transparency"), 0.75));
    EXPECT_TRUE(image->get_attribute(Atom("Transparency"), d));
    EXPECT_EQ(d, 0.75);
    EXPECT_TRUE(image->set_attribute(Atom("Color"), Vector3f{0, 1, 0}));
    EXPECT_TRUE(image->set_attribute(Atom("Src"), FilesystemString("pics/32x8")));
    // Changing Src takes the size from the new picture, here the made-up 32 x 8 one.
    EXPECT_EQ(dynamic_cast<Image*>(image)->get_size(), (Vector2f{32, 8}));
    // The base set still works through a derived type.
    EXPECT_TRUE(image->set_attribute(Atom("Position"), Vector3f{1, 2, 3}));
    EXPECT_EQ(image->get_position(), (Vector3f{1, 2, 3}));
    // Frame belongs to Sprite, so Image answers false instead of throwing.
    EXPECT_FALSE(image->set_attribute(Atom("Frame"), WideString(u"eye")));

    EXPECT_TRUE(sprite->set_attribute(Atom("Frame"), WideString(u"eye")));
    EXPECT_TRUE(sprite->get_attribute(Atom("FrameIndex"), d));
    EXPECT_EQ(d, 0); // the first "eye" in file order
    // The eye frame is 8 x 6; index 1, the dot frame, is 4 x 4.
    EXPECT_EQ(dynamic_cast<Sprite*>(sprite)->get_size(), (Vector2f{8, 6}));
    EXPECT_TRUE(sprite->set_attribute(Atom("FrameIndex"), 1.0));
    EXPECT_EQ(dynamic_cast<Sprite*>(sprite)->get_size(), (Vector2f{4, 4}));
    // An index past the end of the atlas throws instead of returning false.
    EXPECT_THROW(sprite->set_attribute(Atom("FrameIndex"), 7.0), Gluck);
    EXPECT_TRUE(sprite->set_attribute(Atom("SpecularLevel"), 0.5));
    EXPECT_TRUE(sprite->set_attribute(Atom("Src"), FilesystemString("pics/20x10")));
    EXPECT_EQ(dynamic_cast<Sprite*>(sprite)->get_size(), (Vector2f{20, 10}));
    // The bounds are centred by the default anchor: half of 20 x 10 gives (-10, -5).
    EXPECT_EQ(dynamic_cast<Sprite*>(sprite)->get_bounds(), (Rectf{-10, -5, 20, 10}));
}

TEST_F(SceneTest, CloneAndSaveKeepEveryAttribute) {
    Node* scene = load(kEveryType);
    // The clone holds the same number of children with the same types, child by child.
    std::unique_ptr<Node> copy = scene->clone();
    ASSERT_EQ(copy->child_count(), scene->child_count());
    for (std::size_t i = 0; i < copy->child_count(); ++i)
        EXPECT_EQ(copy->child(i)->get_type(), scene->child(i)->get_type());

    auto save = [](Node& n) {
        std::string out;
        xml::Saver saver(out);
        saver.SaveDocument("Scene", n);
        return out;
    };
    const std::string first = save(*scene);
    // The copy saves to identical text, so cloning keeps everything the saver writes.
    EXPECT_EQ(save(*copy), first);
    // What was saved reads back into the same document.
    Node* again = load(first);
    EXPECT_EQ(save(*again), first);
    // Saving turns the newline and tab back into backslash sequences, and VAlignment is written
    // with its preferred word although it was loaded as VA_BOTTOM_BLOCK.
    EXPECT_NE(first.find(R"(Text="a\nb\tc")"), std::string::npos);
    EXPECT_NE(first.find(R"(VAlignment="BOTTOM_BLOCK")"), std::string::npos);
}

TEST_F(SceneTest, VisitorsReachEachTypesOwnOperation) {
    struct Counter : NodeVisitor {
        std::map<std::string, int> seen;
        // The general overload records the node's type name, so the fallback shows which types
        // reached it.
        void visit(Node& n) override { ++seen["node:" + n.get_type().str()]; }
        void visit(Image&) override { ++seen["image"]; }
        void visit(Sprite&) override { ++seen["sprite"]; }
        void visit(CameraParallel&) override { ++seen["camera"]; }
    } counter;
    Node* scene = load(kEveryType);
    // Only direct children are visited. A sprite count of 1 shows that accept on the grouper does
    // not reach its Member sprite.
    for (const auto& child : scene->children())
        child->accept(counter);
    EXPECT_EQ(counter.seen["image"], 1);
    EXPECT_EQ(counter.seen["sprite"], 1);
    EXPECT_EQ(counter.seen["camera"], 1);
    // Types the visitor does not single out fall back to visit(Node&).
    EXPECT_EQ(counter.seen["node:Text"], 1);
    EXPECT_EQ(counter.seen["node:Box"], 1);
}

TEST_F(SceneTest, Animation2DSwitchesSequencesByName) {
    // Start="idle" makes idle the playing sequence right after loading; jump covers frames 1 to 2
    // of the same strip.
    Node* scene = load(R"(<Scene><Animation2D Name="A" Start="idle">
        <SpanSequence Name="idle" Image="strips/40x10" FramesInFile="4" LoopType="FORWARD"/>
        <SpanSequence Name="jump" Image="strips/40x10" FramesInFile="4" FrameStart="1" FrameEnd="2"/>
    </Animation2D></Scene>)");
    auto* anim = dynamic_cast<Animation2D*>(find(scene, "A"));
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->player().current(), nullptr);
    EXPECT_EQ(anim->player().current()->name(), Atom("idle"));
    // The size is one frame: a 40 x 10 strip of four frames gives 10 x 10.
    EXPECT_EQ(anim->get_size(), (Vector2f{10, 10}));

    anim->player().advance(0.4);
    EXPECT_TRUE(anim->play_sequence(Atom("idle")));
    EXPECT_DOUBLE_EQ(anim->player().time(), 0.4); // already playing: no restart
    EXPECT_TRUE(anim->play_sequence(Atom("jump")));
    EXPECT_EQ(anim->player().current()->name(), Atom("jump"));
    // Switching to another sequence restarts its time at 0.
    EXPECT_DOUBLE_EQ(anim->player().time(), 0);
    // An unknown sequence name returns false.
    EXPECT_FALSE(anim->play_sequence(Atom("fly")));
}
