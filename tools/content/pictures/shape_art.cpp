/*
 * Draws each shape colour's look with cairo. palette() maps a colour index to light, base and dark
 * tones. body_path() and symbol_path() only build paths; draw_body() and draw_symbol() fill and
 * stroke them inside a cairo_save/cairo_restore pair, and draw_shadow() does the same for its
 * oval. Indices 0 to 3 each pick their own outline and symbol, and any other index takes the last
 * one. palette() indexes its table directly, so it needs 0 to colour_count − 1.
 */
#include "shape_art.h"

#include <algorithm>
#include <cmath>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;

// A closed curve r(θ) sampled finely enough to look smooth at any size used.
template <typename Radius>
void polar_path(cairo_t* cr, double cx, double cy, Radius radius) {
    // The first sample uses move_to, so nothing joins it to an earlier current point; close_path
    // then links the last sample back to the first.
    constexpr int steps = 240;
    for (int i = 0; i < steps; ++i) {
        double t = 2 * pi * i / steps;
        double r = radius(t);
        double x = cx + r * std::cos(t), y = cy + r * std::sin(t);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// A regular polygon with round corners (corner radius c), first corner at
// angle start.
void rounded_polygon(cairo_t* cr, int sides, double cx, double cy, double r, double c,
                     double start) {
    double step = 2 * pi / sides;
    double half = (pi - step) / 2; // half of the inner angle
    // The arc centre is pulled in by c / sin(half), the distance at which a circle of radius c
    // touches both edges; for the body hexagon (r = 1.04R, c = 0.3R) the corners reach about
    // 0.99R.
    double inset = c / std::sin(half);
    for (int i = 0; i < sides; ++i) {
        double a = start + i * step;
        double ccx = cx + (r - inset) * std::cos(a), ccy = cy + (r - inset) * std::sin(a);
        // Each arc ends at a ± step/2, the normals of the two neighbouring edges, so it meets them
        // smoothly; the line cairo_arc adds from the previous arc's end is the straight edge
        // between corners.
        cairo_arc(cr, ccx, ccy, c, a - step / 2, a + step / 2);
    }
    cairo_close_path(cr);
}

} // namespace

const ShapePalette& palette(int colour) {
    static const ShapePalette palettes[colour_count] = {
        {hex(0xff8a80), hex(0xe53935), hex(0x8e1b1b)}, // red
        {hex(0xfff59d), hex(0xffc928), hex(0xb07800)}, // yellow
        {hex(0x90caf9), hex(0x2f86eb), hex(0x123f8c)}, // blue
        {hex(0xe1a6f0), hex(0x9c3fc4), hex(0x4f1670)}, // purple
        {hex(0xffcc80), hex(0xfb8c00), hex(0x9a4a00)}, // orange
    };
    return palettes[colour];
}

void body_path(cairo_t* cr, int colour, double cx, double cy, double r) {
    switch (colour) {
    case 0:
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * pi);
        cairo_close_path(cr);
        break;
    case 1:
        // Ten scallops, the radius swinging between 0.91r and r.
        polar_path(cr, cx, cy, [r](double t) { return r * (0.955 + 0.045 * std::cos(10 * t)); });
        break;
    case 2:
        // A squircle: |x|^4 + |y|^4 = r^4, slightly smaller so its corners
        // reach about as far as the other bodies.
        polar_path(cr, cx, cy, [r](double t) {
            double c = std::pow(std::abs(std::cos(t)), 4), s = std::pow(std::abs(std::sin(t)), 4);
            // At t = 0 this is 0.9r; on the diagonals c + s = 0.5, giving 0.9r / 0.5^0.25 ≈ 1.07r.
            return 0.9 * r / std::pow(c + s, 0.25);
        });
        break;
    case 3:
        // First corner at −π/2, straight up, because cairo's y axis runs downwards.
        rounded_polygon(cr, 6, cx, cy, r * 1.04, r * 0.3, -pi / 2);
        break;
    default:
        // Colour 4 or any other index: three lobes from 0.86r to r, one pointing straight up.
        polar_path(cr, cx, cy, [r](double t) {
            return r * (0.93 + 0.07 * std::cos(3 * (t + pi / 2)));
        });
        break;
    }
}

void draw_body(cairo_t* cr, int colour, double cx, double cy, double r) {
    const ShapePalette& p = palette(colour);
    cairo_save(cr);
    body_path(cr, colour, cx, cy, r);
    // The gradient runs from a tiny circle up and left of centre out to 1.05r, so the upper left
    // is lightest and the rim gets the darkened last stop.
    cairo_pattern_t* fill =
        cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.4 * r, 0.05 * r, cx, cy, 1.05 * r);
    add_stop(fill, 0.0, p.light);
    add_stop(fill, 0.45, p.base);
    add_stop(fill, 1.0, mix(p.base, p.dark, 0.7));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    // The rim grows with size but stays at least 2 wide: r = 35 gives 2.45.
    cairo_set_line_width(cr, std::max(2.0, r * 0.07));
    set_colour(cr, p.dark);
    cairo_stroke(cr);
    // The shine: a soft white oval near the top left.
    cairo_save(cr);
    // The unit circle becomes a 0.42r by 0.24r oval tilted −0.5 rad; the shine pattern is set
    // under the same transform, so its fade to clear ends on the oval's edge.
    cairo_translate(cr, cx - 0.33 * r, cy - 0.45 * r);
    cairo_scale(cr, 0.42 * r, 0.24 * r);
    cairo_rotate(cr, -0.5);
    cairo_pattern_t* shine = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    cairo_set_source(cr, shine);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    cairo_restore(cr);
    cairo_restore(cr);
}

