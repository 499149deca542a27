// Saves survive the program being killed at any moment: a helper churns
// through saves, creations and deletions and is killed with SIGKILL at
// random times; after each kill every profile file must be whole.

#include "profile_fixture.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tarbell::test {
namespace {

pid_t Spawn(const std::string& folder, int count, int seed) {
    const std::string count_text = std::to_string(count), seed_text = std::to_string(seed);
    char* argv[] = {const_cast<char*>(PROFILE_CHURN), const_cast<char*>(folder.c_str()),
                    const_cast<char*>(count_text.c_str()), const_cast<char*>(seed_text.c_str()),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, PROFILE_CHURN, nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

// Every profile file reads to its end and writes back to the same bytes;
// no slot is missing below the highest one.
void ExpectWhole(const ProfileFolder& folder) {
    int profiles = 0;
    for (const std::string& name : folder.Files()) {
        if (name == "settings.dat") {
            EXPECT_EQ(read_file(folder.Settings()).size(), 4u);
            continue;
        }
        if (name.find(".tmp-") != std::string::npos)
            continue; // an unfinished save, cleared at the next load
        const int slot = std::stoi(name.substr(7));
        SCOPED_TRACE(name);
        bool whole = false;
        auto profile = folder.ReadSlot(slot, &whole);
        EXPECT_TRUE(whole);
        const auto bytes = profile->Bytes();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), read_file(folder.Slot(slot)));
        ++profiles;
    }
    EXPECT_GE(profiles, 1);
    for (int slot = 0; slot < profiles; ++slot)
        EXPECT_TRUE(std::filesystem::exists(folder.Slot(slot))) << "slot " << slot;
}

TEST(ProfileCrash, KillingTheProgramMidSaveLeavesEveryProfileWhole) {
    ProfileFolder folder;
    std::mt19937 random(20261213);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = Spawn(folder.dir.str(), 1000, round);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 400));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ExpectWhole(folder);
    }
    // And once more to the end, on what the killed runs left.
    const pid_t pid = Spawn(folder.dir.str(), 1000, 99);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectWhole(folder);
    for (const std::string& name : folder.Files())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

} // namespace
} // namespace tarbell::test
