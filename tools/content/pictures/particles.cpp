// Particle pictures: small white sprites that the particle systems tint with
// their own colours, so one picture serves every colour of shape.
//
//   "particles/soft_dot"  64 x 64   a round dot with a soft edge
//   "particles/glow"      128 x 128 a wide halo that fades to nothing
//   "particles/sparkle"   64 x 64   a four-pointed star with a soft core
//   "particles/bubble"    64 x 64   a bubble: clear middle, bright rim, a
//                                   highlight up and to the left
//   "particles/twinkle"   256 x 64  four 64 x 64 frames of a star that
//                                   opens and closes (a frame grid)
//
// Edges fade to zero alpha well inside the picture, so quads never show a
// hard border however they are scaled.

#include "canvas.h"

#include <cmath>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;
const Rgb white{1, 1, 1};

// A radial fade from the centre: stops of (offset, alpha).
void radial(cairo_t* cr, double cx, double cy, double radius,
            std::initializer_list<std::pair<double, double>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    for (const auto& [offset, alpha] : stops)
        add_stop(p, offset, white, alpha);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, radius, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void soft_dot(Output& out) {
    Canvas c(64, 64);
    radial(c.cr(), 32, 32, 30, {{0, 1}, {0.35, 0.95}, {0.7, 0.45}, {1, 0}});
    out.picture("particles/soft_dot", c);
}

void glow(Output& out) {
    Canvas c(128, 128);
    radial(c.cr(), 64, 64, 62, {{0, 0.9}, {0.2, 0.6}, {0.5, 0.22}, {0.8, 0.05}, {1, 0}});
    out.picture("particles/glow", c);
}

// Four thin rays around (cx, cy), each a soft-edged diamond.
void star(cairo_t* cr, double cx, double cy, double length, double width, double alpha) {
    for (int ray = 0; ray < 4; ++ray) {
        const double a = ray * pi / 2;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, length, 0);
        add_stop(p, 0, white, alpha);
        add_stop(p, 0.5, white, alpha * 0.5);
        add_stop(p, 1, white, 0);
        cairo_set_source(cr, p);
        cairo_move_to(cr, 0, -width);
        cairo_line_to(cr, length, 0);
        cairo_line_to(cr, 0, width);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }
    radial(cr, cx, cy, length * 0.45, {{0, alpha}, {0.4, alpha * 0.6}, {1, 0}});
}

void sparkle(Output& out) {
    Canvas c(64, 64);
    star(c.cr(), 32, 32, 30, 4.5, 1);
    out.picture("particles/sparkle", c);
}

void twinkle(Output& out) {
    Canvas c(256, 64);
    static const double lengths[4] = {12, 22, 30, 20};
    static const double alphas[4] = {0.6, 0.85, 1, 0.8};
    for (int f = 0; f < 4; ++f) {
        cairo_save(c.cr());
        cairo_rectangle(c.cr(), f * 64, 0, 64, 64);
        cairo_clip(c.cr());
        star(c.cr(), f * 64 + 32, 32, lengths[f], 2.5 + f % 3, alphas[f]);
        cairo_restore(c.cr());
    }
    out.picture("particles/twinkle", c);
}

void bubble(Output& out) {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    // A faint body that thickens towards the rim.
    radial(cr, 32, 32, 28, {{0, 0.06}, {0.7, 0.14}, {0.9, 0.55}, {0.97, 0.8}, {1, 0}});
    // The rim line.
    cairo_arc(cr, 32, 32, 26.5, 0, 2 * pi);
    cairo_set_line_width(cr, 1.6);
    set_colour(cr, white, 0.7);
    cairo_stroke(cr);
    // A curved highlight up and to the left, and a small dot below right.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, 32, 32, 19, pi * 1.05, pi * 1.45);
    cairo_set_line_width(cr, 4);
    set_colour(cr, white, 0.85);
    cairo_stroke(cr);
    radial(cr, 43, 43, 4, {{0, 0.7}, {1, 0}});
    out.picture("particles/bubble", c);
}

} // namespace

void draw_particles(Output& out) {
    soft_dot(out);
    glow(out);
    sparkle(out);
    twinkle(out);
    bubble(out);
}

} // namespace tarbell::content
