// tarbell-gen-music: writes the game's songs as XM modules into DATA/music/.
//
// usage: tarbell-gen-music DATA [--list FILE]

#include "songs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    using namespace tarbell::music;
    // Only DATA, or DATA --list FILE, is accepted; any other arguments exit with 2.
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--list")) {
        std::fprintf(stderr, "usage: tarbell-gen-music DATA [--list FILE]\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "music";
    // This overload throws if the folder cannot be created.
    std::filesystem::create_directories(folder);
    std::string listing;
    const std::pair<const char*, Song (*)()> songs[] = {{"main_theme", main_theme},
                                                        {"danger_theme", danger_theme}};
    for (const auto& [name, compose] : songs) {
        const std::string path = (folder / (std::string(name) + ".xm")).string();
        // Each song is composed and encoded in full before its file is opened.
        const auto bytes = write_xm(compose());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The stream state catches both a failed open and a failed write.
        if (!out) {
            std::fprintf(stderr, "tarbell-gen-music: cannot write %s\n", path.c_str());
            return 1;
        }
        // The --list file gets one path per line.
        listing += path + "\n";
    }
    // The list is written only when asked for, and a failure there exits with 1 and no message.
    if (argc == 4) {
        std::ofstream list(argv[3]);
        list << listing;
        if (!list)
            return 1;
    }
    return 0;
}
