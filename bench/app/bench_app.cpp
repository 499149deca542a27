// Start-up of the game to its first drawn frame ("tarbell -nofullscreen
// --frames 1": every service, the game definition, the flow, the splash
// screen and one presented frame, then the normal shutdown), beside the
// least a program can do to show a frame in the same window (bench_app_minimal:
// SDL, a GL 3.3 context, one clear and present). Both are whole processes
// started and waited for, so process start and shutdown count on both sides.
//
// Needs a display (DISPLAY, or SDL_VIDEODRIVER=offscreen); each run uses a
// scratch XDG_DATA_HOME so no stored settings change what the game does.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path program_folder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Runs the program with the arguments; false when it cannot start or fails.
bool run(const fs::path& program, const std::vector<std::string>& args, std::string& error) {
    std::vector<std::string> text = {program.string()};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", 01, 0); // O_WRONLY
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", 01, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        error = "cannot start " + program.string();
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = program.filename().string() + " failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

bool have_display() {
    return std::getenv("DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

void first_frame(benchmark::State& state, const fs::path& program,
                 const std::vector<std::string>& args) {
    if (!have_display()) {
        state.SkipWithError("no display: set DISPLAY (or SDL_VIDEODRIVER=offscreen)");
        return;
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench_app_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    ::setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    std::string error;
    for (auto _ : state) {
        if (!run(program, args, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

void BM_MinimalWindowFirstFrame(benchmark::State& state) {
    first_frame(state, program_folder() / "bench_app_minimal", {});
}
BENCHMARK(BM_MinimalWindowFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_TarbellFirstFrame(benchmark::State& state) {
    first_frame(state, program_folder() / "tarbell", {"-nofullscreen", "--frames", "1"});
}
BENCHMARK(BM_TarbellFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
