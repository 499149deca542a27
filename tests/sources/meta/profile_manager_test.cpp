// Player profiles: the file format byte for byte, damaged files, the list of
// profiles on disk (create, delete, select, the current-profile file), the
// name rules and the sound options.

#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "meta/profile_manager.h"
#include "meta/profile_stream.h"
#include "profile_fixture.h"
#include "sound/sound_cues.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace tarbell::test {
namespace {

// Turns written bytes into a string so a mismatch prints as text next to the hand-built
// expectation.
std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Little-endian pieces for hand-built files.
std::string I32(std::int32_t v) {
    // Lowest byte first: 1234 is 0x04D2 and becomes D2 04 00 00; -9 goes through its unsigned form
    // FFFFFFF7 and becomes F7 FF FF FF.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
    return s;
}
// Stores the float's own bit pattern, so the file compares bit for bit with what the profile
// writes.
std::string F32(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    return I32(v);
}
// Length first, then the bytes: "v3" takes six bytes, 02 00 00 00 and the two letters, which is
// why the version check below reads six bytes.
std::string Str(std::string_view s) {
    return I32(static_cast<std::int32_t>(s.size())) + std::string(s);
}
std::string B(bool b) {
    return std::string(1, b ? '\1' : '\0');
}

// Fields 1 to 19 of a profile file, as written for these values.
std::string Head(std::string_view version, std::string_view name, int manaPoints = 7) {
    // Order: version, name, gameCompleteShown, sound and music volume, cursorOption, soundOn,
    // musicOn, the two best totals, manaPoints, manaDangerHintCount, reserved1, bombHintCount,
    // zenUnlocked, reserved2 to reserved4 as one byte each (5, 6, 7), reserved5. After it come the
    // level count, a locked flag and best score per level, fullscreen, the achievement count, and
    // name, flag and tag per achievement.
    return Str(version) + Str(name) + B(true) + F32(0.25f) + F32(0.75f) + B(true) + B(false) +
           B(true) + I32(1234) + I32(567) + I32(manaPoints) + I32(2) + I32(-9) + I32(1) + B(true) +
           "\x05\x06\x07" + I32(99);
}

class Profiles : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the service shuts down while the silent
    // back end still exists.
    ~Profiles() override { SoundCueService::Shutdown(); }
    ProfileFolder folder;
    LogCapture log;
    // The sound service needs a back end; the silent one will do.
    kesto::noise::hard::null::Creator silence;
    kesto::noise::Manager::Creator sounds;
};

TEST_F(Profiles, WritesTheFileFieldByFieldInItsFixedOrder) {
    PlayerProfile profile("unused", TestContent().catalogue(), nullptr);
    profile.SetSaveOnDestroy(false);
    profile.name = "Ann";
    profile.gameCompleteShown = true;
    profile.soundVolume = 0.25f;
    profile.musicVolume = 0.75f;
    profile.cursorOption = true;
    profile.soundOn = false;
    profile.musicOn = true;
    profile.standardBestTotal = 1234;
    profile.zenBestTotal = 567;
    profile.manaPoints = 7;
    profile.manaDangerHintCount = 2;
    profile.reserved1 = -9;
    profile.bombHintCount = 1;
    profile.zenUnlocked = true;
    profile.reserved2 = 5;
    profile.reserved3 = 6;
    profile.reserved4 = 7;
    profile.reserved5 = 99;
    profile.fullscreen = false;
    profile.Levels().Levels()[0].bestScore = 4000;
    profile.Levels().Levels()[3].locked = false;
    profile.Achievements().At(1).unlocked = true;

    // Seven levels, the catalogue's count, all written.
    std::string expected = Head("v3", "Ann") + I32(7);
    // Only index 4 stays locked here; index 3 was opened above.
    const bool locked[] = {false, false, false, false, true, false, false};
    for (int i = 0; i < 7; ++i)
        expected += B(locked[i]) + I32(i == 0 ? 4000 : 0);
    expected += B(false) + I32(32);
    for (int i = 0; i < 32; ++i) {
        const AchievementBase& rule = profile.Achievements().At(i);
        // Names and tags come from the rules themselves, so the expectation follows the
        // collection; only index 1 is unlocked.
        expected += Str(rule.name) + B(i == 1) + I32(rule.StateTag());
    }
    EXPECT_EQ(Bytes(profile.Bytes()), expected);
    // Two rules carry a tag of their own.
    EXPECT_EQ(profile.Achievements().Find("GlobalWarming")->StateTag(), 100);
    EXPECT_EQ(profile.Achievements().Find("LetemFly")->StateTag(), 200);
}

