// Pictures of the trophy room, the credits, the share page and the
// congratulations after the last level.
//
// "extras/extras.atlas" holds the achievement tile "tile" (416 x 112), a
// cream card with an orange rim like the level board; "badge_ring"
// (112 x 112), the ring a badge sits in; "heart" and "plane" (128 x 128),
// the big signs of the share page; "trophy" (256 x 256), the golden cup of
// the congratulations; and "ribbon" (480 x 96), the ribbon under the cup.

#include "canvas.h"

#include <cmath>
#include <vector>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;
const Rgb ink = hex(0x23325c);

// Strokes the current path in ink, then fills it over the stroke, so only the outer half of the
// stroke shows. The default width 5 leaves a 2.5-pixel rim. The path is consumed.
void outline(cairo_t* cr, Rgb fill, double width = 5) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    set_colour(cr, fill);
    cairo_fill(cr);
}

void tile(cairo_t* cr, double w, double h) {
    // For the 416 x 112 tile, the face spans (4, 4) to (410, 104). The shadow starts 2 pixels
    // right and 6 down and is 2 shorter, ending at (412, 108). The thin inner line is inset about
    // 10 pixels from the face.
    raised_panel(cr, {.shadow = Box{6, 10, w - 10, h - 14, 22},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.25,
                      .face = {4, 4, w - 10, h - 12, 22},
                      .top = hex(0xfffbf2),
                      .bottom = hex(0xffeac2),
                      .rim_width = 4,
                      .rim = hex(0xf08c1a)});
    stroke_box(cr, {14, 12, w - 30, h - 28, 14}, 1.5, hex(0xf5c77a));
}

void badge_ring(cairo_t* cr, double w, double h) {
    // A translucent ink disc 2 pixels lower serves as the shadow. The ring face has radius w / 2 -
    // 6, 50 for a 112 frame, with its gradient over the same y range.
    cairo_arc(cr, w / 2, h / 2 + 2, w / 2 - 6, 0, 2 * pi);
    set_colour(cr, ink, 0.25);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h / 2, w / 2 - 6, 0, 2 * pi);
    fill_vertical_gradient(cr, 6, h - 6, hex(0xfff1cf), hex(0xf7cf83));
    cairo_set_line_width(cr, 4);
    set_colour(cr, hex(0xd9731a));
    cairo_stroke(cr);
}

void heart_path(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx, cy + 0.9 * s);
    cairo_curve_to(cr, cx - 1.3 * s, cy + 0.1 * s, cx - 1.0 * s, cy - 0.9 * s, cx, cy - 0.35 * s);
    cairo_curve_to(cr, cx + 1.0 * s, cy - 0.9 * s, cx + 1.3 * s, cy + 0.1 * s, cx, cy + 0.9 * s);
    cairo_close_path(cr);
}

void heart(cairo_t* cr, double w, double h) {
    // In the 128 frame, s is 53.76 and the centre is (64, 68), putting the tip at about y 116.
    heart_path(cr, w / 2, h / 2 + 4, w * 0.42);
    // The inner circle of the radial gradient sits up and left, at (51.2, 44.8), so the light stop
    // lands on the upper-left lobe.
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.4, h * 0.35, 4, w / 2, h / 2, w * 0.55);
    add_stop(p, 0, hex(0xff8a9b));
    add_stop(p, 1, hex(0xe0304a));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 6);
    set_colour(cr, ink);
    // As in outline, the fill goes over the ink stroke, leaving 3 pixels of rim outside.
    cairo_stroke_preserve(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A glint.
    cairo_arc(cr, w * 0.34, h * 0.36, w * 0.07, 0, 2 * pi);
    set_colour(cr, hex(0xffffff), 0.8);
    cairo_fill(cr);
}

void plane(cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w * 0.1, h * 0.52);
    cairo_line_to(cr, w * 0.9, h * 0.16);
    cairo_line_to(cr, w * 0.66, h * 0.86);
    cairo_line_to(cr, w * 0.46, h * 0.64);
    cairo_close_path(cr);
    outline(cr, hex(0xffffff));
    // The fold triangle shares the nose (0.9, 0.16) and the crease point (0.46, 0.64) with the
    // body. Drawn after it, the fold lies on top.
    cairo_move_to(cr, w * 0.46, h * 0.64);
    cairo_line_to(cr, w * 0.9, h * 0.16);
    cairo_line_to(cr, w * 0.4, h * 0.86);
    cairo_close_path(cr);
    outline(cr, hex(0x9fd3ff));
}

