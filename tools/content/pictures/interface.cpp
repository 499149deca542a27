// Pictures the game screen keeps loaded for its overlays: the tutorial box
// and spotlight, and the frame of the achievement popup.
//
// "tutorials/frame.atlas" cuts one rounded box into the pieces a hint box is
// stretched from — "cornerLT", "cornerRT", "cornerLB", "cornerRB" (24 x 24),
// "sideT", "sideB" (16 x 24), "sideL", "sideR" (24 x 16), "fill" (16 x 16) —
// and adds the arrows "arrowT", "arrowB", "arrowL", "arrowR", each pointing
// away from the side it sits on.
// "tutorials/circle" is the spotlight: dark all round a clear disc, the same
// darkness as "tutorials/fade", which fills the rest of the screen.

#include "canvas.h"

#include <cmath>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int corner = 24;
constexpr int middle = 16;
constexpr int box = 2 * corner + middle; // the whole box the pieces come from
const Rgb paper = hex(0xfff8e7), border = hex(0xf08c1a), border_dark = hex(0x9a4f00);
constexpr double fade_alpha = 0.6;

void whole_box(cairo_t* cr) {
    rounded_rect(cr, 2.5, 2.5, box - 5, box - 5, 18);
    set_colour(cr, paper);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    set_colour(cr, border);
    cairo_stroke(cr);
    rounded_rect(cr, 0.5, 0.5, box - 1, box - 1, 20);
    cairo_set_line_width(cr, 1);
    set_colour(cr, border_dark);
    cairo_stroke(cr);
}

FrameSpec piece(std::string name, int x, int y, int w, int h) {
    return {std::move(name), w, h, [x, y](cairo_t* cr, double, double) {
                cairo_translate(cr, -x, -y);
                whole_box(cr);
            }};
}

// An arrow pointing down, drawn in a w x h frame, its base at the top.
void arrow_down(cairo_t* cr, double w, double h) {
    cairo_move_to(cr, 2, 0);
    cairo_line_to(cr, w / 2, h - 3);
    cairo_line_to(cr, w - 2, 0);
    set_colour(cr, paper);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set_colour(cr, border);
    cairo_stroke(cr);
    // Cover the stroke along the base, where the arrow joins the box.
    cairo_rectangle(cr, 4.5, 0, w - 9, 3);
    set_colour(cr, paper);
    cairo_fill(cr);
}

FrameSpec arrow(std::string name, int w, int h, double angle) {
    return {std::move(name), w, h, [angle](cairo_t* cr, double w, double h) {
                // Rotate a downward arrow about the frame's centre.
                cairo_translate(cr, w / 2, h / 2);
                cairo_rotate(cr, angle);
                bool sideways = std::abs(std::sin(angle)) > 0.5;
                double aw = sideways ? h : w, ah = sideways ? w : h;
                cairo_translate(cr, -aw / 2, -ah / 2);
                arrow_down(cr, aw, ah);
            }};
}

void tutorial_frame(Output& out) {
    const int far = corner + middle;
    std::vector<FrameSpec> frames = {
        piece("cornerLT", 0, 0, corner, corner),     piece("sideT", corner, 0, middle, corner),
        piece("cornerRT", far, 0, corner, corner),   piece("sideL", 0, corner, corner, middle),
        piece("fill", corner, corner, middle, middle), piece("sideR", far, corner, corner, middle),
        piece("cornerLB", 0, far, corner, corner),   piece("sideB", corner, far, middle, corner),
        piece("cornerRB", far, far, corner, corner),
        arrow("arrowB", 40, 28, 0),                  arrow("arrowT", 40, 28, pi),
        arrow("arrowL", 28, 40, pi / 2),             arrow("arrowR", 28, 40, -pi / 2),
    };
    out.atlas("tutorials/frame", 256, 128, frames);
}

void spotlight(Output& out) {
    Canvas circle(256, 256);
    cairo_t* cr = circle.cr();
    cairo_rectangle(cr, 0, 0, 256, 256);
    cairo_arc_negative(cr, 128, 128, 124, 2 * pi, 0);
    cairo_set_source_rgba(cr, 0, 0, 0, fade_alpha);
    cairo_fill(cr);
    // A soft inner edge, then a bright ring to draw the eye.
    cairo_pattern_t* edge = cairo_pattern_create_radial(128, 128, 104, 128, 128, 124.5);
    cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(edge, 1, 0, 0, 0, fade_alpha);
    cairo_arc(cr, 128, 128, 124.5, 0, 2 * pi);
    cairo_set_source(cr, edge);
    cairo_fill(cr);
    cairo_pattern_destroy(edge);
    cairo_arc(cr, 128, 128, 112, 0, 2 * pi);
    cairo_set_line_width(cr, 4);
    cairo_set_source_rgba(cr, 1, 0.85, 0.35, 0.9);
    cairo_stroke(cr);
    out.picture("tutorials/circle", circle);

    Canvas fade(16, 16);
    cairo_set_source_rgba(fade.cr(), 0, 0, 0, fade_alpha);
    cairo_paint(fade.cr());
    out.picture("tutorials/fade", fade);
}

void achievement_frame(Output& out) {
    Canvas c(512, 128);
    cairo_t* cr = c.cr();
    raised_panel(cr, {.shadow = Box{6, 10, 500, 108, 30},
                      .shadow_colour = hex(0x000000),
                      .shadow_alpha = 0.25,
                      .face = {4, 4, 500, 108, 30},
                      .top = hex(0x5c6bc0),
                      .bottom = hex(0x283593),
                      .rim_width = 5,
                      .rim = hex(0xffd54f)});
    // The round slot the icon sits in.
    cairo_arc(cr, 62, 58, 42, 0, 2 * pi);
    set_colour(cr, hex(0x1a237e));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    set_colour(cr, hex(0xffe082));
    cairo_stroke(cr);
    // Shine along the top.
    fill_box(cr, {24, 10, 460, 22, 11}, hex(0xffffff), 0.15);
    out.picture("achievements/achievement_frame", c);
}

} // namespace

void draw_interface(Output& out) {
    tutorial_frame(out);
    spotlight(out);
    achievement_frame(out);
}

} // namespace tarbell::content
