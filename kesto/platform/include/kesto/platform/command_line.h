#pragma once
// The command line and the process's exit codes.
//
// The command line is one string: the arguments after the program name
// joined by single spaces. "settings" and "Starter" count only as the whole
// string; "-nofullscreen" counts anywhere in it.

#include <string>
#include <string_view>

namespace kesto {
class Gluck;
}

namespace kesto::platform {

std::string join_command_line(int argc, const char* const* argv);

bool is_settings_command(std::string_view command_line);
bool wants_windowed(std::string_view command_line);
// Errors end the program silently (no message box).
bool is_starter_command(std::string_view command_line);

inline constexpr int kExitAlreadyRunning = 0;
inline constexpr int kExitNormal = 2000000000;
inline constexpr int kExitBadResource = 2000000001;
inline constexpr int kExitError = 2000000002;
inline constexpr int kExitCrash = -1;

// What the shell sees of an exit code: its low eight bits (0, 1, 2, 255).
int process_exit_status(int exit_code);
// The log's closing line, naming the full value.
std::string exit_code_line(int exit_code);

// The message box and exit code for an error that reached the process entry.
struct ErrorReport {
    std::string text;
    std::string caption;
    int exit_code = 0;
};
ErrorReport describe_error(const Gluck& error);

} // namespace kesto::platform
