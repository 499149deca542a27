// tarbell-gen-pictures: draws every picture and atlas of the game into a data
// folder.
//
//     tarbell-gen-pictures DATA_DIR [--list FILE]
//
// DATA_DIR receives "shapes/...", "monsters/...", "decorations/..." and so
// on, the way the game finds them below "data/". With --list, the names of
// the files written (one a line, relative to DATA_DIR) go to FILE as well.
// Exit status 0 on success, 1 when a file cannot be written (the message
// names it), 2 on a usage error.

#include "canvas.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string root, list;
    bool usage_error = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--list" && i + 1 < argc)
            list = argv[++i];
        else if (root.empty() && !arg.empty() && arg[0] != '-')
            root = arg;
        else
            usage_error = true;
    }
    if (root.empty() || usage_error) {
        std::fprintf(stderr, "usage: tarbell-gen-pictures DATA_DIR [--list FILE]\n");
        return 2;
    }
    try {
        tarbell::content::Output out(root);
        tarbell::content::draw_shapes(out);
        tarbell::content::draw_effects(out);
        tarbell::content::draw_scenery(out);
        tarbell::content::draw_interface(out);
        tarbell::content::draw_particles(out);
        tarbell::content::draw_splash(out);
        tarbell::content::draw_controls(out);
        tarbell::content::draw_tutorial(out);
        tarbell::content::draw_menus(out);
        tarbell::content::draw_achievements(out);
        tarbell::content::draw_hud(out);
        tarbell::content::draw_store(out);
        tarbell::content::draw_extra_screens(out);
        if (!list.empty()) {
            std::ofstream file(list, std::ios::trunc);
            for (const std::string& name : out.files())
                file << name << '\n';
            file.close();
            if (!file)
                throw std::runtime_error("\"" + list + "\": cannot write the list");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarbell-gen-pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