TEST_F(Profiles, ReadsBackWhatItWroteAndAnyVersionTag) {
    // A v2 file with only two stored levels, fullscreen true and a single achievement entry.
    const std::string file = Head("v2", "Bo") + I32(2) + B(false) + I32(10) + B(false) + I32(20) +
                             B(true) + I32(1) + Str("MonsterFinger") + B(true) + I32(0);
    PlayerProfile profile("unused", TestContent().catalogue(), nullptr);
    profile.SetSaveOnDestroy(false);
    EXPECT_TRUE(
        profile.Read(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size())));
    EXPECT_EQ(profile.name, "Bo");
    EXPECT_TRUE(profile.gameCompleteShown);
    EXPECT_FLOAT_EQ(profile.soundVolume, 0.25f);
    EXPECT_FLOAT_EQ(profile.musicVolume, 0.75f);
    EXPECT_TRUE(profile.cursorOption);
    EXPECT_FALSE(profile.soundOn);
    EXPECT_TRUE(profile.musicOn);
    EXPECT_EQ(profile.standardBestTotal, 1234);
    EXPECT_EQ(profile.zenBestTotal, 567);
    EXPECT_EQ(profile.manaDangerHintCount, 2);
    EXPECT_EQ(profile.reserved1, -9);
    EXPECT_EQ(profile.bombHintCount, 1);
    EXPECT_TRUE(profile.zenUnlocked);
    EXPECT_EQ(profile.reserved4, 7);
    EXPECT_EQ(profile.reserved5, 99);
    // Two stored levels apply to the first two; the rest keep fresh progress.
    const auto levels = profile.Levels().Levels();
    EXPECT_EQ(levels[0].bestScore, 10);
    EXPECT_EQ(levels[1].bestScore, 20);
    EXPECT_FALSE(levels[2].locked);
    EXPECT_TRUE(levels[3].locked);
    EXPECT_TRUE(profile.fullscreen);
    EXPECT_TRUE(profile.Achievements().At(0).unlocked);
    // Only the one stored entry is unlocked; every other rule stays locked.
    EXPECT_EQ(profile.Achievements().UnlockedCount(), 1);
    // Written back, the file says "v3" and carries every level.
    EXPECT_EQ(Bytes(profile.Bytes()).substr(0, 6), Str("v3"));
}

TEST_F(Profiles, SurplusStoredLevelsAreReadAndDroppedSoLaterFieldsStayInStep) {
    // Nine stored levels against a catalogue of seven.
    std::string file = Head("v3", "Cy") + I32(9);
    for (int i = 0; i < 9; ++i)
        file += B(false) + I32(100 + i);
    file += B(false) + I32(1) + Str("MonsterFinger") + B(true) + I32(0);
    PlayerProfile profile("unused", TestContent().catalogue(), nullptr);
    profile.SetSaveOnDestroy(false);
    EXPECT_TRUE(
        profile.Read(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size())));
    // Index 6 takes the seventh stored score, 100 + 6; stored entries 7 and 8 are read and
    // dropped, so fullscreen false and the achievement entry are still read at their right
    // offsets.
    EXPECT_EQ(profile.Levels().Levels()[6].bestScore, 106);
    EXPECT_FALSE(profile.fullscreen);
    EXPECT_TRUE(profile.Achievements().At(0).unlocked);
}

