#include "kesto/logs/crash_handler.h"

#include "dump_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/procfs.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kesto::logs::CrashAnswer;
using kesto::logs::crash_dump_paths;
using tarbell::test::CoreFile;
using tarbell::test::read_core;

// ---- names ----------------------------------------------------------------

TEST(CrashDumpPaths, StampIsTheInstallSecondInUtc) {
    struct Case {
        long long utc;
        const char* stamp;
    };
    const Case cases[] = {
        {0, "-700101-000000.dmp"},
        {951782399, "-000228-235959.dmp"},
        {951782400, "-000229-000000.dmp"},
        {1700000000, "-231114-221320.dmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utc);
        const auto paths = crash_dump_paths("Tarbell", c.utc);
        EXPECT_EQ(paths.minidump, paths.folder + "minidump" + c.stamp);
        EXPECT_EQ(paths.fulldump, paths.folder + "fulldump" + c.stamp);
    }
}

TEST(CrashDumpPaths, SameSecondGivesSameNamesOtherSecondsNever) {
    const auto a = crash_dump_paths("Tarbell", 1700000000);
    const auto b = crash_dump_paths("Tarbell", 1700000000);
    EXPECT_EQ(a.minidump, b.minidump);
    EXPECT_EQ(a.fulldump, b.fulldump);
    for (long long later : {1700000001LL, 1700000060LL, 1700086400LL, 1700000000LL + 100 * 365 * 86400LL}) {
        SCOPED_TRACE(later);
        const auto c = crash_dump_paths("Tarbell", later);
        EXPECT_NE(a.minidump, c.minidump);
        EXPECT_NE(a.fulldump, c.fulldump);
    }
}

TEST(CrashDumpPaths, FolderIsTheLowercasedTitleUnderTheDataHome) {
    tarbell::test::TempDir dir;
    const fs::path home = dir.path() / "Data Home";
    tarbell::test::PathScope scope(dir.path(), home);
    const auto paths = crash_dump_paths("Tarbell", 0);
    // The data home keeps its capitals; the title joins the profiles' folder.
    EXPECT_EQ(paths.folder, home.string() + "/tarbell/");
}

TEST(CrashHandler, SwitchedOffByTheEnvironment) {
    // The test runner sets KESTO_NO_CRASH_HANDLER=1; make sure of it here.
    ::setenv("KESTO_NO_CRASH_HANDLER", "1", 1);
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    EXPECT_FALSE(kesto::logs::install_crash_handler("Tarbell"));
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ(reinterpret_cast<void*>(before.sa_sigaction), reinterpret_cast<void*>(after.sa_sigaction));
}

// ---- crashes in a child process ---------------------------------------------

enum class Fault { NullWrite, Abort, UncaughtException, StackOverflow };

volatile bool g_keep_going = true;

[[gnu::noinline]] int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (!g_keep_going)
        return frame[0];
    // The frame is read after the call, so no optimiser can turn the
    // recursion into a loop.
    frame[1] = static_cast<char>(recurse(depth + 1));
    return frame[0] + frame[1];
}

// On a thread of its own, where nothing catches it: std::terminate, then
// abort(). The test framework would catch it on the main thread.
void throw_uncaught() {
    std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
}

void commit(Fault fault) {
    switch (fault) {
    case Fault::NullWrite:
        kesto::logs::crash_for_test();
    case Fault::Abort:
        std::abort();
    case Fault::UncaughtException:
        throw_uncaught();
        break;
    case Fault::StackOverflow:
        recurse(0);
        break;
    }
}

// A text that exists only on the heap of the crashing child.
std::string heap_marker(pid_t pid) { return "heap-marker-of-" + std::to_string(pid) + "-end"; }

class CrashHandlerChild : public ::testing::Test {
protected:
    CrashHandlerChild() : scope_(dir_.path(), dir_.path() / "Home") {}

    // Forks a child that installs the handler, keeps a marker on its heap and
    // then commits the fault; returns the child's wait status.
    int crash(Fault fault, CrashAnswer answer) {
        const pid_t pid = fork();
        if (pid == 0) {
            ::unsetenv("KESTO_NO_CRASH_HANDLER");
            ::unsetenv("KESTO_CRASH_ANSWER");
            kesto::logs::set_crash_answer(answer);
            if (!kesto::logs::install_crash_handler("Tarbell"))
                _exit(3);
            auto* marker = new std::string(heap_marker(getpid()));
            marker->reserve(200); // long enough to leave the small-string buffer
            commit(fault);
            _exit(4);
        }
        child_ = pid;
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    fs::path folder() const { return dir_.path() / "Home" / "tarbell"; }

    std::vector<fs::path> dumps(const std::string& kind) const {
        return tarbell::test::list_dumps(folder(), kind);
    }

    tarbell::test::TempDir dir_;
    tarbell::test::PathScope scope_;
    pid_t child_ = 0;
};

struct FaultCase {
    Fault fault;
    int signal;
    const char* name;
    const char* frame; // a function gdb must show in the backtrace
};

class CrashHandlerFault : public CrashHandlerChild, public ::testing::WithParamInterface<FaultCase> {};

// Checks what every core of ours holds; returns the faulting registers.
user_regs_struct expect_sound_core(const CoreFile& core, int signal) {
    user_regs_struct regs {};
    EXPECT_EQ(core.error, "");
    EXPECT_EQ(core.header.e_type, ET_CORE);
    EXPECT_EQ(core.header.e_machine, EM_X86_64);
    EXPECT_EQ(core.header.e_ident[EI_CLASS], ELFCLASS64);
    EXPECT_FALSE(core.loads().empty());

    const auto* status = core.note(NT_PRSTATUS);
    const auto* info = core.note(NT_SIGINFO);
    const auto* files = core.note(NT_FILE);
    EXPECT_NE(core.note(NT_AUXV), nullptr);
    if (!status || !info || !files) {
        ADD_FAILURE() << "a note is missing: prstatus " << !!status << ", siginfo " << !!info
                      << ", file " << !!files;
        return regs;
    }
    EXPECT_EQ(status->name, "CORE");
    elf_prstatus prstatus;
    EXPECT_EQ(status->desc.size(), sizeof prstatus);
    std::memcpy(&prstatus, status->desc.data(), std::min(status->desc.size(), sizeof prstatus));
    EXPECT_EQ(prstatus.pr_cursig, signal);
    std::memcpy(&regs, &prstatus.pr_reg, sizeof regs);
    EXPECT_NE(regs.rip, 0u);

    siginfo_t si;
    EXPECT_EQ(info->desc.size(), sizeof si);
    std::memcpy(&si, info->desc.data(), std::min(info->desc.size(), sizeof si));
    EXPECT_EQ(si.si_signo, signal);

    // The module list names this very program.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    EXPECT_NE(files->desc.find(self + '\0'), std::string::npos) << self;
    return regs;
}

TEST_P(CrashHandlerFault, WritesAMinidumpAndEndsWithStatus255) {
    const FaultCase& c = GetParam();
    const int status = crash(c.fault, CrashAnswer::No);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 255);

