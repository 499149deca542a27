#include "kesto/logs/crash_handler.h"

#include "elf_core.h"
#include "kesto/resource/filesystem_string.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

extern char** environ;

namespace kesto::logs {
namespace {

// Everything the handler reads is fixed here at installation, so the handler
// itself never allocates.
constexpr std::size_t kPathCapacity = 4096;
char g_folder[kPathCapacity];
char g_minidump[kPathCapacity];
char g_fulldump[kPathCapacity];
char g_mkdir_work[kPathCapacity];
char g_program_name[kPathCapacity] = "tarbell";

std::atomic<int> g_answer{static_cast<int>(CrashAnswer::Ask)};
std::atomic<bool> g_handling{false};

// The handler's own stack, so a stack overflow can still be reported. Mapped
// rather than static: a sanitizer runtime may unmap whatever alternate stack
// it finds when a thread ends.
constexpr std::size_t kAltStackSize = 64 * 1024;
void* g_alt_stack = nullptr;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};

// ---- helpers that are safe inside the handler ------------------------------

void say(const char* text) {
    const std::size_t length = std::strlen(text);
    // stderr may be closed or a broken pipe; nothing to do about either.
    [[maybe_unused]] const long n = syscall(SYS_write, 2, text, length);
}

void say_number(long value) {
    char digits[24];
    char* p = digits + sizeof digits;
    *--p = '\0';
    const bool negative = value < 0;
    unsigned long u = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative)
        *--p = '-';
    say(p);
}

// Creates every missing folder of g_folder.
void make_folders() {
    std::memcpy(g_mkdir_work, g_folder, kPathCapacity);
    for (char* p = g_mkdir_work + 1; *p; ++p) {
        if (*p != '/')
            continue;
        *p = '\0';
        mkdir(g_mkdir_work, 0700);
        *p = '/';
    }
}

void write_dump(const char* path, detail::DumpKind kind, int signal, const siginfo_t* info,
                const ucontext_t* context) {
    if (!path[0])
        return;
    const char* maps = kind == detail::DumpKind::Full ? "/proc/self/smaps" : "/proc/self/maps";
    detail::read_mappings(maps);
    // Owner-only: the file holds the process's memory.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    detail::write_core(fd, kind, signal, info, context);
    close(fd);
}

void print_backtrace() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, 2);
}

