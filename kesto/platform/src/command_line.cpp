/*
 * Joins the program's arguments into one command line and answers fixed questions about that line.
 * Also maps exit codes and turns a caught Gluck into a report, checking for the more specific
 * GluckBadResource first.
 */
#include "kesto/platform/command_line.h"

#include "kesto/gluck.h"

namespace kesto::platform {

// Skips argv[0] and joins the rest with single spaces: {"prog","-a","b"} gives "-a b"; with one or
// no argument the result is empty.
std::string join_command_line(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

bool is_settings_command(std::string_view command_line) { return command_line == "settings"; }

bool wants_windowed(std::string_view command_line) {
    return command_line.find("-nofullscreen") != std::string_view::npos;
}

bool is_starter_command(std::string_view command_line) { return command_line == "Starter"; }

// Keeps the low eight bits of the two's-complement value: -1 gives 255 and 256 gives 0.
int process_exit_status(int exit_code) { return int(unsigned(exit_code) & 0xFFu); }

std::string exit_code_line(int exit_code) { return "exit code " + std::to_string(exit_code) + "\n"; }

ErrorReport describe_error(const Gluck& error) {
    std::string text = "In: " + error.where() + "\n" + "Description: " + error.description() + "\n";
    if (auto* bad = dynamic_cast<const GluckBadResource*>(&error))
        return {text + "Resource: " + bad->resource() + "\n",
                "catch( const GluckBadResource & gluck )", kExitBadResource};
    return {text, "catch( const Gluck & gluck )", kExitError};
}

} // namespace kesto::platform
