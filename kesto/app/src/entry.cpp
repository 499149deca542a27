/*
 * Runs the program body and turns an escaping Gluck into its exit code, showing the error text
 * unless the command line is a starter command.
 */
#include "kesto/app/entry.h"

#include "kesto/gluck.h"
#include "kesto/platform/command_line.h"

namespace kesto {

int run_guarded(platform::Platform& platform, std::string_view command_line,
                const std::function<int()>& body) {
    try {
        return body();
    } catch (const Gluck& error) {
        // Only Gluck is caught here; any other exception leaves run_guarded.
        const platform::ErrorReport report = platform::describe_error(error);
        if (!platform::is_starter_command(command_line))
            platform.message_box(report.text, report.caption, platform::MessageBoxIcon::error,
                                 platform::MessageBoxButtons::ok);
        return report.exit_code;
    }
}

} // namespace kesto