void symbol_path(cairo_t* cr, int colour, double cx, double cy, double s) {
    double h = s / 2;
    switch (colour) {
    case 0: { // heart
        cairo_move_to(cr, cx, cy + 0.85 * h);
        cairo_curve_to(cr, cx - 1.15 * h, cy + 0.05 * h, cx - 1.0 * h, cy - 0.95 * h,
                       cx - 0.45 * h, cy - 0.85 * h);
        cairo_curve_to(cr, cx - 0.15 * h, cy - 0.8 * h, cx, cy - 0.55 * h, cx, cy - 0.4 * h);
        cairo_curve_to(cr, cx, cy - 0.55 * h, cx + 0.15 * h, cy - 0.8 * h, cx + 0.45 * h,
                       cy - 0.85 * h);
        cairo_curve_to(cr, cx + 1.0 * h, cy - 0.95 * h, cx + 1.15 * h, cy + 0.05 * h, cx,
                       cy + 0.85 * h);
        cairo_close_path(cr);
        break;
    }
    case 1: // five-pointed star
        for (int i = 0; i < 10; ++i) {
            double a = -pi / 2 + i * pi / 5;
            // Ten vertices 36° apart, alternating radius h and 0.42h, starting at the top; the
            // whole star is moved 0.08h down.
            double r = (i % 2 ? 0.42 : 1.0) * h;
            double x = cx + r * std::cos(a), y = cy + 0.08 * h + r * std::sin(a);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        break;
    case 2: // drop
        cairo_move_to(cr, cx, cy - 0.95 * h);
        cairo_curve_to(cr, cx + 0.3 * h, cy - 0.45 * h, cx + 0.7 * h, cy - 0.05 * h, cx + 0.7 * h,
                       cy + 0.3 * h);
        // Angles 0 to π run through the bottom in cairo's y-down space, forming the drop's round
        // base.
        cairo_arc(cr, cx, cy + 0.3 * h, 0.7 * h, 0, pi);
        cairo_curve_to(cr, cx - 0.7 * h, cy - 0.05 * h, cx - 0.3 * h, cy - 0.45 * h, cx,
                       cy - 0.95 * h);
        cairo_close_path(cr);
        break;
    case 3: // diamond
        cairo_move_to(cr, cx, cy - h);
        cairo_line_to(cr, cx + 0.68 * h, cy);
        cairo_line_to(cr, cx, cy + h);
        cairo_line_to(cr, cx - 0.68 * h, cy);
        cairo_close_path(cr);
        break;
    default: { // plus
        double w = 0.32 * h, l = 0.9 * h;
        cairo_move_to(cr, cx - w, cy - l);
        cairo_line_to(cr, cx + w, cy - l);
        cairo_line_to(cr, cx + w, cy - w);
        cairo_line_to(cr, cx + l, cy - w);
        cairo_line_to(cr, cx + l, cy + w);
        cairo_line_to(cr, cx + w, cy + w);
        cairo_line_to(cr, cx + w, cy + l);
        cairo_line_to(cr, cx - w, cy + l);
        cairo_line_to(cr, cx - w, cy + w);
        cairo_line_to(cr, cx - l, cy + w);
        cairo_line_to(cr, cx - l, cy - w);
        cairo_line_to(cr, cx - w, cy - w);
        cairo_close_path(cr);
        break;
    }
    }
}

void draw_symbol(cairo_t* cr, int colour, double cx, double cy, double s, double alpha) {
    const ShapePalette& p = palette(colour);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A faint drop shadow first, so the symbol stands off the body.
    symbol_path(cr, colour, cx + s * 0.03, cy + s * 0.05, s);
    // The shadow is offset 0.03s right and 0.05s down, and its opacity is tied to alpha, so fading
    // the symbol fades the shadow too.
    set_colour(cr, p.dark, 0.35 * alpha);
    cairo_fill(cr);
    symbol_path(cr, colour, cx, cy, s);
    set_colour(cr, mix(p.light, hex(0xffffff), 0.75), alpha);
    cairo_fill_preserve(cr);
    // The floor of 1.5 matters for a monster's forehead symbol: at s ≈ 14 the scaled width would
    // be 0.98.
    cairo_set_line_width(cr, std::max(1.5, s * 0.07));
    set_colour(cr, p.dark, alpha);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void draw_shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The pattern is set in scaled space, so the alpha-black centre fades to clear exactly on the
    // rx by ry ellipse.
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

} // namespace tarbell::content
