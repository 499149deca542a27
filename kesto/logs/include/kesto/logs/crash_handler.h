#pragma once
// Crash dumps.
//
// install_crash_handler(title) is called once while the application starts.
// It fixes the dump folder ("%local_appdata%/<title>/", lower-cased as every
// path the program builds) and two file names stamped with the installation
// time in UTC: "minidump-YYMMDD-HHMMSS.dmp" and "fulldump-YYMMDD-HHMMSS.dmp".
//
// On SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT or SIGSYS (an uncaught C++
// exception ends in SIGABRT) the handler, running on its own stack and using
// only async-signal-safe calls, writes the minidump as an ELF core file that
// gdb opens beside the program (the faulting thread's registers and stack,
// the signal information, the module list and the few pages of the dynamic
// linker's library list), then starts a fresh copy of the program with
// "--kesto-crash-question" to ask the player whether a complete dump is
// wanted; on Yes the full dump adds every readable private or anonymous
// mapping. The process then ends with exit status 255 and no clean-up. The
// files are readable by their owner only: they hold the process's memory.
//
// The alternate signal stack belongs to the installing thread; a fault on
// another thread is handled on that thread's own stack.
//
// KESTO_NO_CRASH_HANDLER=1 in the environment leaves the default signal
// behaviour alone (debuggers, sanitizers, valgrind).

#include <string>
#include <string_view>

namespace kesto::logs {

struct CrashDumpPaths {
    std::string folder;   // ends with "/"
    std::string minidump; // full path
    std::string fulldump; // full path
};

// Builds the paths for a title and a UTC time (seconds since the epoch).
CrashDumpPaths crash_dump_paths(std::string_view title, long long utc_seconds);

// Installs the handler; returns false when it is switched off by the
// environment (or a path is too long to keep). Safe to call again (the
// latest title and time win).
bool install_crash_handler(std::string_view title);

// The question asked by the fresh copy of the program.
inline constexpr const char* kCrashQuestionArgument = "--kesto-crash-question";
inline constexpr const char* kCrashQuestionCaption = "Fatal Error";
inline constexpr const char* kCrashQuestionText =
    "Whoops! There's been an error. Do you want to generate a complete memory dump?";

// How the handler gets its answer: by default it runs the program's own
// binary with kCrashQuestionArgument (exit status 1 = Yes). The environment
// variable KESTO_CRASH_ANSWER ("yes" or "no") answers without asking, for
// tests and unattended runs; it is read at installation time.
enum class CrashAnswer { Ask, Yes, No };
void set_crash_answer(CrashAnswer answer);

// Test hook: faults as a real bug does, by writing through a null pointer
// (SIGSEGV), in every build; should the write not fault, the signal is
// raised, and failing that the process traps. Never inlined, so a backtrace
// always shows this function.
[[noreturn]] void crash_for_test();

} // namespace kesto::logs
