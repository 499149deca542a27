#pragma once
// Tutorials over a scratch data folder: hint scenes with a framed box, the
// frame atlas and flat pictures, a private animation player, and events
// written the way the level sends them.

#include "game/animation/animation_player.h"
#include "kesto/animate/soul.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/node/node.h"
#include "test_support.h"
#include "tutorial/tutorial.h"
#include "tutorial/tutorial_nodes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace tarbell::tutorial_test {

// A tap that removed shapes.
struct Tap {
    int monsters = 0; // collected
    int created = 0;
    int gathered = 0; // non-monster shapes of a colour
    int colour = 0;   // of the first shape removed
    int lightnings = 0;
};

// A scratch data folder served as the game's files for the object's life:
// the frame atlas, flat pictures for every picture name, and the hint
// scenes and tutorial files a test writes.
class TutorialData {
public:
    TutorialData();
    ~TutorialData();
    // Registers the engine's node types and the tutorial's.
    static void RegisterNodeTypes();

    // Writes a hint scene: a box at (x, y) round a 100 x 40 content.
    void WriteScene(std::string_view name, float x = 0, float y = 0);
    // Writes "data/tutorials/<name>.tutorial".
    void WriteTutorial(std::string_view name, std::string_view xml);

    tarbell::test::TempDir dir;
};

class TutorialFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TutorialData::RegisterNodeTypes(); }
    void TearDown() override;

    void WriteScene(std::string_view name, float x = 0, float y = 0) {
        data.WriteScene(name, x, y);
    }
    void WriteTutorial(std::string_view name, std::string_view xml) {
        data.WriteTutorial(name, xml);
    }
    std::unique_ptr<tarbell::Tutorial> Load(std::string_view name = "test");
    tarbell::TutorialContext Context();

    // The events: the level's start (no tap yet), and the n-th tap.
    static tarbell::TutorialEvent Start();
    tarbell::TutorialEvent Next(Tap tap = {});
    // Advances the tutorial's clock and the fades by seconds.
    void Wait(tarbell::Tutorial& tutorial, float seconds);
    static bool Visible(const tarbell::Tutorial& tutorial, std::size_t hint);

    TutorialData data;
    kesto::animate::Soul::Creator souls;
    game::AnimationPlayer animations;
    kesto::lib3d::node::RootNode layer{kesto::Atom("InterfaceLayer")};
    bool endless = false;
    int taps = 0;
};

} // namespace tarbell::tutorial_test
