// tarbell-tool cat: prints what the game would read for a name.

#include "commands.h"

#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/resource.h"

#include <cstdio>
#include <string>

namespace tarbell::tool {
namespace {

// Takes exactly one NAME. A second word, an unknown flag, or --root without a value prints the
// usage and returns 2.
int run(std::span<char*> args) {
    std::string name;
    std::string root;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        if (a == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (name.empty() && !a.starts_with("--")) {
            name = a;
        } else {
            std::fprintf(stderr, "usage: tarbell-tool cat NAME [--root DIR]\n");
            return 2;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr, "usage: tarbell-tool cat NAME [--root DIR]\n");
        return 2;
    }
    // Sets the folder and installs the resource manager before create_resource looks up NAME.
    use_program_folder(root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);
    auto resource = kesto::resource::create_resource(kesto::FilesystemString(name));
    if (!resource) {
        std::fprintf(stderr, "tarbell-tool cat: \"%s\" is neither in data.pak nor in %s\n",
                     name.c_str(), kesto::FilesystemString::macro_value("%app_path%").c_str());
        return 1;
    }
    // Copies the resource in 64 KiB chunks; a read of 0 bytes ends the copy.
    char chunk[65536];
    for (;;) {
        std::size_t n = resource->read(chunk, sizeof chunk);
        if (n == 0)
            break;
        if (std::fwrite(chunk, 1, n, stdout) != n) {
            std::fprintf(stderr, "tarbell-tool cat: cannot write to standard output\n");
            return 1;
        }
    }
    // A failed final flush also returns 1, so truncated output is reported.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const Registration registration({
    .name = "cat",
    .usage = "NAME [--root DIR]",
    .summary = "write the bytes the game reads for NAME (DIR/data.pak, then DIR/) to stdout",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
