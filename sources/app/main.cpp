// The program entry.
//
//     tarbell [settings | -nofullscreen | Starter] [--frames N] [--screenshot OUT.png]
//             [--screenshot-at N:OUT.png]...
//             [--play FILE] [--seed N] [--fixed-dt D] [--record FILE | --replay FILE]
//
// The arguments other than the options form the command line: exactly
// "settings" opens the video settings, "-nofullscreen" anywhere keeps the
// window, exactly "Starter" ends on an error without a message box. For
// testers and authors, "--frames N" ends after N drawn frames through the
// normal exit, "--screenshot OUT.png" writes the last drawn frame and
// "--screenshot-at N:OUT.png" the N-th; the others are described in
// tester_options.h. A wrong option or a damaged
// replay file is refused before anything starts.
//
// A second copy started while one runs brings the first one forward and
// ends at once with status 0. Exit codes are the game's: 2000000000 for a
// normal end, 2000000001 after a bad resource, 2000000002 after another
// engine error; the shell sees them modulo 256, so the log's last line
// names the full value. Error texts also go to stderr and the log, which is
// all there is where no message box can be shown.

#include "crash_question.h"
#include "game_platform_info.h"
#include "gl_display.h"
#include "kesto/app/opengl/frame_limit.h"
#include "kesto/gluck.h"
#include "kesto/logs/crash_handler.h"
#include "kesto/logs/log.h"
#include "kesto/noise/hard/null.h"
#include "kesto/noise/hard/sdl.h"
#include "kesto/noise/manager.h"
#include "kesto/platform/command_line.h"
#include "kesto/platform/platform_info.h"
#include "kesto/platform/sdl/sdl_platform.h"
#include "tarbell_application.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using kesto::platform::exit_code_line;

constexpr const char* kTitle = "Tarbell";

// Test hook, not for players: "--kesto-test-crash" makes the program fault
// right after start-up, so the end-to-end tests can check the crash dumps of
// the real binary. It writes through a null pointer (a real SIGSEGV, not a
// sanitizer report).
constexpr std::string_view kTestCrashArgument = "--kesto-test-crash";

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty())
            line += ' ';
        line += arg;
    }
    return line;
}

// The body of the program, from the platform to the end of the frame loop.
int RunGame(kesto::platform::sdl::SdlPlatform& platform, const std::string& command_line,
            const kesto::lib3d::FrameLimitOptions& limit_options, tarbell::TesterOptions testing,
            std::vector<tarbell::GlDeviceServices::FrameShot> shots,
            std::string& screenshot_error) {
    // Single instance: a running copy is asked to come forward.
    if (platform.signal_running_instance(kTitle))
        return kesto::platform::kExitAlreadyRunning;

    tarbell::GlDeviceServices* gl = nullptr;
    tarbell::ShellSetup setup;
    setup.devices = [&](kesto::platform::Platform&) {
        auto services = std::make_unique<tarbell::GlDeviceServices>(platform, limit_options);
        services->SetFrameShots(std::move(shots));
        gl = services.get();
        return services;
    };
    setup.video = tarbell::GlDeviceServices::VideoHooks(kTitle, command_line);
    setup.testing = std::move(testing);
    setup.sound_manager = [] { return std::make_shared<kesto::noise::Manager::Creator>(); };
    setup.sound_back_ends = [] {
        // The silent back end first; the SDL one becomes current only when
        // its device opens. Members go in reverse order.
        struct BackEnds {
            kesto::noise::hard::null::Creator silent;
            kesto::noise::hard::sdl::Creator sdl;
        };
        return std::make_shared<BackEnds>();
    };

    tarbell::TarbellApplication application(platform, kTitle, command_line, std::move(setup));
    gl->AttachApplication(application);
    application.Initialize(
        tarbell::ChooseGameDefinition(kesto::PlatformInfo::instance().IsWideScreen()));
    application.FitWindow();
    application.run();
    // The window was closed before the frames ran out: the picture now on
    // screen is the last one.
    gl->CaptureFinalFrame(application);
    screenshot_error = gl->ScreenshotError();
    return kesto::platform::kExitNormal;
}

int Run(int argc, char** argv) {
    kesto::logs::LogCreator log_creator;
    auto& log = kesto::logs::log();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto limit = kesto::lib3d::take_frame_limit_options(args, &error);
    if (!limit) {
        std::fprintf(stderr, "tarbell: %s\n", error.c_str());
        log.write("tarbell: " + error + "\n" + exit_code_line(kesto::platform::kExitError));
        return kesto::platform::kExitError;
    }
    std::vector<tarbell::GlDeviceServices::FrameShot> shots;
    auto testing = tarbell::GlDeviceServices::TakeFrameShots(args, shots, &error)
                       ? tarbell::TakeTesterOptions(args, &error)
                       : std::nullopt;
    if (testing) {
        try {
            tarbell::LoadReplay(*testing);
        } catch (const kesto::GluckBadResource& gluck) {
            error = gluck.resource() + ": " + gluck.description();
            testing.reset();
        }
    }
    if (!testing) {
        std::fprintf(stderr, "tarbell: %s\n", error.c_str());
        log.write("tarbell: " + error + "\n" + exit_code_line(kesto::platform::kExitError));
        return kesto::platform::kExitError;
    }
    const std::string command_line = JoinCommandLine(args);

    int code = kesto::platform::kExitNormal;
    std::string screenshot_error;
    try {
        kesto::logs::install_crash_handler(kTitle);
        if (!args.empty() && args[0] == kTestCrashArgument)
            kesto::logs::crash_for_test();
        kesto::platform::sdl::SdlPlatform platform;
        kesto::PlatformInfo::install(std::make_unique<tarbell::GamePlatformInfo>(platform));
        try {
            code = RunGame(platform, command_line, *limit, std::move(*testing), std::move(shots),
                           screenshot_error);
        } catch (const kesto::Gluck& gluck) {
            const kesto::platform::ErrorReport report = kesto::platform::describe_error(gluck);
            std::fprintf(stderr, "%s", report.text.c_str());
            log.write(report.text);
            if (!kesto::platform::is_starter_command(command_line))
                platform.message_box(report.text, report.caption,
                                     kesto::platform::MessageBoxIcon::error,
                                     kesto::platform::MessageBoxButtons::ok);
            code = report.exit_code;
        }
        kesto::PlatformInfo::install(nullptr);
    } catch (const kesto::Gluck& gluck) {
        // SDL itself could not start: there is nothing to show a box with.
        const kesto::platform::ErrorReport report = kesto::platform::describe_error(gluck);
        std::fprintf(stderr, "%s", report.text.c_str());
        log.write(report.text);
        code = report.exit_code;
    }
    if (!screenshot_error.empty()) {
        std::fprintf(stderr, "tarbell: %s\n", screenshot_error.c_str());
        log.write("tarbell: " + screenshot_error + "\n");
    }
    log.write(exit_code_line(code));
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