void trophy(cairo_t* cr, double w, double h) {
    const Rgb gold_light = hex(0xfff09a), gold = hex(0xf5b82a), gold_dark = hex(0xc9801a);
    // Handles.
    cairo_set_line_width(cr, 16);
    set_colour(cr, ink);
    // With y down, the left arc runs from the bottom (pi/2) through the left (pi) to the top. The
    // negative arc on the right runs from the bottom through the right side to the top.
    cairo_arc(cr, w * 0.24, h * 0.36, w * 0.12, pi * 0.5, pi * 1.5);
    cairo_stroke(cr);
    cairo_arc_negative(cr, w * 0.76, h * 0.36, w * 0.12, pi * 0.5, -pi * 0.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 9);
    set_colour(cr, gold);
    cairo_arc(cr, w * 0.24, h * 0.36, w * 0.12, pi * 0.5, pi * 1.5);
    cairo_stroke(cr);
    cairo_arc_negative(cr, w * 0.76, h * 0.36, w * 0.12, pi * 0.5, -pi * 0.5);
    cairo_stroke(cr);
    // Foot and stem.
    rounded_rect(cr, w * 0.28, h * 0.8, w * 0.44, h * 0.12, 8);
    outline(cr, gold_dark);
    rounded_rect(cr, w * 0.44, h * 0.6, w * 0.12, h * 0.22, 4);
    outline(cr, gold);
    // Cup.
    cairo_move_to(cr, w * 0.24, h * 0.14);
    cairo_line_to(cr, w * 0.76, h * 0.14);
    cairo_curve_to(cr, w * 0.76, h * 0.5, w * 0.64, h * 0.64, w * 0.5, h * 0.64);
    cairo_curve_to(cr, w * 0.36, h * 0.64, w * 0.24, h * 0.5, w * 0.24, h * 0.14);
    cairo_close_path(cr);
    // The gradient runs across the cup's width, with its brightest stop at 35% from the left edge.
    cairo_pattern_t* p = cairo_pattern_create_linear(w * 0.24, 0, w * 0.76, 0);
    add_stop(p, 0, gold_dark);
    add_stop(p, 0.35, gold_light);
    add_stop(p, 1, gold);
    cairo_set_line_width(cr, 6);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // A star on the cup.
    const double cx = w * 0.5, cy = h * 0.34, r = w * 0.1;
    for (int i = 0; i < 10; ++i) {
        // The star's tips are at radius 0.1w and its inner corners at 0.45 of that, 36 degrees
        // apart, starting straight up.
        const double a = -pi / 2 + i * pi / 5, rr = i % 2 ? r * 0.45 : r;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    outline(cr, hex(0xffffff), 4);
}

void ribbon(cairo_t* cr, double w, double h) {
    const Rgb red = hex(0xe84a5f), dark = hex(0xa8283c);
    for (int side = 0; side < 2; ++side) {
        // Each tail runs from x 90 out to 6 pixels from the edge, with a 26-pixel V notch at 62%
        // of the height. The right side mirrors the left.
        const double x = side ? w - 90 : 90;
        const double tip = side ? w - 6 : 6;
        cairo_move_to(cr, x, h * 0.3);
        cairo_line_to(cr, tip, h * 0.3);
        cairo_line_to(cr, tip + (side ? -26 : 26), h * 0.62);
        cairo_line_to(cr, tip, h * 0.94);
        cairo_line_to(cr, x, h * 0.94);
        cairo_close_path(cr);
        outline(cr, dark, 4);
    }
    // The band spans x 60 to w - 60, so it hides the tails' inner 30 pixels. The tails also reach
    // below the band, which ends at 0.74h + 6, or 77 for 96.
    rounded_rect(cr, 60, 6, w - 120, h * 0.74, 12);
    cairo_set_line_width(cr, 5);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    fill_vertical_gradient(cr, 6, h * 0.8, hex(0xff7d8e), red);
}

} // namespace

void draw_extra_screens(Output& out) {
    // The six callbacks are the drawing functions above, each called with its frame's width and
    // height.
    out.atlas("extras/extras", 1024, 512,
              {{"tile", 416, 112, tile},
               {"badge_ring", 112, 112, badge_ring},
               {"heart", 128, 128, heart},
               {"plane", 128, 128, plane},
               {"trophy", 256, 256, trophy},
               {"ribbon", 480, 96, ribbon}});
}

} // namespace tarbell::content
