// Runs the program binary as a player's shell would and checks what it
// leaves behind: its output, its exit status and its crash dumps.

#include "dump_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/procfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The test's own environment, which run() copies into each child after taking out the variables in
// kScrubbed.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What a child run leaves: status is the raw waitpid status, decoded by the tests with WIFEXITED
// and WEXITSTATUS, and stays -1 when the spawn fails; out and err are the contents of the files
// the child wrote.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Variables that change what the program does; a run starts without them and
// gets only those the test names.
const char* const kScrubbed[] = {"KESTO_NO_CRASH_HANDLER", "KESTO_CRASH_ANSWER", "XDG_DATA_HOME",
                                 "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

// Starts the program with args after argv[0], sends its stdout and stderr to two files in scratch,
// waits for it to end and reads both files back; if the spawn fails, the error text goes in err
// and the status stays -1.
Outcome run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const fs::path& scratch) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const char* name : kScrubbed)
            drop = drop || entry.rfind(std::string(name) + "=", 0) == 0;
        if (!drop)
            env_text.push_back(entry);
    }
    // The test's own values are appended after the scrubbing, so a scrubbed name reaches the child
    // only with the value the test gives it.
    for (const auto& [name, value] : env)
        env_text.push_back(name + "=" + value);
    // envp points into the strings of env_text, so env_text must not grow or die before
    // posix_spawn has used these pointers.
    std::vector<char*> envp;
    for (auto& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // argv[0] is the program path itself, which posix_spawn also takes as the file to run.
    std::vector<std::string> arg_text = {TARBELL_PROGRAM};
    arg_text.insert(arg_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : arg_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const fs::path out = scratch / "stdout.txt";
    const fs::path err = scratch / "stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // O_TRUNC empties the files on each run, so one test's output never reaches the next one's
    // reads.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome outcome;
    // posix_spawn returns an error number instead of setting errno, which is why that number goes
    // to strerror below.
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        outcome.err = std::string("cannot start the program: ") + std::strerror(failed);
        return outcome;
    }
    // Blocks until the child has ended, so both files are complete when they are read.
    waitpid(pid, &outcome.status, 0);
    outcome.out = tarbell::test::read_file(out);
    outcome.err = tarbell::test::read_file(err);
    return outcome;
}

// Text attached to failed expectations, with the status and both streams in full.
std::string describe(const Outcome& o) {
    return "status " + std::to_string(o.status) + "\n--- stdout\n" + o.out + "--- stderr\n" + o.err;
}

std::vector<fs::path> dumps(const fs::path& folder, const std::string& kind) {
    return tarbell::test::list_dumps(folder, kind);
}

class Program : public ::testing::Test {
protected:
    // Passed to the child as XDG_DATA_HOME; the dumps are looked for in its "tarbell" folder.
    fs::path data_home() const { return dir_.path() / "Data"; }
    fs::path dump_folder() const { return data_home() / "tarbell"; }

    tarbell::test::TempDir dir_;
};

TEST_F(Program, WithoutADisplayItEndsWithTheErrorText) {
    // No display: the window system cannot start, which is an engine error
    // (2000000002, status 2); with no message box possible the text goes to
    // stderr and the log.
    const Outcome o = run({}, {{"XDG_DATA_HOME", data_home().string()}, {"SDL_VIDEODRIVER", "x11"}},
                          dir_.path());
    ASSERT_TRUE(WIFEXITED(o.status)) << describe(o);
    EXPECT_EQ(WEXITSTATUS(o.status), 2) << describe(o);
    EXPECT_NE(o.err.find("In: kesto::platform::sdl::SdlPlatform::SdlPlatform\n"), std::string::npos) << describe(o);
    EXPECT_NE(o.out.find("Description: "), std::string::npos) << describe(o);
    const std::string last = "exit code 2000000002\n";
    // Guards the substr below, which would throw if stdout were shorter than the expected last
    // line.
    ASSERT_GE(o.out.size(), last.size()) << describe(o);
    EXPECT_EQ(o.out.substr(o.out.size() - last.size()), last) << describe(o);
    // An engine error ends the program normally, so it leaves no minidump.
    EXPECT_TRUE(dumps(dump_folder(), "minidump").empty());
}