// Runs the program's own binary with the question argument and waits for it.
bool ask_question() {
    // A program that ignores SIGCHLD would have the child reaped behind our back.
    struct sigaction child_default {};
    child_default.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &child_default, nullptr);

    // A bare clone instead of fork(): fork() runs the process's atfork
    // handlers, which may take the very locks the crashed code holds.
    const long pid = syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // The fresh program must not start with the fatal signals blocked.
        const unsigned long empty_mask = 0;
        syscall(SYS_rt_sigprocmask, SIG_SETMASK, &empty_mask, nullptr, sizeof empty_mask);
        char* argv[] = {g_program_name, const_cast<char*>(kCrashQuestionArgument), nullptr};
        syscall(SYS_execve, "/proc/self/exe", argv, environ);
        _exit(0); // could not ask: the answer is No
    }
    if (pid < 0)
        return false;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(static_cast<pid_t>(pid), &status, 0);
        if (done == static_cast<pid_t>(pid))
            break;
        if (done < 0 && errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

bool wants_full_dump() {
    switch (static_cast<CrashAnswer>(g_answer.load())) {
    case CrashAnswer::Yes:
        return true;
    case CrashAnswer::No:
        return false;
    case CrashAnswer::Ask:
        break;
    }
    return ask_question();
}

[[noreturn]] void exit_now(int, siginfo_t*, void*) { _exit(-1); }

// From here on a fault inside the handler ends the process with the crash
// status at once instead of re-entering or dying by the signal.
void guard_against_faults() {
    struct sigaction action {};
    action.sa_sigaction = exit_now;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigset_t unblock;
    sigemptyset(&unblock);
    for (int s : kFatalSignals) {
        sigaction(s, &action, nullptr);
        sigaddset(&unblock, s);
    }
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

void on_fatal_signal(int signal, siginfo_t* info, void* raw_context) {
    // A second thread that faults while the first writes waits for the end.
    if (g_handling.exchange(true)) {
        for (;;)
            pause();
    }
    guard_against_faults();
    const auto* context = static_cast<const ucontext_t*>(raw_context);

    say("Fatal signal ");
    say_number(signal);
    say("; writing ");
    say(g_minidump);
    say("\n");
    make_folders();
    write_dump(g_minidump, detail::DumpKind::Mini, signal, info, context);
    print_backtrace();
    if (wants_full_dump()) {
        say("Writing ");
        say(g_fulldump);
        say("\n");
        write_dump(g_fulldump, detail::DumpKind::Full, signal, info, context);
    }
    _exit(-1);
}

bool copy_text(char (&target)[kPathCapacity], const std::string& text) {
    if (text.size() >= kPathCapacity)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

bool switched_off() {
    const char* off = std::getenv("KESTO_NO_CRASH_HANDLER");
    return off && *off && std::strcmp(off, "0") != 0;
}

void read_answer_from_environment() {
    const char* answer = std::getenv("KESTO_CRASH_ANSWER");
    if (!answer)
        return;
    if (strcasecmp(answer, "yes") == 0)
        set_crash_answer(CrashAnswer::Yes);
    else if (strcasecmp(answer, "no") == 0)
        set_crash_answer(CrashAnswer::No);
}

bool install_alternate_stack() {
    if (!g_alt_stack) {
        void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (stack == MAP_FAILED)
            return false;
        g_alt_stack = stack;
    }
    stack_t alt {};
    alt.ss_sp = g_alt_stack;
    alt.ss_size = kAltStackSize;
    return sigaltstack(&alt, nullptr) == 0;
}

} // namespace

CrashDumpPaths crash_dump_paths(std::string_view title, long long utc_seconds) {
    CrashDumpPaths paths;
    // Through the path normaliser, so the folder is the one the profiles use
    // (lower-cased title, macro expanded).
    paths.folder = FilesystemString("%local_appdata%/" + std::string(title) + "/").str();
    if (paths.folder.empty() || paths.folder.back() != '/')
        paths.folder += '/';
    const std::time_t when = static_cast<std::time_t>(utc_seconds);
    std::tm parts {};
    gmtime_r(&when, &parts);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "-%y%m%d-%H%M%S.dmp", &parts);
    paths.minidump = paths.folder + "minidump" + stamp;
    paths.fulldump = paths.folder + "fulldump" + stamp;
    return paths;
}

bool install_crash_handler(std::string_view title) {
    if (switched_off())
        return false;
    read_answer_from_environment();
    const CrashDumpPaths paths = crash_dump_paths(title, static_cast<long long>(std::time(nullptr)));
    if (!copy_text(g_folder, paths.folder) || !copy_text(g_minidump, paths.minidump) ||
        !copy_text(g_fulldump, paths.fulldump))
        return false;
    if (program_invocation_name && *program_invocation_name)
        copy_text(g_program_name, program_invocation_name);
    detail::prepare_core_writer();

    // The first backtrace() loads the unwinder, which the handler must not
    // have to do (it allocates).
    void* frame[1];
    backtrace(frame, 1);

    install_alternate_stack();
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    bool all = true;
    for (int s : kFatalSignals)
        all = sigaction(s, &action, nullptr) == 0 && all;
    return all;
}

void set_crash_answer(CrashAnswer answer) { g_answer.store(static_cast<int>(answer)); }

// The pointer lives in a volatile variable, so the compiler must load it and
// cannot prove the write goes nowhere; a plain null write is undefined
// behaviour that an optimising build may drop altogether.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void crash_for_test() {
    int* volatile nowhere = nullptr;
    *nowhere = 1;
    std::raise(SIGSEGV);
    __builtin_trap();
}

} // namespace kesto::logs
