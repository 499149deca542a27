/*
 * Backs the tutorial test fixture with a scratch data folder. The constructor writes the frame
 * atlas into that folder, installs a resource manager factory over it and installs a picture
 * factory that hands out solid white pictures; the destructor puts back the default manager
 * factory and clears the picture factory. The scene and tutorial writers add files under
 * data/tutorials in the same folder, and Load reads them through the installed manager. Level
 * events are built by hand: Start is an empty event, and Next numbers taps from a per-test counter
 * and always reports 50 mana. Wait steps the tutorial and the animation player together in tenths
 * of a second, so fades keep pace with tutorial time.
 */
#include "tutorial_fixture.h"

#include "kesto/lib3d/material/texture.h"
#include "kesto/lib3d/scene/node_types.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/resource.h"

namespace tarbell::tutorial_test {

namespace {

using namespace kesto;

// Always ready and valid, so every texture gets pixels at once and no image file has to exist in
// the scratch folder.
class FlatPicture : public lib3d::material::PictureSource {
public:
    bool is_ready() override { return true; }
    bool is_valid() const override { return true; }
    pictureformat::Picture take_picture() override {
        pictureformat::Picture p;
        p.format = pictureformat::format_bgra;
        // A single level of 8 x 8 BGRA pixels: 8*8*4 = 256 bytes, all 0xff.
        p.levels.push_back({8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0xff)});
        return p;
    }
};

// The shipped atlas's frame sizes: 24 px corners, 16 px middles.
constexpr const char* kAtlas = R"(<Atlas TextureSrc="data/tutorials/frame">
  <Frame Name="cornerLT" X="0" Y="0" Width="24" Height="24"/>
  <Frame Name="sideT" X="26" Y="0" Width="16" Height="24"/>
  <Frame Name="cornerRT" X="44" Y="0" Width="24" Height="24"/>
  <Frame Name="sideL" X="70" Y="0" Width="24" Height="16"/>
  <Frame Name="fill" X="96" Y="0" Width="16" Height="16"/>
  <Frame Name="sideR" X="114" Y="0" Width="24" Height="16"/>
  <Frame Name="cornerLB" X="140" Y="0" Width="24" Height="24"/>
  <Frame Name="sideB" X="166" Y="0" Width="16" Height="24"/>
  <Frame Name="cornerRB" X="184" Y="0" Width="24" Height="24"/>
  <Frame Name="arrowB" X="0" Y="30" Width="40" Height="28"/>
  <Frame Name="arrowT" X="42" Y="30" Width="40" Height="28"/>
  <Frame Name="arrowL" X="84" Y="30" Width="28" Height="40"/>
  <Frame Name="arrowR" X="114" Y="30" Width="28" Height="40"/>
</Atlas>)";

} // namespace

// Runs once per suite from SetUpTestSuite, before any scene holding tutorial nodes is parsed.
void TutorialData::RegisterNodeTypes() {
    lib3d::node::register_engine_node_types();
    tarbell::RegisterTutorialNodeTypes();
}

TutorialData::TutorialData() {
    // Written at construction, so the atlas exists before any test writes or loads a hint scene.
    dir.write("data/tutorials/frame.atlas", kAtlas);
    lib3d::material::set_picture_factory([](const FilesystemString&) {
        return std::unique_ptr<lib3d::material::PictureSource>(new FlatPicture);
    });
    // The folder path is copied into the factory lambda, so the lambda keeps its own copy of the
    // path string.
    const std::string folder = dir.str();
    resource::install_manager_factory([folder] {
        auto m = std::make_unique<resource::Manager>();
        m->add_source(resource::make_folder_source(FilesystemString(folder, false)));
        return m;
    });
}

// Resets both global factories, so nothing created after this object reaches its folder through
// them.
TutorialData::~TutorialData() {
    lib3d::material::set_picture_factory({});
    resource::install_manager_factory(&resource::default_manager);
}

// For example, WriteScene("one", 100, 50) writes data/tutorials/one.scene with Position
// "100.000000,50.000000,0", because std::to_string prints a float with six decimals. The scene is
// a box of at least 160 x 60 with padding 20 10 20 10 around a 100 x 40 sprite, and an arrowB
// arrow anchored at 0.5.
void TutorialData::WriteScene(std::string_view name, float x, float y) {
    dir.write("data/tutorials/" + std::string(name) + ".scene",
              R"(<Scene><TutorialNode Name="Frame" Position=")" + std::to_string(x) + "," +
                  std::to_string(y) + R"(,0">
                   <MinimumSize Value="160,60"/><Padding Value="20 10 20 10"/>
                   <Arrow Type="arrowB" Anchor="0.5" X="0" SideWidth="5"/>
                   <Content><Sprite Name="Text" Src="data/x" Width="100" Height="40"/></Content>
                 </TutorialNode></Scene>)");
}

void TutorialData::WriteTutorial(std::string_view name, std::string_view xml) {
    dir.write("data/tutorials/" + std::string(name) + ".tutorial", xml);
}

// The player is cleared before the layer drops its children, so it holds no animation for the hint
// nodes being removed.
void TutorialFixture::TearDown() {
    animations.Clear();
    layer.clear_children();
}

tarbell::TutorialContext TutorialFixture::Context() {
    // No texts are given. endlessMana reads the member through this on each call, so a test can
    // change endless between loads and every later query sees the new value.
    return {.animations = &animations, .texts = nullptr, .endlessMana = [this] { return endless; }};
}

// Reads data/tutorials/<name>.tutorial and places its hint scenes under layer. A missing file
// gives a null pointer (see AMissingFileIsNoTutorial).
std::unique_ptr<tarbell::Tutorial> TutorialFixture::Load(std::string_view name) {
    return tarbell::Tutorial::Load(
        FilesystemString("data/tutorials/" + std::string(name) + ".tutorial"), layer, Context());
}

// A default event: no tap and no mana, which is how the level reports its start.
tarbell::TutorialEvent TutorialFixture::Start() {
    return {};
}

// The counter is pre-incremented, so the first Next reports tapsMade 1 and the third reports 3.
// Mana is fixed at 50 with hasMana set.
tarbell::TutorialEvent TutorialFixture::Next(Tap tap) {
    tarbell::TutorialEvent event;
    event.tapsMade = ++taps;
    event.hasTap = true;
    event.monstersCollected = tap.monsters;
    event.monstersCreated = tap.created;
    event.shapesGathered = tap.gathered;
    event.firstRemovedColour = tap.colour;
    event.lightnings = tap.lightnings;
    event.hasMana = true;
    event.mana = 50;
    return event;
}

void TutorialFixture::Wait(tarbell::Tutorial& tutorial, float seconds) {
    const float dt = 0.1f;
    // The loop stops half a step early to absorb float drift in t. Wait 0.6 runs 6 steps (t = 0 to
    // 0.5, and it stops at 0.6 > 0.55), Wait 0.3 runs 3 steps and Wait 2.9 runs 29 steps.
    for (float t = 0; t < seconds - dt / 2; t += dt) {
        // Each tick updates the tutorial first and then advances the animations by the same 0.1 s.
        tutorial.Update(dt);
        animations.Advance(dt);
    }
}

// False both when no scene exists for that index and when the scene is hidden.
bool TutorialFixture::Visible(const tarbell::Tutorial& tutorial, std::size_t hint) {
    const auto* scene = tutorial.HintScene(hint);
    return scene && scene->is_visible();
}

} // namespace tarbell::tutorial_test
