// Pictures of the tutorial hints besides the box and the spotlight (which
// interface.cpp draws with the other overlays).
//
// "tutorials/pointer" (96 x 96) is a gloved hand with its finger raised,
// the tip in the upper left quarter, with three short strokes round the tip
// for the click. Hint scenes put it in the box beside the text, where it
// bobs to say "click".
// "tutorials/continue" (40 x 24) is a small bouncing chevron for hints that
// wait for a click anywhere.
// "tutorials/idea" (80 x 80) is a glowing light bulb, the badge of hints
// that explain rather than ask for a click.

#include "canvas.h"

#include <cmath>

namespace tarbell::content {

namespace {

const Rgb glove = hex(0xfffdf6), glove_shade = hex(0xe9dcc4), outline = hex(0x5a3210);
const Rgb spark = hex(0xf08c1a);

// The hand in its own units: the finger points up from a palm whose lower
// edge is at y = 0 (y down, as cairo draws).
void hand_path(cairo_t* cr) {
    // Palm with the three folded fingers as a rounded block.
    rounded_rect(cr, -20, -38, 40, 38, 12);
    // The raised index finger.
    rounded_rect(cr, -20, -74, 15, 44, 7.5);
    // The thumb, reaching out to the left.
    cairo_save(cr);
    cairo_translate(cr, -20, -22);
    cairo_rotate(cr, -0.6);
    rounded_rect(cr, -20, -7, 26, 14, 7);
    cairo_restore(cr);
}

void pointer(Output& out) {
    Canvas c(96, 96);
    cairo_t* cr = c.cr();
    // Where the glove's fingertip lands on the canvas (see the transform
    // below: the tip is at (-12.5, -74) in the hand's units).
    const double angle = -0.18, originX = 56, originY = 93;
    const double tipX = originX - 12.5 * std::cos(angle) + 74 * std::sin(angle);
    const double tipY = originY - 12.5 * std::sin(angle) - 74 * std::cos(angle);
    // The click: three strokes fanning out round the fingertip.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    set_colour(cr, spark);
    for (double a : {-2.6, -1.75, -0.9}) {
        cairo_move_to(cr, tipX + 11 * std::cos(a), tipY + 11 * std::sin(a));
        cairo_line_to(cr, tipX + 19 * std::cos(a), tipY + 19 * std::sin(a));
    }
    cairo_stroke(cr);

    cairo_save(cr);
    cairo_translate(cr, originX, originY);
    cairo_rotate(cr, angle);
    // A soft shadow under the glove.
    cairo_save(cr);
    cairo_translate(cr, 3, 3);
    hand_path(cr);
    cairo_set_source_rgba(cr, 0.2, 0.1, 0.0, 0.25);
    cairo_fill(cr);
    cairo_restore(cr);
    // Outline first, twice as wide, then the glove over it: the parts that
    // overlap (finger, thumb, palm) read as one shape with one outer line.
    hand_path(cr);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set_colour(cr, outline);
    cairo_stroke_preserve(cr);
    fill_vertical_gradient(cr, -74, 0, glove, glove_shade);
    cairo_new_path(cr);
    // Creases of the folded fingers and the cuff.
    cairo_set_line_width(cr, 2);
    set_colour(cr, outline);
    for (double x : {-3.0, 7.0}) {
        cairo_move_to(cr, x, -36);
        cairo_line_to(cr, x, -26);
    }
    cairo_stroke(cr);
    rounded_rect(cr, -22, -8, 44, 10, 4);
    set_colour(cr, spark);
    cairo_fill_preserve(cr);
    set_colour(cr, outline);
    cairo_stroke(cr);
    cairo_restore(cr);
    out.picture("tutorials/pointer", c);
}

void chevron(Output& out) {
    Canvas c(40, 24);
    cairo_t* cr = c.cr();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 8, 6);
    cairo_line_to(cr, 20, 17);
    cairo_line_to(cr, 32, 6);
    cairo_set_line_width(cr, 8);
    set_colour(cr, outline);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 4);
    set_colour(cr, spark);
    cairo_stroke(cr);
    out.picture("tutorials/continue", c);
}

void idea(Output& out) {
    Canvas c(80, 80);
    cairo_t* cr = c.cr();
    const double cx = 40, cy = 34, r = 19;
    // The glow and the rays.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, 38);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.92, 0.45, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.92, 0.45, 0);
    cairo_arc(cr, cx, cy, 38, 0, 2 * 3.14159265358979323846);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.5);
    set_colour(cr, spark);
    for (double angle : {-2.6, -2.0, -1.5708, -1.14, -0.54}) {
        cairo_move_to(cr, cx + (r + 6) * std::cos(angle), cy + (r + 6) * std::sin(angle));
        cairo_line_to(cr, cx + (r + 13) * std::cos(angle), cy + (r + 13) * std::sin(angle));
    }
    cairo_stroke(cr);
    // The glass: a round bulb narrowing into the neck.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 2.45, 0.69);
    cairo_line_to(cr, cx + 8, cy + r + 9);
    cairo_line_to(cr, cx - 8, cy + r + 9);
    cairo_close_path(cr);
    cairo_pattern_t* glass = cairo_pattern_create_radial(cx - 6, cy - 7, 2, cx, cy, r + 6);
    add_stop(glass, 0, hex(0xfffbe0));
    add_stop(glass, 0.55, hex(0xffe066));
    add_stop(glass, 1, hex(0xf5b82e));
    cairo_set_source(cr, glass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set_colour(cr, outline);
    cairo_stroke(cr);
    // The filament and the screw base.
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, cx - 6, cy + r + 7);
    cairo_line_to(cr, cx - 4, cy + 4);
    cairo_curve_to(cr, cx - 2, cy - 2, cx + 2, cy - 2, cx + 4, cy + 4);
    cairo_line_to(cr, cx + 6, cy + r + 7);
    set_colour(cr, hex(0xc0701a));
    cairo_stroke(cr);
    rounded_rect(cr, cx - 10, cy + r + 8, 20, 12, 3);
    fill_vertical_gradient(cr, cy + r + 8, cy + r + 20, hex(0xd9dde3), hex(0x8a929c));
    set_colour(cr, outline);
    cairo_stroke(cr);
    for (double y : {cy + r + 12, cy + r + 16}) {
        cairo_move_to(cr, cx - 9, y);
        cairo_line_to(cr, cx + 9, y);
    }
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    out.picture("tutorials/idea", c);
}

} // namespace

void draw_tutorial(Output& out) {
    pointer(out);
    chevron(out);
    idea(out);
}

} // namespace tarbell::content
