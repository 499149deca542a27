// tarbell-tool: what data authors use to pack, inspect and try the game's data.

#include "commands.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/filesystem_string.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarbell::tool {
namespace {

std::vector<Command>& table() {
    // A function-local static exists before its first use, so Registration objects in other files
    // can push into it whatever order static initialisation runs in.
    static std::vector<Command> t;
    return t;
}

int usage(FILE* out) {
    std::fprintf(out, "usage: tarbell-tool COMMAND [ARGUMENTS]\n\ncommands:\n");
    // Sorted on a copy, so the table main searches keeps its order.
    auto commands = table();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const Command& c : commands)
        std::fprintf(out, "  %.*s %.*s\n      %.*s\n", int(c.name.size()), c.name.data(),
                     int(c.usage.size()), c.usage.data(), int(c.summary.size()),
                     c.summary.data());
    // Status 2 marks wrong usage; the --help path ignores it and returns 0.
    return 2;
}

} // namespace

Registration::Registration(const Command& command) { table().push_back(command); }

std::string tool_folder() {
    std::string self = kesto::FilesystemString::macro_value("%app_path%");
    return self;
}

void use_program_folder(std::string_view root) {
    // An empty root leaves the program path alone; otherwise "data" becomes "data/", and the macro
    // table is rebuilt so "%app_path%" follows the new path.
    if (root.empty())
        return;
    std::string folder(root);
    if (folder.back() != '/')
        folder += '/';
    kesto::FilesystemString::set_program_path(folder + "tarbell");
    kesto::FilesystemString::rebuild_macro_table();
}

} // namespace tarbell::tool

int main(int argc, char** argv) {
    using namespace tarbell::tool;
    if (argc < 2)
        return usage(stderr);
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        usage(stdout);
        return 0;
    }
    kesto::logs::LogCreator log;
    // Diagnostics go to stderr so that commands can write data to stdout.
    kesto::logs::log().set_echo(false);
    int sink = kesto::logs::log().add_sink([](std::string_view s) {
        std::fwrite(s.data(), 1, s.size(), stderr);
    });
    // The first command whose name matches runs; if none matches, the loop ends and the
    // unknown-command message follows.
    for (const Command& c : table()) {
        if (c.name != name)
            continue;
        try {
            // argv + 2 leaves out the program and subcommand names; argc is at least 2 here.
            int rc = c.run(std::span<char*>(argv + 2, static_cast<std::size_t>(argc - 2)));
            kesto::logs::log().remove_sink(sink);
            return rc;
        } catch (const kesto::GluckBadResource& e) {
            std::fprintf(stderr, "tarbell-tool %s: %s: %s: %s\n", argv[1], e.resource().c_str(),
                         e.where().c_str(), e.description().c_str());
        } catch (const kesto::Gluck& e) {
            std::fprintf(stderr, "tarbell-tool %s: %s: %s\n", argv[1], e.where().c_str(),
                         e.description().c_str());
        }
        // Reached only after an exception; the sink is removed and the status is 1.
        kesto::logs::log().remove_sink(sink);
        return 1;
    }
    std::fprintf(stderr, "tarbell-tool: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}
