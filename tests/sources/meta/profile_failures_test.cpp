// A folder that cannot be written (read-only, or a disk that is full) leaves
// the old files whole and the game running.

#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "profile_fixture.h"
#include "sound/sound_cues.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarbell::test {
namespace {

// Runs the body in a child process (so limits and identities stay there);
// returns its exit status, or -1 when it did not exit normally.
int InChild(const std::function<void()>& prepare, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        prepare();
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a player does in a session: create, save, delete, quit.
int Session(const std::string& folder) {
    kesto::noise::hard::null::Creator silence;
    kesto::noise::Manager::Creator sounds;
    {
        ProfileManager manager(folder, TestContent());
        if (manager.Count() != 2 || manager.Current().name != "Bo")
            return 3;
        manager.Current().manaPoints = 5;
        manager.SaveCurrent(SoundCueService::Instance());
        // Bo moves to slot 0, which cannot be written: Bo's old file is
        // then its only copy on disk and must stay.
        manager.Delete(0);
        if (manager.Create("Cy") != 1)
            return 4;
        manager.Select(0);
        manager.SaveCurrent(SoundCueService::Instance());
        if (manager.Count() != 2 || manager.Current().name != "Bo")
            return 5;
    }
    SoundCueService::Shutdown();
    return 0;
}

class UnwritableFolder : public ::testing::Test {
protected:
    UnwritableFolder() {
        auto manager = folder.Open();
        manager->At(0).name = "Ann";
        manager->Create("Bo");
        kesto::noise::hard::null::Creator silence;
        kesto::noise::Manager::Creator sounds;
        manager->SaveCurrent(SoundCueService::Instance());
        SoundCueService::Shutdown();
        manager.reset();
        for (const std::string& name : folder.Files())
            before.emplace_back(name, read_file(folder.dir.path() / name));
    }
    void ExpectUnchanged() {
        std::vector<std::pair<std::string, std::string>> after;
        for (const std::string& name : folder.Files())
            after.emplace_back(name, read_file(folder.dir.path() / name));
        EXPECT_EQ(after, before);
    }

    ProfileFolder folder;
    std::vector<std::pair<std::string, std::string>> before;
};

TEST_F(UnwritableFolder, AFullDiskLeavesTheOldFilesWhole) {
    const int status = InChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &none);
        },
        [&] { return Session(folder.dir.str()); });
    EXPECT_EQ(status, 0);
    ExpectUnchanged();
}

TEST_F(UnwritableFolder, AReadOnlyFolderLeavesTheOldFilesWhole) {
    ::chmod(folder.dir.str().c_str(), 0555);
    const int status = InChild(
        [] {
            // The superuser writes anywhere; play as nobody.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(9);
        },
        [&] { return Session(folder.dir.str()); });
    ::chmod(folder.dir.str().c_str(), 0755);
    EXPECT_EQ(status, 0);
    ExpectUnchanged();
}

TEST(UnreadableProfile, IsKeptAsideAndTheNextProfileMovesUp) {
    ProfileFolder folder;
    static constexpr char kAnn[] = "\x02\0\0\0v3\x03\0\0\0Ann";
    static constexpr char kBo[] = "\x02\0\0\0v3\x02\0\0\0Bo";
    const std::string secret(kAnn, sizeof kAnn - 1);
    folder.dir.write("profile0.dat", secret);
    folder.dir.write("profile1.dat", std::string_view(kBo, sizeof kBo - 1));
    ::chmod(folder.Slot(0).c_str(), 0);
    ::chmod(folder.dir.str().c_str(), 0777);
    const int status = InChild(
        [] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(9);
        },
        [&] {
            ProfileManager manager(folder.dir.str(), TestContent());
            return manager.Count() == 1 && manager.At(0).name == "Bo" ? 0 : 3;
        });
    ::chmod(folder.dir.str().c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder.Files(),
              (std::vector<std::string>{"profile0.dat", "profile0.dat.unreadable"}));
    EXPECT_EQ(read_file(folder.dir.path() / "profile0.dat.unreadable"), secret);
    EXPECT_EQ(folder.ReadSlot(0)->name, "Bo");
}

} // namespace
} // namespace tarbell::test
