#pragma once
// Subcommands of tarbell-tool. Each file defines one and registers it with a
// static Registration; main() looks the first argument up in the table.

#include <span>
#include <string_view>

namespace tarbell::tool {

// args excludes the program and subcommand names. Returns the exit status.
using CommandFn = int (*)(std::span<char*> args);

struct Command {
    std::string_view name;
    std::string_view usage;   // one line: arguments after the name
    std::string_view summary; // one line: what it does
    CommandFn run;
};

struct Registration {
    explicit Registration(const Command& command);
};

// The folder the tool's binary lives in, with a trailing "/".
std::string tool_folder();

// Points "%app_path%" at root (a folder) for the rest of the run; an empty
// root keeps the tool's own folder.
void use_program_folder(std::string_view root);

} // namespace tarbell::tool
