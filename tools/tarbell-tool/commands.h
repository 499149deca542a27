#pragma once
// Subcommands of tarbell-tool. Each file defines one and registers it with a
// static Registration; main() looks the first argument up in the table.

#include "kesto/math.h"

#include <charconv>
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

// A whole argument read as a number: no sign or blank the type does not
// take, nothing left over.
template <class Number> bool parse_number(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// "WIDTHxHEIGHT" with both between 1 and 16384.
inline bool parse_size(std::string_view text, kesto::Vector2i& out) {
    const auto x = text.find('x');
    long w = 0, h = 0;
    if (x == std::string_view::npos || !parse_number(text.substr(0, x), w) ||
        !parse_number(text.substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    out = {int(w), int(h)};
    return true;
}

} // namespace tarbell::tool
