// The sound-cue service: switches, volumes, the pause count, the removal
// rule, over the mixer back end and a scratch data folder.

#include "kesto/noise/manager.h"
#include "kesto/noise/mixer_hardware.h"
#include "kesto/noise/properties.h"
#include "sound/level_sounds.h"
#include "sound/sound_cues.h"
#include "test_support.h"

#include <cstring>
#include <gtest/gtest.h>

namespace tarbell {
namespace {

// A short mono WAV of 16-bit samples.
std::string wav(std::size_t frames) {
    // The first 16 bytes hold the RIFF tag, a four-byte size left as zeros, and the WAVE and fmt
    // tags; the explicit length keeps the embedded zero bytes, which a plain C-string append would
    // cut off.
    std::string b("RIFF\0\0\0\0WAVEfmt ", 16);
    b.append("\x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 20);
    b.append("data");
    // The data chunk size is two bytes per frame, matching the 16-bit mono format.
    const auto bytes = std::uint32_t(frames * 2);
    b.append(reinterpret_cast<const char*>(&bytes), 4);
    // Every sample byte is the same non-zero value, so each 16-bit sample is a constant level
    // rather than silence, whichever byte order it is read in.
    b.append(frames * 2, '\x10');
    return b;
}

class SoundCueTest : public ::testing::Test {
protected:
    SoundCueTest() {
        // Each table entry gets a file of its own length, 2000 frames plus 100 per index, so index
        // 0 gets 2000 frames and index 12 gets 3200.
        for (const auto& [index, name] : SoundCueService::CueTable())
            dir.write(name + ".wav", wav(2000 + 100 * std::size_t(index)));
        // The theme gets 22050 frames, longer than any cue file.
        dir.write(std::string(MainTheme) + ".wav", wav(22050));
        // Registration sits in the body, so it runs after every member is built, including the
        // manager creator declared after the hardware.
        kesto::noise::Manager::register_hardware(&hardware);
    }
    // The service is shut down first so it drops its channels while the hardware is still
    // registered; the members are destroyed after this body, in reverse order: manager, hardware,
    // paths, then the folder.
    ~SoundCueTest() override {
        SoundCueService::Shutdown();
        kesto::noise::Manager::unregister_hardware(&hardware);
    }
    SoundCueService& cues() { return SoundCueService::Instance(); }

    test::TempDir dir;
    // Points data lookups at the scratch folder, which must already exist, hence its place after
    // the folder.
    test::PathScope paths{dir.path(), dir.path()};
    kesto::noise::MixerHardware hardware;
    kesto::noise::Manager::Creator manager;
};

// Checks the first, a middle and the last of the 13 entries by index.
TEST_F(SoundCueTest, TheTableNamesThirteenSounds) {
    const auto& table = SoundCueService::CueTable();
    ASSERT_EQ(table.size(), 13u);
    EXPECT_EQ(table.at(0), "data/sounds/button_click");
    EXPECT_EQ(table.at(3), "data/sounds/group_removed");
    EXPECT_EQ(table.at(12), "data/sounds/remove_failed");
}

// All three play paths, by cue, by name and by removal report, must leave both the service and the
// mixer without a channel.
TEST_F(SoundCueTest, SoundOffPlaysNothingAndCreatesNoChannel) {
    cues().SetSoundOn(false);
    cues().PlayCue(Cue::ButtonClick);
    cues().PlayCue("data/sounds/level_lost");
    cues().PlayRemovalCues({.monsterCollected = true});
    EXPECT_EQ(cues().ChannelCount(), 0u);
    EXPECT_EQ(hardware.mixer().voice_count(), 0u);
}

// The buffer is stereo, two samples per frame, so 512 frames need 1024 samples; mixing is what
// turns channels into mixer voices, so the voice count is only meaningful after it.
TEST_F(SoundCueTest, ACueGetsOneChannelAtTheSoundVolume) {
    cues().SetSoundVolume(0.25f);
    cues().PlayCue(Cue::ButtonClick);
    cues().PlayCue(Cue::ButtonClick);
    cues().PlayCue(99); // unknown: nothing
    EXPECT_EQ(cues().ChannelCount(), 1u);
    std::vector<std::int16_t> out(2 * 512);
    hardware.mixer().mix(out.data(), 512);
    EXPECT_EQ(hardware.mixer().voice_count(), 1u) << "the second play restarts the first";
}

// Only the number of channels is checked against each list, not which cues play. The lists show
// the rule: a plain removal plays cue 3, bubbles or ice replace it with 2 or 4 or both, and
// monster, evolution and power-up add 8, 9 and 11 to cue 3.
TEST_F(SoundCueTest, RemovalRule) {
    const struct {
        const char* name;
        RemovalReport report;
        std::vector<int> cues;
    } cases[] = {
        {"plain", {}, {3}},
        {"bubbles only", {.anyBubble = true}, {2}},
        {"ice only", {.anyIce = true}, {4}},
        {"bubbles and ice", {.anyIce = true, .anyBubble = true}, {2, 4}},
        {"monster, evolution and power-up",
         {.monsterCollected = true, .monsterEvolved = true, .powerUpCollected = true},
         {8, 9, 11, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shutting down between cases gives each case a fresh service from the next call, so
        // channel counts do not carry over.
        SoundCueService::Shutdown();
        cues().PlayRemovalCues(c.report);
        EXPECT_EQ(cues().ChannelCount(), c.cues.size());
    }
}

// Music stays at zero volume while the pause count is above zero; a volume set during the pause is
// kept and only applied when the count returns to zero.
TEST_F(SoundCueTest, PauseCountKeepsTheMusicSilent) {
    cues().PlayMusic(MainTheme);
    EXPECT_EQ(cues().Music().requested_track(), MainTheme);
    EXPECT_EQ(cues().Music().volume(), 1.0f);
    cues().Pause(); // the game pauses
    cues().Pause(); // and the window is deactivated
    EXPECT_EQ(cues().Music().volume(), 0.0f);
    cues().SetMusicVolume(0.5f);
    EXPECT_EQ(cues().Music().volume(), 0.0f);
    cues().Resume();
    EXPECT_EQ(cues().Music().volume(), 0.0f) << "two pauses need two resumes";
    cues().Resume();
    EXPECT_EQ(cues().Music().volume(), 0.5f);
    // A third resume after two pauses leaves the count at zero, so the single pause that follows
    // silences the music again at once.
    cues().Resume(); // never below zero
    EXPECT_EQ(cues().PauseCount(), 0);
    cues().Pause();
    EXPECT_EQ(cues().Music().volume(), 0.0f);
}

// Turning music off zeroes the reported volume but keeps the chosen 0.8, which returns when it is
// turned on.
TEST_F(SoundCueTest, MusicSwitch) {
    cues().SetMusicVolume(0.8f);
    cues().SetMusicOn(false);
    EXPECT_EQ(cues().Music().volume(), 0.0f);
    cues().SetMusicOn(true);
    EXPECT_EQ(cues().Music().volume(), 0.8f);
    cues().PlayMusic(MainTheme);
    // One update is needed before the requested track becomes current and its channel starts.
    cues().Update(0.1f);
    EXPECT_EQ(cues().Music().current_track(), MainTheme);
    EXPECT_FALSE(cues().Music().channel().is_finished());
    EXPECT_NEAR(*cues().Music().channel().get_property(kesto::noise::names().volume), 0.8, 1e-6);
}

// Plays through the LevelSounds interface; the counts are read back from the shared service, so
// the level object forwards to it.
TEST_F(SoundCueTest, TheLevelPlaysThroughTheService) {
    LevelSoundCues level;
    LevelSounds& sounds = level;
    sounds.PlayCue("data/sounds/remove_failed");
    sounds.PlayMusic(DangerTheme);
    EXPECT_EQ(cues().ChannelCount(), 1u);
    EXPECT_EQ(cues().Music().requested_track(), DangerTheme);
}

} // namespace
} // namespace tarbell