// Reading stops at the first entry it cannot match: Rainbow stays locked though it follows the
// unknown name; a tag of 50 where GlobalWarming's own is 100 keeps that entry's flag but ends the
// block; a count of 1000 with one entry reads Zebra and then runs out.
TEST_F(Profiles, AchievementBlockStopsAtAnUnknownNameOrAChangedTag) {
    struct Case {
        const char* what;
        std::string block;
        std::vector<std::string> unlocked;
    } cases[] = {
        {"unknown name",
         I32(3) + Str("MonsterFinger") + B(true) + I32(0) + Str("Retired") + B(true) + I32(0) +
             Str("Rainbow") + B(true) + I32(0),
         {"MonsterFinger"}},
        {"changed tag (the flag before it is kept)",
         I32(3) + Str("Moneybags") + B(true) + I32(0) + Str("GlobalWarming") + B(true) + I32(50) +
             Str("Rainbow") + B(true) + I32(0),
         {"GlobalWarming", "Moneybags"}},
        {"count larger than the entries", I32(1000) + Str("Zebra") + B(true) + I32(0), {"Zebra"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zero levels and fullscreen true put the achievement block right after the head.
        const std::string file = Head("v3", "Di") + I32(0) + B(true) + c.block;
        PlayerProfile profile("unused", TestContent().catalogue(), nullptr);
        profile.SetSaveOnDestroy(false);
        profile.Read(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        std::vector<std::string> unlocked;
        for (int i = 0; i < profile.Achievements().Count(); ++i)
            if (profile.Achievements().At(i).unlocked)
                unlocked.push_back(profile.Achievements().At(i).name);
        // Sorted, because the collection's order need not match the order of names in each case.
        std::sort(unlocked.begin(), unlocked.end());
        EXPECT_EQ(unlocked, c.unlocked);
    }
}

// Damaged files load with the new-profile defaults for what they lack, and
// never cost the profiles after them.
TEST_F(Profiles, DamagedFilesLoadWithDefaultsAndSpareTheOtherProfiles) {
    // A complete file: zero levels, fullscreen false, zero achievements; the cut case is taken
    // from it.
    const std::string whole = Head("v3", "Eve") + I32(0) + B(false) + I32(0);
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        int manaPoints;
        float soundVolume;
    } cases[] = {
        {"empty", "", "Player", 0, 1.0f},
        {"version only", Str("v3"), "Player", 0, 1.0f},
        {"cut inside the name", Str("v3") + I32(3) + "Ev", "Player", 0, 1.0f},
        {"cut inside the fields", whole.substr(0, 30), "Eve", 0, 0.25f},
        {"name longer than the file", Str("v3") + I32(0x7fffffff) + "abc", "Player", 0, 1.0f},
        {"negative name length", Str("v3") + I32(-5) + "abcdefgh", "Player", 0, 1.0f},
        {"garbage", std::string(300, '\xff'), "Player", 0, 1.0f},
        {"name that is not text", Str("v3") + Str("\xff\xfe"), "Player", 0, 1.0f},
        {"volume not a number",
         Str("v3") + Str("Nan") + B(false) + F32(std::numeric_limits<float>::quiet_NaN()), "Nan", 0,
         1.0f},
        {"volume out of range", Str("v3") + Str("Loud") + B(false) + F32(40.0f), "Loud", 0, 1.0f},
        {"endless level count", Head("v3", "Far", 3) + I32(0x7fffffff) + B(false), "Far", 3, 0.25f},
        {"negative level count", Head("v3", "Neg", 4) + I32(-3) + B(true) + I32(0), "Neg", 4,
         0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileFolder scratch;
        scratch.dir.write("profile0.dat", c.bytes);
        scratch.dir.write("profile1.dat", Head("v3", "Next") + I32(0) + B(true) + I32(0));
        auto manager = scratch.Open();
        ASSERT_EQ(manager->Count(), 2);
        // In the cut case the first 30 bytes hold version (6), name (7), a flag and two volumes
        // (9), three more flags (3) and standardBestTotal (4), plus one byte of zenBestTotal: name
        // and sound volume survive, while manaPoints, never reached, keeps its default 0.
        const PlayerProfile& damaged = manager->At(0);
        EXPECT_EQ(damaged.name, c.name);
        EXPECT_EQ(damaged.manaPoints, c.manaPoints);
        EXPECT_FLOAT_EQ(damaged.soundVolume, c.soundVolume);
        EXPECT_TRUE(damaged.musicOn);
        EXPECT_TRUE(damaged.fullscreen);
        // Every profile carries the whole catalogue, whatever the file held.
        EXPECT_EQ(damaged.Levels().Count(), 7u);
        EXPECT_EQ(manager->At(1).name, "Next");
        // 7 is Head's default manaPoints, so slot 1 was read in full.
        EXPECT_EQ(manager->At(1).manaPoints, 7);
        // The damaged file was rewritten whole.
        bool whole_now = false;
        scratch.ReadSlot(0, &whole_now);
        EXPECT_TRUE(whole_now);
    }
}

TEST_F(Profiles, AFreshInstallHasOnePlayerAndRecordsItAtTheFirstSave) {
    auto manager = folder.Open();
    ASSERT_EQ(manager->Count(), 1);
    EXPECT_EQ(manager->Current().name, "Player");
    EXPECT_EQ(manager->CurrentIndex(), 0);
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"profile0.dat"}));
    SoundCueService& cues = SoundCueService::Instance();
    manager->SaveCurrent(cues);
    // settings.dat holds just the current index as four little-endian bytes, here 0.
    EXPECT_EQ(read_file(folder.Settings()), I32(0));
    SoundCueService::Shutdown();
}