TEST_F(Program, BadOptionIsRefusedBeforeAnythingStarts) {
    const Outcome o = run({"--frames", "zero"}, {{"XDG_DATA_HOME", data_home().string()}}, dir_.path());
    ASSERT_TRUE(WIFEXITED(o.status)) << describe(o);
    EXPECT_EQ(WEXITSTATUS(o.status), 2) << describe(o);
    // The option is refused with status 2 and a message that quotes the bad value.
    EXPECT_NE(o.err.find("--frames wants a positive number, not \"zero\""), std::string::npos) << describe(o);
}

TEST_F(Program, CrashWritesAMinidumpThatGdbOpens) {
    const Outcome o = run({"--kesto-test-crash"},
                          {{"XDG_DATA_HOME", data_home().string()}, {"KESTO_CRASH_ANSWER", "no"}},
                          dir_.path());
    ASSERT_TRUE(WIFEXITED(o.status)) << describe(o);
    // A crash ends with status 255 and skips the normal ending, so stdout has no "exit code" line.
    EXPECT_EQ(WEXITSTATUS(o.status), 255) << describe(o);
    EXPECT_EQ(o.out.find("exit code"), std::string::npos) << "no clean-up runs after a crash";

    const auto minis = dumps(dump_folder(), "minidump");
    // KESTO_CRASH_ANSWER set to "no" leaves exactly one minidump and no full dump.
    ASSERT_EQ(minis.size(), 1u) << describe(o);
    EXPECT_TRUE(dumps(dump_folder(), "fulldump").empty());
    // The minidump is read as an ELF core file; a core with a NT_PRSTATUS note holds a thread's
    // registers, which is what a debugger needs for a backtrace.
    const auto core = tarbell::test::read_core(minis[0]);
    EXPECT_EQ(core.error, "");
    EXPECT_EQ(core.header.e_type, ET_CORE);
    EXPECT_NE(core.note(NT_PRSTATUS), nullptr);

    if (!tarbell::test::have_gdb())
        GTEST_SKIP() << "gdb is not installed; the backtrace check is skipped";
    const std::string bt = tarbell::test::gdb_backtrace(TARBELL_PROGRAM, minis[0]);
    EXPECT_NE(bt.find("#0 "), std::string::npos) << bt;
    // The crash must be traced back to the function that crashes on purpose, with main further
    // down the stack.
    EXPECT_NE(bt.find("crash_for_test"), std::string::npos) << bt;
    EXPECT_NE(bt.find("main"), std::string::npos) << bt;
}

TEST_F(Program, QuestionWithoutADisplayMeansNo) {
    // No answer preset and no display: the fresh copy cannot show its box and
    // answers No, so only the minidump is written.
    const Outcome o = run({"--kesto-test-crash"}, {{"XDG_DATA_HOME", data_home().string()}},
                          dir_.path());
    ASSERT_TRUE(WIFEXITED(o.status)) << describe(o);
    EXPECT_EQ(WEXITSTATUS(o.status), 255) << describe(o);
    EXPECT_EQ(dumps(dump_folder(), "minidump").size(), 1u) << describe(o);
    EXPECT_TRUE(dumps(dump_folder(), "fulldump").empty()) << describe(o);
}

TEST_F(Program, QuestionProcessAnswersNoWithoutADisplay) {
    // An empty env map still scrubs the display variables, so the question process runs with no
    // display.
    const Outcome o = run({"--kesto-crash-question"}, {}, dir_.path());
    ASSERT_TRUE(WIFEXITED(o.status)) << describe(o);
    EXPECT_EQ(WEXITSTATUS(o.status), 0) << describe(o);
    // Status 0 and nothing on stdout: the question is answered before any other start-up output is
    // written.
    EXPECT_EQ(o.out, "") << "the question runs before anything else";
}

} // namespace