    const auto minis = dumps("minidump");
    ASSERT_EQ(minis.size(), 1u);
    EXPECT_TRUE(dumps("fulldump").empty()) << "answer No must leave only the minidump";

    const CoreFile core = read_core(minis[0]);
    const user_regs_struct regs = expect_sound_core(core, c.signal);
    if (c.fault == Fault::StackOverflow) {
        // The stack pointer ran into the guard gap; the stack itself, just
        // above it, is the first load.
        const auto* stack = core.loads().front();
        EXPECT_LE(regs.rsp, stack->p_vaddr + 64 * 1024);
        EXPECT_GT(stack->p_vaddr + stack->p_memsz, regs.rsp);
    } else {
        EXPECT_TRUE(core.memory(regs.rsp, 64).has_value()) << "the stack at rsp is not in the dump";
    }

    if (!tarbell::test::have_gdb())
        GTEST_SKIP() << "gdb is not installed; the backtrace check is skipped";
    const std::string bt = tarbell::test::gdb_backtrace(fs::read_symlink("/proc/self/exe"), minis[0]);
    EXPECT_NE(bt.find("#1 "), std::string::npos) << bt;
    EXPECT_NE(bt.find(c.frame), std::string::npos) << bt;
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashHandlerFault,
                         ::testing::Values(
                             // Frames that no optimiser can fold away: a function of
                             // another library, a recursive one, and frames inside the
                             // C and C++ libraries, which gdb must find.
                             FaultCase{Fault::NullWrite, SIGSEGV, "NullWrite", "crash_for_test"},
                             FaultCase{Fault::Abort, SIGABRT, "Abort", "abort"},
                             FaultCase{Fault::UncaughtException, SIGABRT, "UncaughtException", "terminate"},
                             FaultCase{Fault::StackOverflow, SIGSEGV, "StackOverflow", "recurse"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashHandlerChild, AnswerYesAddsAFullDumpWithTheHeap) {
    const int status = crash(Fault::NullWrite, CrashAnswer::Yes);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 255);

    const auto minis = dumps("minidump");
    const auto fulls = dumps("fulldump");
    ASSERT_EQ(minis.size(), 1u);
    ASSERT_EQ(fulls.size(), 1u);
    // Both files carry the same stamp.
    EXPECT_EQ(minis[0].filename().string().substr(8), fulls[0].filename().string().substr(8));

    const CoreFile mini = read_core(minis[0]);
    const CoreFile full = read_core(fulls[0]);
    EXPECT_GT(full.bytes.size(), mini.bytes.size());
    const user_regs_struct regs = expect_sound_core(full, SIGSEGV);
    EXPECT_TRUE(full.memory(regs.rsp, 64).has_value());
    EXPECT_GT(full.loads().size(), mini.loads().size());
    EXPECT_NE(full.bytes.find(heap_marker(child_)), std::string::npos) << "the heap is not in the full dump";
    // The same registers in both files.
    EXPECT_EQ(full.note(NT_PRSTATUS)->desc, mini.note(NT_PRSTATUS)->desc);
}

TEST_F(CrashHandlerChild, SameSecondRunsOverwriteTheirDumps) {
    // Two crashes in a row almost always share the stamp; when the clock
    // ticks between them there are simply two files, which is also right.
    // The first fault leaves the deeper stack, so its dump is the longer one.
    crash(Fault::Abort, CrashAnswer::No);
    ASSERT_EQ(dumps("minidump").size(), 1u);
    crash(Fault::NullWrite, CrashAnswer::No);
    const auto after = dumps("minidump");
    if (after.size() != 1u) {
        EXPECT_EQ(after.size(), 2u);
        return;
    }
    // The second run's dump replaced the first, with no tail of the old one.
    const CoreFile core = read_core(after[0]);
    expect_sound_core(core, SIGSEGV);
    std::uint64_t end = 0;
    for (const auto& s : core.segments)
        end = std::max<std::uint64_t>(end, s.p_offset + s.p_filesz);
    EXPECT_EQ(end, core.bytes.size());
}

} // namespace