TEST_F(Profiles, FiveProfilesAtMostAndEachInItsOwnFile) {
    auto manager = folder.Open();
    for (const char* name : {"Ann", "Bo", "Cy", "Di"})
        EXPECT_EQ(manager->Create(name), manager->Count() - 1);
    EXPECT_EQ(manager->Count(), 5);
    EXPECT_EQ(manager->Current().name, "Di");
    // A sixth profile is refused with -1 and leaves no trace, not even its name.
    EXPECT_EQ(manager->Create("Eve"), -1);
    EXPECT_EQ(manager->Count(), 5);
    EXPECT_FALSE(manager->NameExists("Eve"));
    EXPECT_TRUE(manager->NameExists("Bo"));
    // Name matching is case-sensitive.
    EXPECT_FALSE(manager->NameExists("bo"));
    EXPECT_EQ(folder.Files(),
              (std::vector<std::string>{"profile0.dat", "profile1.dat", "profile2.dat",
                                        "profile3.dat", "profile4.dat"}));
    manager->Select(2);
    manager->SaveCurrent(SoundCueService::Instance());
    SoundCueService::Shutdown();
    manager.reset();

    auto again = folder.Open();
    ASSERT_EQ(again->Count(), 5);
    // The selection survives reopening through settings.dat: index 2 is Bo, after Player and Ann.
    EXPECT_EQ(again->CurrentIndex(), 2);
    EXPECT_EQ(again->Current().name, "Bo");
    EXPECT_EQ(again->At(4).name, "Di");
}

TEST_F(Profiles, DeletingRenumbersTheFilesOnDisk) {
    auto manager = folder.Open();
    manager->Create("Ann");
    manager->Create("Bo");
    manager->Select(1);
    // The list is Player, Ann, Bo with Ann current; after removing Ann, Bo sits in profile1.dat
    // and profile2.dat is gone.
    manager->Delete(1);
    ASSERT_EQ(manager->Count(), 2);
    EXPECT_EQ(manager->CurrentIndex(), 0); // the deleted one was current
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"profile0.dat", "profile1.dat"}));
    EXPECT_EQ(folder.ReadSlot(0)->name, "Player");
    EXPECT_EQ(folder.ReadSlot(1)->name, "Bo");

    manager->Select(1);
    manager->Delete(0); // not the current one: it stays current
    EXPECT_EQ(manager->Current().name, "Bo");
    EXPECT_EQ(manager->CurrentIndex(), 0);
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"profile0.dat"}));
    EXPECT_EQ(folder.ReadSlot(0)->name, "Bo");

    manager->Delete(0); // the last profile stays
    EXPECT_EQ(manager->Count(), 1);
    manager->Create("Cy");
    manager->Delete(7); // outside the list: nothing
    manager->Delete(-2);
    EXPECT_EQ(manager->Count(), 2);
    manager->Delete(-1); // the first
    EXPECT_EQ(manager->Count(), 1);
    // Cy was current since its creation and is the only one left.
    EXPECT_EQ(manager->Current().name, "Cy");
}

