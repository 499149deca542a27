// The program entry.
//
// The game itself is not assembled yet; until it is, the entry sets up what
// exists (the log, crash dumps, the data lookup) and says what the program
// can do so far. Exit codes are the game's: 2000000000 for a normal end,
// 2000000001 after a bad resource, 2000000002 after another engine error; the
// shell sees them modulo 256, so the log's last line names the full value.

#include "crash_question.h"

#include "kesto/gluck.h"
#include "kesto/logs/crash_handler.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int kExitNormal = 2000000000;
constexpr int kExitBadResource = 2000000001;
constexpr int kExitError = 2000000002;

// Test hook, not for players: "--kesto-test-crash" makes the program fault
// right after start-up, so the end-to-end tests can check the crash dumps of
// the real binary. It writes through a null pointer (a real SIGSEGV, not a
// sanitizer report).
constexpr std::string_view kTestCrashArgument = "--kesto-test-crash";

[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void CrashForTest() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void SayWhatWeCanDo() {
    auto& log = kesto::logs::log();
    log.write("Tarbell " TARBELL_VERSION "\n");
    log.write("This build holds the engine and the running level the game will stand on;\n"
              "its screens, menus and sound arrive with later work. In place so far:\n");
    log.write("  - data lookup: every data file is looked up in data.pak beside the program,\n"
              "    then in the program's folder;\n");
    log.write("  - XML data: levels, scenes and tables are read strictly (an unknown name is\n"
              "    an error that names the file) and written back;\n");
    log.write("  - pictures, scenes and animations drawn through OpenGL: try\n"
              "    tarbell-tool view data/NAME --root DIR  (a .scene and its .anim);\n");
    log.write("  - levels played headless with their physics, links and groups: try\n"
              "    tarbell-tool play data/levels/level01.xml --click 3:480,120\n");
    log.write("  - crash dumps: a fault writes a minidump that gdb opens, and on request a\n"
              "    full dump, into " +
              kesto::logs::crash_dump_paths("Tarbell", 0).folder + "\n");
}

int Run(int argc, char** argv) {
    kesto::logs::LogCreator log_creator;
    int code = kExitNormal;
    try {
        kesto::logs::install_crash_handler("Tarbell");
        kesto::resource::install_manager_factory(&kesto::resource::game_manager);
        if (argc > 1 && argv[1] == kTestCrashArgument)
            kesto::logs::crash_for_test();
        SayWhatWeCanDo();
    } catch (const kesto::GluckBadResource& e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = kExitBadResource;
    } catch (const kesto::Gluck& e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = kExitError;
    }
    kesto::logs::log().write("exit code " + std::to_string(code) + "\n");
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // The crash handler of another copy is waiting for this answer; nothing
    // else may run first, and nothing after it (exit handlers could change
    // the status).
    if (argc > 1 && std::string_view(argv[1]) == kesto::logs::kCrashQuestionArgument) {
        const int answer = tarbell::AskCrashQuestion();
        std::fflush(nullptr);
        _exit(answer);
    }
    return Run(argc, argv);
}
