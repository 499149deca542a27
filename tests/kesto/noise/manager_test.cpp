// The manager, its released channels, the null back end and the music
// player's fades, over sounds written to a scratch data folder.

#include "kesto/gluck.h"
#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "kesto/noise/mixer_hardware.h"
#include "kesto/noise/music_player.h"
#include "kesto/noise/properties.h"
#include "noise_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>

namespace kesto::noise {
namespace {

using tarbell::test::PathScope;
using tarbell::test::TempDir;

// Turns the byte vector from wav_bytes into a string for TempDir::write.
std::string text(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

// A data folder with two short tracks and an effect, and a mixer back end
// registered as the current one.
class NoiseManagerTest : public ::testing::Test {
protected:
    // The tone holds 22050 samples at level 8000, and blip is a tenth as long at 2205. broken.wav
    // has "fmX " where the fmt chunk should start, right after the 12 bytes of "RIFF....WAVE".
    NoiseManagerTest() {
        const std::vector<std::int16_t> tone(22050, 8000); // one second, mono
        dir.write("data/music/first.wav", text(test::wav_bytes({}, tone)));
        dir.write("data/music/second.wav", text(test::wav_bytes({}, tone)));
        dir.write("data/sounds/blip.wav",
                  text(test::wav_bytes({}, std::vector<std::int16_t>(2205, 8000))));
        dir.write("data/sounds/broken.wav", "RIFF....WAVEfmX ");
        // The fixture's mixer is registered last, so it is current unless a test registers
        // another. The destructor unregisters it so later tests never reach it.
        Manager::register_hardware(&hardware);
    }
    ~NoiseManagerTest() override { Manager::unregister_hardware(&hardware); }

    // Advances the back end by a zero time step, then pulls frames stereo frames from its mixer
    // into a scratch buffer. This is what moves sounds toward finishing in these tests.
    void play(std::size_t frames) {
        std::vector<std::int16_t> out(frames * 2);
        hardware.update(0);
        hardware.mixer().mix(out.data(), frames);
    }
    // The optional is dereferenced unchecked, so the music channel must answer volume.
    double volume(MusicPlayer& m) { return *m.channel().get_property(names().volume); }

    TempDir dir;
    // Both paths are the scratch folder, so names like data/music/first resolve inside it.
    PathScope paths{dir.path(), dir.path()};
    MixerHardware hardware;
};

// Each Creator holds a single global instance for as long as it lives. A second one throws Gluck,
// whose where() is the qualified constructor name.
TEST(NoiseManager, CreatorsRefuseASecondInstance) {
    Manager::Creator manager;
    try {
        Manager::Creator again;
        FAIL();
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::noise::Manager::Creator::Creator");
        EXPECT_EQ(e.description(), "immortal_channels already exists");
    }
    hard::null::Creator null;
    try {
        hard::null::Creator again;
        FAIL();
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::noise::hard::null::Creator::Creator");
        EXPECT_EQ(e.description(), "hardware already exists");
    }
}

// Without the fixture no hardware is registered, so both the lookup and channel creation throw.
TEST(NoiseManager, NoHardwareIsAnError) {
    try {
        Manager::get_hardware();
        FAIL();
    } catch (const Gluck& e) {
        EXPECT_EQ(e.where(), "kesto::noise::Manager::get_hardware");
        EXPECT_EQ(e.description(), "get_hardwares().empty()");
    }
    EXPECT_THROW(Manager::create_immortal_static_channel(names().type_2d, "x"), Gluck);
}

// The null back end accepts every property and reports a channel as finished right after play.
TEST(NoiseManager, NullBackEndAcceptsEverythingAndNeverPlays) {
    hard::null::Creator null;
    Hardware& hw = Manager::get_hardware();
    EXPECT_EQ(hw.name(), "null");
    auto c = hw.create_static_channel(names().type_2d, "data/sounds/none");
    EXPECT_TRUE(c->set_property(names().pitch, 2.0));
    EXPECT_TRUE(c->set_property(names().position, Vector3f{1, 2, 3}));
    EXPECT_TRUE(hw.set_listener_property(names().environment, 3.0));
    c->play();
    EXPECT_TRUE(c->is_finished());
}

// The null Creator registers after the fixture's mixer, so null is current. Unregistering and
// re-registering the mixer puts it back on top, so the last registration wins.
TEST_F(NoiseManagerTest, TheLastRegisteredHardwareIsCurrent) {
    hard::null::Creator null;
    EXPECT_EQ(Manager::get_hardware().name(), "null");
    Manager::unregister_hardware(&hardware);
    Manager::register_hardware(&hardware);
    EXPECT_EQ(Manager::get_hardware().name(), "mixer");
}

TEST_F(NoiseManagerTest, ReleasedEffectsFinishBeforeTheyGo) {
    Manager::Creator manager;
    {
        auto effect = Manager::create_immortal_static_channel(names().type_2d, "data/sounds/blip");
        effect->set_property(names().loop, 1.0);
        effect->play();
        // 1000 of blip's 2205 frames play before the handle dies.
        play(1000);
    } // the handle dies while the sound loops
    EXPECT_EQ(Manager::released_count(), 1u);
    // The released channel is still playing, so this update keeps it.
    Manager::update();
    EXPECT_EQ(Manager::released_count(), 1u);
    // 2205 frames cover the remaining 1205 frames of the pass. With no loop after release, the
    // channel ends and the next update drops it.
    play(2205); // the rest of the current pass, no further loop
    Manager::update();
    EXPECT_EQ(Manager::released_count(), 0u);
    {
        // This channel was never played, so it is already finished and dropping its handle adds
        // nothing to the released list.
        auto finished =
            Manager::create_immortal_static_channel(names().type_2d, "data/sounds/blip");
    }
    EXPECT_EQ(Manager::released_count(), 0u) << "a channel that has finished goes at once";
}

// The resource is the sound name as given, without .wav, while the parser's message names the file
// with its extension.
TEST_F(NoiseManagerTest, MissingAndDamagedEffectsNameTheSound) {
    try {
        hardware.create_static_channel(names().type_2d, "data/sounds/none");
        FAIL();
    } catch (const GluckBadResource& e) {
        EXPECT_EQ(e.description(), "Could not create DataSource for static channel");
        EXPECT_EQ(e.resource(), "data/sounds/none");
    }
    try {
        hardware.create_static_channel(names().type_2d, "data/sounds/broken");
        FAIL();
    } catch (const GluckBadResource& e) {
        EXPECT_NE(e.description().find("data/sounds/broken.wav: no \"fmt \" chunk at byte 12"),
                  std::string::npos)
            << e.description();
    }
}

TEST_F(NoiseManagerTest, MusicFadesBetweenTracks) {
    // Fade length 2 s. During a fade the volume is the set volume times the fraction of the fade
    // still left.
    MusicPlayer music(2.0f);
    EXPECT_EQ(music.channel().get_property(names().loop), 1.0);
    music.set_volume(0.5f);
    music.set_track("data/music/first");
    music.update(0.1f); // nothing plays yet: the new track starts at once
    EXPECT_EQ(music.current_track(), "data/music/first");
    EXPECT_FALSE(music.channel().is_finished());
    EXPECT_DOUBLE_EQ(volume(music), 0.5);
    music.update(0.1f);
    EXPECT_DOUBLE_EQ(volume(music), 0.5);

    music.set_track("data/music/first"); // the same track: nothing happens
    music.update(0.1f);
    EXPECT_DOUBLE_EQ(volume(music), 0.5);

    music.set_track("data/music/second");
    // 0.5 s of the 2 s fade gone leaves 0.75, times 0.5.
    music.update(0.5f);
    EXPECT_EQ(music.current_track(), "data/music/first");
    EXPECT_NEAR(volume(music), 0.75 * 0.5, 1e-6);
    music.set_track(""); // a newer request while fading: the fade goes on
    music.set_track("data/music/second");
    // 1.5 s gone leaves 0.25. The later request for second replaced the empty one.
    music.update(1.0f);
    EXPECT_NEAR(volume(music), 0.25 * 0.5, 1e-6);
    // 2.1 s passes the fade's end, so the pending track starts at the full set volume.
    music.update(0.6f); // below zero: switch, full volume
    EXPECT_EQ(music.current_track(), "data/music/second");
    EXPECT_DOUBLE_EQ(volume(music), 0.5);
    EXPECT_FALSE(music.channel().is_finished());

    // An empty track fades the music out. 25 updates of 0.1 s pass the 2 s fade, and the mixed
    // frames let the channel reach finished.
    music.set_track("");
    for (int i = 0; i < 25; ++i) {
        music.update(0.1f);
        play(2205);
    }
    EXPECT_EQ(music.current_track(), "");
    EXPECT_TRUE(music.channel().is_finished());
}

// A track that cannot be opened still becomes current, and its channel stays finished instead of
// throwing.
TEST_F(NoiseManagerTest, MissingTrackLeavesTheMusicSilent) {
    MusicPlayer music(2.0f);
    music.set_track("data/music/none");
    music.update(0.1f);
    EXPECT_EQ(music.current_track(), "data/music/none");
    EXPECT_TRUE(music.channel().is_finished());
}

} // namespace
} // namespace kesto::noise
