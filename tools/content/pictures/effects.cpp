// Effects: the link between two shapes, the lightning bolt, the charge that
// marks a lightning shape, and the fish.
//
// Frame names (what the effect animations select):
//   "shapes/links.atlas"      "link_0".."link_3" (a looping ripple) and
//                             "link_death_0".."link_death_3" (the link snaps
//                             and fades); 65 x 20, since a link is stretched
//                             to its length / 65
//   "shapes/lightning.atlas"  "bolt_0".."bolt_3"; 115 x 48, stretched to the
//                             distance / 115
//   "shapes/bomb.atlas"       "bomb_0".."bomb_3"; 96 x 96, drawn over the
//                             shape, its middle left clear so the colour's
//                             symbol still shows
//   "shapes/fish.atlas"       "fish_0".."fish_5", a swim cycle; 160 x 124,
//                             facing left with the open mouth 33 pixels ahead
//                             of the centre and 27 below it, where it eats

#include "shape_art.h"

#include <cmath>
#include <string>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;

// numbered("link_", 2) gives "link_2".
std::string numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

// phase shifts the coil by a fraction of its wavelength, gap opens a clear break at the middle,
// and alpha scales the opacity of all three strokes. Save and restore confine the clip to this
// call.
void link_band(cairo_t* cr, double w, double h, double phase, double gap, double alpha) {
    const double cy = h / 2;
    cairo_save(cr);
    if (gap > 0) {
        // The snapped halves pull back towards their shapes.
        cairo_rectangle(cr, 0, 0, w / 2 - gap / 2, h);
        cairo_rectangle(cr, w / 2 + gap / 2, 0, w / 2 - gap / 2, h);
        cairo_clip(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Soft glow, then the band, then a coil running along it.
    cairo_move_to(cr, 3, cy);
    cairo_line_to(cr, w - 3, cy);
    cairo_set_line_width(cr, 14);
    cairo_set_source_rgba(cr, 1, 0.95, 0.6, 0.25 * alpha);
    cairo_stroke(cr);
    cairo_move_to(cr, 3, cy);
    cairo_line_to(cr, w - 3, cy);
    cairo_set_line_width(cr, 7);
    cairo_set_source_rgba(cr, 1, 0.98, 0.85, 0.95 * alpha);
    cairo_stroke(cr);
    // The wavelength is a third of the width, so three waves fit across. Phase steps of 0.25 move
    // the coil a quarter wave per frame, and the fourth frame leads back into the first.
    const double period = w / 3;
    for (int i = 0; i <= 130; ++i) {
        // 131 points from x 2 to w - 2 trace a sine of amplitude 3.2 around the middle line.
        double x = 2 + (w - 4) * i / 130.0;
        double y = cy + 3.2 * std::sin(2 * pi * (x / period + phase));
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 0.95, 0.6, 0.1, 0.9 * alpha);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void links(Output& out) {
    std::vector<FrameSpec> frames;
    for (int f = 0; f < 4; ++f)
        frames.push_back({numbered("link_", f), 65, 20, [f](cairo_t* cr, double w, double h) {
                              link_band(cr, w, h, f / 4.0, 0, 1);
                          }});
    // Each death frame widens the break and lowers the opacity together, indexed by f. Being
    // static, the arrays are reachable from the lambdas without being captured.
    static const double gaps[4] = {4, 14, 28, 44};
    static const double fades[4] = {0.9, 0.7, 0.45, 0.2};
    for (int f = 0; f < 4; ++f)
        frames.push_back({numbered("link_death_", f), 65, 20, [f](cairo_t* cr, double w, double h) {
                              link_band(cr, w, h, 0, gaps[f], fades[f]);
                          }});
    out.atlas("shapes/links", 512, 64, frames);
}

// A jagged path from (x0, y0) to (x1, y1).
void jagged(cairo_t* cr, Random& rnd, double x0, double y0, double x1, double y1, int segments,
            double spread) {
    cairo_move_to(cr, x0, y0);
    for (int i = 1; i < segments; ++i) {
        double t = double(i) / segments;
        double taper = std::sin(pi * t);
        cairo_line_to(cr, x0 + (x1 - x0) * t + rnd.uniform(-2, 2),
                      y0 + (y1 - y0) * t + rnd.uniform(-spread, spread) * taper);
    }
    cairo_line_to(cr, x1, y1);
}

// Draws three passes of the same path: a faint wide halo at 4 times the width, a brighter one at
// twice the width, then a white core. Each cairo_stroke clears the path, so a copy is appended
// before the second and third passes. The path is consumed on return.
void glow_stroke(cairo_t* cr, double width) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_line_width(cr, width * 4);
    cairo_set_source_rgba(cr, 0.4, 0.8, 1, 0.25);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, width * 2);
    cairo_set_source_rgba(cr, 0.6, 0.95, 1, 0.7);
    cairo_stroke(cr);
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

void lightning(Output& out) {
    std::vector<FrameSpec> frames;
    for (int f = 0; f < 4; ++f)
        frames.push_back({numbered("bolt_", f), 115, 48, [f](cairo_t* cr, double w, double h) {
                              // Each frame has its own fixed seed, so the four bolts differ.
                              Random rnd(500 + f * 31);
                              // The main bolt runs across the 115-pixel frame at mid-height, 24.
                              // Its middle wanders up to 13 pixels up or down.
                              jagged(cr, rnd, 3, h / 2, w - 3, h / 2, 9, 13);
                              glow_stroke(cr, 2.6);
                              // A short fork.
                              double fx = rnd.uniform(30, 70);
                              jagged(cr, rnd, fx, h / 2, fx + 22, h / 2 + (f % 2 ? 14 : -14), 3, 4);
                              glow_stroke(cr, 1.3);
                          }});
    out.atlas("shapes/lightning", 512, 64, frames);
}

void bolt_glyph(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx + 0.15 * s, cy - 0.5 * s);
    cairo_line_to(cr, cx - 0.3 * s, cy + 0.08 * s);
    cairo_line_to(cr, cx - 0.02 * s, cy + 0.08 * s);
    cairo_line_to(cr, cx - 0.15 * s, cy + 0.5 * s);
    cairo_line_to(cr, cx + 0.3 * s, cy - 0.1 * s);
    cairo_line_to(cr, cx + 0.02 * s, cy - 0.1 * s);
    cairo_close_path(cr);
}

void bomb(Output& out) {
    std::vector<FrameSpec> frames;
    for (int f = 0; f < 4; ++f)
        frames.push_back({numbered("bomb_", f), 96, 96, [f](cairo_t* cr, double w, double h) {
                              // A radius of 39 keeps the arcs 9 pixels inside the 96-pixel frame.
                              const double cx = w / 2, cy = h / 2, r = 39;
                              Random rnd(900 + f * 17);
                              // Crackling arcs around the rim.
                              for (int k = 0; k < 3; ++k) {
                                  // The three arcs are each 1.1 radians long and start 2.1 radians
                                  // apart. All of them advance 0.7 radians per frame.
                                  double a0 = (f * 0.7 + k * 2.1), a1 = a0 + 1.1;
                                  // With no current point, the first cairo_line_to acts as a move,
                                  // so no line joins the arc to an earlier path.
                                  cairo_new_path(cr);
                                  for (int i = 0; i <= 10; ++i) {
                                      double a = a0 + (a1 - a0) * i / 10;
                                      // i % 10 is zero only at i 0 and 10, so both ends of an arc
                                      // sit exactly on radius r. The inner points jitter by up to
                                      // 3.5.
                                      double rr = r + (i % 10 ? rnd.uniform(-3.5, 3.5) : 0);
                                      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
                                  }
                                  glow_stroke(cr, 1.6);
                              }
                              // The badge: a yellow disc with a bolt.
                              const double bx = w - 17, by = 17, br = 13 + (f % 2) * 0.8;
                              cairo_arc(cr, bx, by, br + 4, 0, 2 * pi);
                              cairo_set_source_rgba(cr, 1, 0.95, 0.5, 0.35);
                              cairo_fill(cr);
                              cairo_arc(cr, bx, by, br, 0, 2 * pi);
                              set_colour(cr, hex(0xffd740));
                              cairo_fill_preserve(cr);
                              cairo_set_line_width(cr, 2.2);
                              set_colour(cr, hex(0x3e2723));
                              cairo_stroke(cr);
                              // A bolt scale of 1.5 radii, 19.5 pixels on even frames, keeps the
                              // glyph inside the disc.
                              bolt_glyph(cr, bx, by, br * 1.5);
                              set_colour(cr, hex(0x3e2723));
                              cairo_fill(cr);
                          }});
    out.atlas("shapes/bomb", 512, 128, frames);
}

void fish_frame(cairo_t* cr, int f, double w, double h) {
    // Six frames cover one full sine cycle, so the swim loops.
    const double phase = 2 * pi * f / 6;
    const double cx = 80, cy = 58, rx = 48, ry = 34;
    const Rgb body = hex(0x26c6da), deep = hex(0x00838f), belly = hex(0xe0f7fa);
    const Rgb fin = hex(0xff7043), fin_dark = hex(0xbf360c), ink = hex(0x102a30);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Tail, swinging.
    double swing = 0.35 * std::sin(phase);
    cairo_save(cr);
    // The tail pivots at x 122, 6 pixels inside the body's right end at 128, so its root is hidden
    // once the body is drawn over it. It swings up to 0.35 radians either way.
    cairo_translate(cr, cx + rx - 6, cy);
    cairo_rotate(cr, swing);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 14, -8, 22, -26, 30, -30);
    cairo_curve_to(cr, 26, -10, 26, 10, 30, 30);
    cairo_curve_to(cr, 22, 26, 14, 8, 0, 0);
    cairo_close_path(cr);
    set_colour(cr, fin);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.2);
    set_colour(cr, fin_dark);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Dorsal fin.
    cairo_move_to(cr, cx - 22, cy - ry + 4);
    cairo_curve_to(cr, cx - 10, cy - ry - 20, cx + 18, cy - ry - 18 + 3 * std::sin(phase),
                   cx + 30, cy - ry + 8);
    cairo_close_path(cr);
    set_colour(cr, fin);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.2);
    set_colour(cr, fin_dark);
    cairo_stroke(cr);
    // Body.
    cairo_save(cr);
    // The unit circle is scaled to a 48 x 34 ellipse. Restoring before the fill keeps the gradient
    // coordinates unscaled.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_restore(cr);
    // The gradient runs from the body's top, y 24, to its bottom, y 92.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cy - ry, 0, cy + ry);
    add_stop(fill, 0, deep);
    add_stop(fill, 0.45, body);
    add_stop(fill, 0.8, belly);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // Stripes.
    for (int i = 0; i < 3; ++i) {
        double x = cx + 2 + i * 16;
        cairo_move_to(cr, x, cy - ry);
        cairo_curve_to(cr, x - 8, cy - 10, x - 8, cy + 10, x, cy + ry);
        cairo_set_line_width(cr, 5);
        set_colour(cr, deep, 0.45);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    cairo_set_line_width(cr, 2.6);
    set_colour(cr, ink);
    cairo_stroke(cr);
    // The open mouth, low at the front.
    const double mx = w / 2 - 33, my = h / 2 + 27;
    cairo_move_to(cr, cx - rx + 8, my - 14);
    cairo_curve_to(cr, mx - 8, my - 10, mx - 10, my + 2, mx - 4, my + 5);
    cairo_curve_to(cr, mx + 4, my + 9, mx + 16, my + 2, mx + 20, my - 6);
    cairo_close_path(cr);
    set_colour(cr, hex(0x7a1030));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.4);
    set_colour(cr, ink);
    cairo_stroke(cr);
    // Pectoral fin, flapping.
    cairo_save(cr);
    // A unit circle centred at (1, 0) and scaled 14 x 7 becomes an ellipse 28 pixels long. It
    // starts at the pivot, so the fin hinges at its root. It rotates 0.5 plus or minus 0.3
    // radians, out of step with the tail by 1 radian.
    cairo_translate(cr, cx + 2, cy + 8);
    cairo_rotate(cr, 0.5 + 0.3 * std::sin(phase + 1));
    cairo_scale(cr, 14, 7);
    cairo_arc(cr, 1, 0, 1, 0, 2 * pi);
    cairo_restore(cr);
    set_colour(cr, fin);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.8);
    set_colour(cr, fin_dark);
    cairo_stroke(cr);
    // Eye.
    const double ex = cx - 26, ey = cy - 10;
    cairo_arc(cr, ex, ey, 10, 0, 2 * pi);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    set_colour(cr, ink);
    cairo_stroke(cr);
    cairo_arc(cr, ex - 3, ey + 1, 5, 0, 2 * pi);
    set_colour(cr, ink);
    cairo_fill(cr);
    cairo_arc(cr, ex - 4.5, ey - 1, 1.8, 0, 2 * pi);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // Shine on the back.
    cairo_save(cr);
    // The fill happens while the scale is active. It is a fill, not a stroke, so no line width is
    // stretched.
    cairo_translate(cr, cx - 8, cy - ry + 10);
    cairo_scale(cr, 18, 4.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
}

void fish(Output& out) {
    std::vector<FrameSpec> frames;
    // Six 160 x 124 frames go into a 512 x 256 atlas.
    for (int f = 0; f < 6; ++f)
        frames.push_back({numbered("fish_", f), 160, 124, [f](cairo_t* cr, double w, double h) {
                              fish_frame(cr, f, w, h);
                          }});
    out.atlas("shapes/fish", 512, 256, frames);
}

} // namespace

void draw_effects(Output& out) {
    links(out);
    lightning(out);
    bomb(out);
    fish(out);
}

} // namespace tarbell::content
