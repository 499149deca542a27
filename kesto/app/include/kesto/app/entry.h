#pragma once
// The process entry's error handling: an engine error that reaches it ends
// the program with 2000000001 (a bad resource) or 2000000002 (any other),
// after a message box naming the place and the reason, unless the command
// line is exactly "Starter". Other exceptions are not caught here.

#include "kesto/platform/platform.h"

#include <functional>
#include <string_view>

namespace kesto {

int run_guarded(platform::Platform& platform, std::string_view command_line,
                const std::function<int()>& body);

} // namespace kesto
