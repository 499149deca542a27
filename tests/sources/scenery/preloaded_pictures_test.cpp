// The preloaded sets hold their resources exactly while they live.

#include "kesto/gluck.h"
#include "scenery/preloaded_pictures.h"
#include "scenery_fixture.h"

namespace tarbell::scenery_test {
namespace {

using tarbell::PreloadedPictures;
using Set = PreloadedPictures::Set;

// Observes the shared texture through a weak pointer, so the test itself never keeps it alive and
// can see when the set lets go of it.
TEST_F(SceneryTest, PreloadedPicturesAreKeptWhileTheSetLivesAndReleasedAfter) {
    const kesto::FilesystemString cloud("data/decorations/cloud2");
    std::weak_ptr<kesto::lib3d::material::TextureSimpleRep> held;
    {
        // Inside this block the set is alive. The Application set is expected to hold seven
        // pictures, each opened exactly once.
        PreloadedPictures set(Set::Application, PictureMode::Required);
        EXPECT_EQ(set.HeldCount(), 7u);
        EXPECT_EQ(Opened("data/decorations/water1"), 1);
        held = kesto::lib3d::material::TextureSimpleRep::share(cloud);
        // Another user gets the preloaded picture, not a second read.
        EXPECT_EQ(Opened("data/decorations/cloud2"), 1);
        EXPECT_FALSE(held.expired());
    }
    // Once the set's destructor has run, no owner is left for the cloud texture.
    EXPECT_TRUE(held.expired());
    // A fresh share() after the release has to read the file again, which raises the open count to
    // 2.
    kesto::lib3d::material::TextureSimpleRep::share(cloud);
    EXPECT_EQ(Opened("data/decorations/cloud2"), 2);
}

TEST_F(SceneryTest, OptionalPreloadsSkipMissingFilesRequiredOnesNameThem) {
    dir_.write("data/shapes/bottle.png", "stands in for a picture");
    // Only bottle.png exists in the scratch folder, so the Optional set keeps that one picture and
    // never opens the missing tutorial frame.
    PreloadedPictures optional(Set::GameScreen, PictureMode::Optional);
    EXPECT_EQ(optional.HeldCount(), 1u);
    EXPECT_EQ(Opened("data/shapes/bottle"), 1);
    EXPECT_EQ(Opened("data/tutorials/frame"), 0);

    try {
        // The Required set is expected to throw at the first missing file and name it as the
        // resource.
        PreloadedPictures required(Set::GameScreen, PictureMode::Required);
        ADD_FAILURE() << "preloaded without the atlases";
    } catch (const kesto::GluckBadResource& e) {
        EXPECT_EQ(e.resource(), "data/monsters/monster_blue.atlas");
    }
}

} // namespace
} // namespace tarbell::scenery_test