// With three profiles, settings.dat must hold four bytes naming an index from 0 to 2; a missing
// file, an index of 5 or -1, or a single byte all fall back to 0.
TEST_F(Profiles, TheCurrentProfileFileIsCheckedAgainstTheList) {
    struct Case {
        const char* what;
        std::string settings; // empty: no file
        int current;
    } cases[] = {
        {"missing", "", 0},   {"second", I32(1), 1}, {"outside", I32(5), 0},
        {"none", I32(-1), 0}, {"short", "\x01", 0},  {"third", I32(2), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileFolder scratch;
        for (int i = 0; i < 3; ++i)
            scratch.dir.write("profile" + std::to_string(i) + ".dat",
                              Str("v3") + Str("P" + std::to_string(i)));
        if (!c.settings.empty())
            scratch.dir.write("settings.dat", c.settings);
        EXPECT_EQ(scratch.Open()->CurrentIndex(), c.current);
    }
}

TEST_F(Profiles, AMissingSlotDoesNotHideTheProfilesAfterIt) {
    folder.dir.write("profile0.dat", Str("v3") + Str("Ann"));
    folder.dir.write("profile2.dat", Str("v3") + Str("Cy"));
    folder.dir.write("profile2.dat.tmp-1-1", "half a save");
    auto manager = folder.Open();
    // Slot 1 is missing, yet Cy in profile2.dat still loads as the second profile.
    ASSERT_EQ(manager->Count(), 2);
    EXPECT_EQ(manager->At(1).name, "Cy");
    // Loading closes the gap on disk and clears the leftover temporary file.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"profile0.dat", "profile1.dat"}));
    EXPECT_EQ(folder.ReadSlot(1)->name, "Cy");
}

TEST_F(Profiles, EndlessManaStartsAtOneHundredThousand) {
    PlayerProfile profile("unused", TestContent().catalogue(), nullptr);
    profile.SetSaveOnDestroy(false);
    profile.manaPoints = 99999;
    EXPECT_FALSE(profile.HasEndlessMana());
    profile.manaPoints = 100000;
    // The threshold is inclusive: 99999 is finite, 100000 endless.
    EXPECT_TRUE(profile.HasEndlessMana());
}

TEST_F(Profiles, ZenOpensWhenBoughtOrWhenTheStandardTotalReachesThePrice) {
    PlayerProfile profile("unused", TestContent().catalogue(), nullptr);
    profile.SetSaveOnDestroy(false);
    profile.standardBestTotal = 499999;
    EXPECT_FALSE(profile.ZenAvailable(500000));
    profile.standardBestTotal = 500000;
    // Zen opens at a standard total equal to the price, or whenever zenUnlocked is set, whatever
    // the total.
    EXPECT_TRUE(profile.ZenAvailable(500000));
    profile.standardBestTotal = 0;
    profile.zenUnlocked = true;
    EXPECT_TRUE(profile.ZenAvailable(500000));

    // Best totals only ever rise to the catalogue's sums.
    profile.Levels().Levels()[0].bestScore = 300;
    profile.Levels().Levels()[1].bestScore = 200;
    // The total becomes the catalogue's sum, 300 + 200 = 500.
    profile.RaiseBestTotal(GameMode::Standard);
    EXPECT_EQ(profile.standardBestTotal, 500);
    profile.Levels().Levels()[1].bestScore = 0;
    // Dropping a score lowers the sum to 300, but the stored total never falls, so 500 remains.
    profile.RaiseBestTotal(GameMode::Standard);
    EXPECT_EQ(profile.standardBestTotal, 500);
}

TEST_F(Profiles, NamesAreTypedFromLettersAndDigitsUpToEight) {
    auto manager = folder.Open(); // holds "Player"
    struct Case {
        const char* typed; // '\b' is BackSpace
        const char* name;
        bool canCreate;
        bool taken;
    } cases[] = {
        {"", "", false, false},
        {"Ann", "Ann", true, false},
        {"Ann 1!", "Ann1", true, false},
        {"abcdefghij", "abcdefgh", true, false},
        {"abcdefgh\bZ", "abcdefgZ", true, false},
        {"Player", "Player", false, true},
        {"player", "player", true, false},
        {"Playerx\b", "Player", false, true},
        {"\b\bA", "A", true, false},
        {"\xe9t\xe9", "t", true, false},
    };
    // Each case replays keystrokes: letters and digits are kept, space and punctuation dropped,
    // anything past eight ignored, BackSpace on an empty name does nothing, and bytes above 127
    // are dropped, so only t of the last case remains. CanCreate needs a name that is neither
    // empty nor taken; Taken compares case-sensitively, so player is free.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string name;
        for (const char* p = c.typed; *p; ++p)
            name = *p == '\b' ? profile_names::Erase(name)
                              : profile_names::Type(name, static_cast<unsigned char>(*p));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(profile_names::CanCreate(name, *manager), c.canCreate);
        EXPECT_EQ(profile_names::Taken(name, *manager), c.taken);
    }
}

TEST_F(Profiles, OptionsGoToTheSoundServiceAndSwitchesComeBackOnSave) {
    auto manager = folder.Open();
    PlayerProfile& profile = manager->Current();
    profile.musicVolume = 0.5f;
    profile.soundVolume = 0.25f;
    profile.soundOn = false;
    profile.musicOn = true;
    SoundCueService& cues = SoundCueService::Instance();
    // ApplyOptions pushes the current profile's two volumes and two switches into the service.
    manager->ApplyOptions(cues);
    EXPECT_FLOAT_EQ(cues.MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(cues.SoundVolume(), 0.25f);
    EXPECT_FALSE(cues.SoundOn());
    EXPECT_TRUE(cues.MusicOn());

    cues.SetSoundOn(true);
    cues.SetMusicOn(false);
    // SaveCurrent takes the service's switches back into the saved profile, so the file holds
    // sound on and music off, not the values set above.
    manager->SaveCurrent(cues);
    SoundCueService::Shutdown();
    // Read from disk through a fresh profile, so this checks the file and not the manager's copy.
    EXPECT_TRUE(folder.ReadSlot(0)->soundOn);
    EXPECT_FALSE(folder.ReadSlot(0)->musicOn);
}

} // namespace
} // namespace tarbell::test
