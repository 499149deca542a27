// tarbell-gen-icon: draws the program's icon for the desktop's menus.
//
//     tarbell-gen-icon OUT_DIR
//
// OUT_DIR receives the icon theme's layout, ready to be installed below
// share/icons/: "hicolor/<n>x<n>/apps/tarbell.png" for each size and
// "hicolor/scalable/apps/tarbell.svg". The picture is the game's own red
// monster on a rounded sky tile, linked to two shapes; the small sizes leave
// the shapes out so the monster stays readable. Exit status 0 on success, 1
// when a file cannot be written (the message names it), 2 on a usage error.

#include "../pictures/shape_art.h"

#include <cairo-svg.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tarbell::content {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double design = 256; // the icon is drawn in a 256-unit square
const int png_sizes[] = {32, 48, 64, 128, 256};

const Rgb ink = hex(0x1d3f86);

// A wavy spring from (x0, y0) to (x1, y1), in the links' golden orange.
void spring(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    constexpr int steps = 64;
    const double waves = std::round(length / 26);
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double side = 7 * std::sin(t * waves * 2 * pi);
        const double x = x0 + dx * t - uy * side, y = y0 + dy * t + ux * side;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 13);
    set_colour(cr, hex(0xfff3c4), 0.45);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 6);
    set_colour(cr, hex(0xff9f1a));
    cairo_stroke(cr);
}

void draw_icon(cairo_t* cr, double size, bool detail) {
    cairo_save(cr);
    cairo_scale(cr, size / design, size / design);
    const double x = 18, y = 14, side = 220, corner = 52;

    // The tile: a soft shadow, the sky, a hill, a shine and the rim.
    rounded_rect(cr, x + 2, y + 8, side, side, corner);
    set_colour(cr, hex(0x0c1a3a), 0.28);
    cairo_fill(cr);
    rounded_rect(cr, x, y, side, side, corner);
    fill_vertical_gradient(cr, y, y + side, hex(0x9eeaff), hex(0x3b8ae6));
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 128, y + side + 52);
    cairo_scale(cr, 180, 110);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_restore(cr);
    fill_vertical_gradient(cr, y + side - 58, y + side, hex(0xa6e86a), hex(0x4da843));
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 100, y + 26);
    cairo_scale(cr, 110, 40);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_restore(cr);
    set_colour(cr, hex(0xffffff), 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    rounded_rect(cr, x, y, side, side, corner);
    cairo_set_line_width(cr, detail ? 6 : 9);
    set_colour(cr, ink);
    cairo_stroke(cr);

    // The monster fills the lower middle; two linked shapes float above it.
    const double scale = detail ? 1.8 : 2.35;
    const double body_x = 128, body_bottom = y + side - 10;
    const double body_y = body_bottom - (39 - 2) * scale; // its centre
    if (detail) {
        spring(cr, 50, 58, body_x, body_y);
        spring(cr, 206, 54, body_x, body_y);

        draw_body(cr, 1, 50, 58, 25);
        draw_symbol(cr, 1, 50, 59, 24);
        draw_body(cr, 2, 206, 54, 22);
        draw_symbol(cr, 2, 206, 55, 21);
    }
    draw_shadow(cr, body_x, body_bottom - 2, 34 * scale, 6 * scale, 0.3);
    cairo_save(cr);
    cairo_translate(cr, body_x - 48 * scale, body_bottom - (48 + 37) * scale);
    cairo_scale(cr, scale, scale);
    draw_monster(cr, 0, 96, 96);
    cairo_restore(cr);
    cairo_restore(cr);
}

void check(cairo_status_t status, const std::filesystem::path& path) {
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("\"" + path.string() + "\": " + cairo_status_to_string(status));
}

void make_folder(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        throw std::runtime_error("\"" + path.parent_path().string() + "\": " + error.message());
}

void write_png(const std::filesystem::path& path, int size) {
    make_folder(path);
    Canvas canvas(size, size);
    draw_icon(canvas.cr(), size, size >= 96);
    check(cairo_surface_write_to_png(canvas.surface(), path.c_str()), path);
}

void write_svg(const std::filesystem::path& path) {
    make_folder(path);
    cairo_surface_t* surface = cairo_svg_surface_create(path.c_str(), design, design);
    cairo_t* cr = cairo_create(surface);
    draw_icon(cr, design, true);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    check(status, path);
}

} // namespace
} // namespace tarbell::content

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: tarbell-gen-icon OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "hicolor";
    try {
        for (int size : tarbell::content::png_sizes) {
            const std::string box = std::to_string(size) + "x" + std::to_string(size);
            tarbell::content::write_png(root / box / "apps" / "tarbell.png", size);
        }
        tarbell::content::write_svg(root / "scalable" / "apps" / "tarbell.svg");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarbell-gen-icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
