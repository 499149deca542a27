// Scenery behind the field: the three backgrounds, clouds, water waves,
// islands, trees, floating islands, the sun and the moon.
//
// A background is drawn 1024 x 1024 and centred on the 960 x 640 field, so
// its middle band (rows 192–831) is what a level shows; the rest covers
// taller screens. The water strips tile seamlessly from left to right, since
// the waves scroll by their own width.

#include "canvas.h"

#include <cmath>
#include <string>
#include <tuple>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int bg_size = 1024;

// Fills the whole w x h rectangle with a top-to-bottom gradient. Stop offsets are fractions of h,
// so an offset of 0.45 on a 1024 canvas falls near y 461, and colours blend between the stops.
void vertical_gradient(cairo_t* cr, double w, double h,
                       std::initializer_list<std::pair<double, Rgb>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    for (auto& [offset, colour] : stops)
        add_stop(p, offset, colour);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A band of rolling hills whose top lies around y, filled to the bottom.
void hills(cairo_t* cr, double w, double h, double y, double amplitude, int seed, Rgb colour,
           double alpha) {
    Random rnd(seed);
    // The ridge is the sum of two sine waves with random frequencies (cycles across the width) and
    // random phases. Weighted 0.6 and 0.4, they never exceed amplitude, so with y 760 and
    // amplitude 26 the ridge stays within 734 to 786.
    double f1 = rnd.uniform(2, 3), f2 = rnd.uniform(4, 6), p1 = rnd.uniform(0, 6), p2 = rnd.uniform(0, 6);
    // The outline starts at the bottom-left corner, follows the ridge in 257 points and comes back
    // along the bottom edge, so the fill covers everything under the ridge.
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= 256; ++i) {
        double x = w * i / 256.0, t = x / w * 2 * pi;
        cairo_line_to(cr, x, y - amplitude * (0.6 * std::sin(f1 * t + p1) + 0.4 * std::sin(f2 * t + p2)));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    set_colour(cr, colour, alpha);
    cairo_fill(cr);
}

void day_background(Output& out) {
    Canvas c(bg_size, bg_size);
    cairo_t* cr = c.cr();
    vertical_gradient(cr, bg_size, bg_size,
                      {{0.0, hex(0x3f9be8)}, {0.45, hex(0x8fd0fa)}, {0.8, hex(0xd8f2ff)},
                       {1.0, hex(0xf2fbff)}});
    // The bands are painted back to front: the first sits higher at 0.8 alpha, and the second lies
    // 40 pixels lower at 0.85 and overlaps its lower part.
    hills(cr, bg_size, bg_size, 760, 26, 3, hex(0xa8d8c8), 0.8);
    hills(cr, bg_size, bg_size, 800, 22, 4, hex(0x8fd19e), 0.85);
    out.picture("decorations/main_bg", c);
}

void night_background(Output& out) {
    Canvas c(bg_size, bg_size);
    cairo_t* cr = c.cr();
    vertical_gradient(cr, bg_size, bg_size,
                      {{0.0, hex(0x0b1033)}, {0.55, hex(0x1f2a6b)}, {1.0, hex(0x3c4a94)}});
    Random rnd(2024);
    // The 220 small dots are kept to the top 80 % of the canvas (y below 819), where the hills do
    // not cover them.
    for (int i = 0; i < 220; ++i) {
        double x = rnd.uniform(0, bg_size), y = rnd.uniform(0, bg_size * 0.8);
        double r = rnd.uniform(0.6, 2.0), a = rnd.uniform(0.4, 1.0);
        cairo_arc(cr, x, y, r, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 0.9, a);
        cairo_fill(cr);
    }
    // A few bigger twinkling stars.
    for (int i = 0; i < 14; ++i) {
        double x = rnd.uniform(20, bg_size - 20), y = rnd.uniform(150, bg_size * 0.7);
        double r = rnd.uniform(4, 7);
        cairo_move_to(cr, x, y - r);
        // Every control point is the star's centre, so each side bows inwards and the four corners
        // at distance r become thin points.
        cairo_curve_to(cr, x, y, x, y, x + r, y);
        cairo_curve_to(cr, x, y, x, y, x, y + r);
        cairo_curve_to(cr, x, y, x, y, x - r, y);
        cairo_curve_to(cr, x, y, x, y, x, y - r);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.9);
        cairo_fill(cr);
    }
    // These reuse seeds 3 and 4 from the day hills, set 10 and 5 pixels lower and fully opaque.
    hills(cr, bg_size, bg_size, 770, 26, 3, hex(0x27306b), 1);
    hills(cr, bg_size, bg_size, 805, 22, 4, hex(0x1a2250), 1);
    out.picture("decorations/main_bg_night", c);
}

void underwater_background(Output& out) {
    Canvas c(bg_size, bg_size);
    cairo_t* cr = c.cr();
    vertical_gradient(cr, bg_size, bg_size,
                      {{0.0, hex(0x4fd1e0)}, {0.4, hex(0x1a9bbd)}, {1.0, hex(0x0a4f7a)}});
    // Light falling in from above.
    Random rnd(31);
    // The one rnd feeds the rays, the sea grass and the bubbles in turn, so changing how many
    // values an earlier loop draws moves everything drawn after it.
    for (int i = 0; i < 7; ++i) {
        double x = rnd.uniform(0, bg_size), spread = rnd.uniform(30, 80);
        // Each ray is a trapezoid 0.6 x spread wide at the top and 2 x spread wide at the bottom,
        // with its bottom shifted 120 pixels right so every ray slants the same way. For example,
        // spread 50 gives widths of 30 and 100.
        cairo_move_to(cr, x - spread * 0.3, 0);
        cairo_line_to(cr, x + spread * 0.3, 0);
        cairo_line_to(cr, x + spread + 120, bg_size);
        cairo_line_to(cr, x - spread + 120, bg_size);
        cairo_close_path(cr);
        // A new pattern is made for each ray, fading from 0.22 alpha at the top to nothing at the
        // bottom edge.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, bg_size);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.22);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    hills(cr, bg_size, bg_size, 800, 18, 9, hex(0xd9c38a), 1);
    hills(cr, bg_size, bg_size, 815, 10, 10, hex(0xc4a96a), 1);
    // Sea grass.
    for (int i = 0; i < 26; ++i) {
        double x = rnd.uniform(0, bg_size), top = rnd.uniform(640, 760), sway = rnd.uniform(-25, 25);
        // Blades root at y 840, just below the shown band that ends at row 831, and rise to a top
        // between 640 and 760. sway bends the curve one way and then back.
        cairo_move_to(cr, x, 840);
        cairo_curve_to(cr, x + sway, 780, x - sway, top + 40, x + sway * 0.5, top);
        cairo_set_line_width(cr, rnd.uniform(4, 8));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        set_colour(cr, mix(hex(0x2e7d32), hex(0x66bb6a), rnd.uniform(0, 1)), 0.85);
        cairo_stroke(cr);
    }
    // Bubbles are stroked ring outlines only, scattered between y 100 and 800.
    for (int i = 0; i < 40; ++i) {
        cairo_arc(cr, rnd.uniform(0, bg_size), rnd.uniform(100, 800), rnd.uniform(2, 6), 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    out.picture("decorations/main_bg_underwater", c);
}

void cloud(Output& out, int n) {
    Canvas c(256, 128);
    cairo_t* cr = c.cr();
    Random rnd(40 + n);
    // Seven slots are enough because count is 4 + n % 3, which is at most 6. For n from 1 to 4 the
    // counts are 5, 6, 4 and 5.
    struct Puff { double x, y, r; } puffs[7];
    int count = 4 + n % 3;
    for (int i = 0; i < count; ++i) {
        // t is each puff's centre as an even fraction along the cloud, mapped to x between 30 and
        // 226. Radii shrink towards the ends by up to 30 % (a factor of 1 - 0.6 * 0.5 as t nears 0
        // or 1).
        double t = (i + 0.5) / count;
        double r = rnd.uniform(26, 40) * (1 - 0.6 * std::abs(t - 0.5));
        // Lifting each puff by 0.55 r keeps its bottom near y 84 + 0.45 r, so bigger puffs stand
        // taller over a roughly level base.
        puffs[i] = {30 + t * 196, 84 - r * 0.55 - rnd.uniform(0, 10), r};
    }
    auto shape = [&](double dy) {
        for (int i = 0; i < count; ++i) {
            // A new sub-path for each circle stops cairo_arc from joining it to the previous
            // circle with a straight line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, puffs[i].x, puffs[i].y + dy, puffs[i].r, 0, 2 * pi);
        }
        // A 26-pixel bar from the first puff centre to the last fills the dips between the puffs
        // and flattens the underside.
        cairo_rectangle(cr, puffs[0].x, 70 + dy, puffs[count - 1].x - puffs[0].x, 26);
    };
    // Non-zero winding keeps the overlapping circles and the bar filled. Even-odd would leave
    // holes where they overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The shadow is the same shape 4 pixels lower in a translucent fill. cairo_fill clears the
    // path, so shape(0) then builds the body fresh and lays it over the shadow.
    shape(4);
    cairo_set_source_rgba(cr, 0.55, 0.7, 0.9, 0.35);
    cairo_fill(cr);
    shape(0);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 20, 0, 100);
    add_stop(p, 0, hex(0xffffff));
    add_stop(p, 1, hex(0xdfeefc));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    out.picture("decorations/cloud" + std::to_string(n), c);
}

// The water strips, back to front: the first two lie behind the field and
// are nearly opaque; the third passes in front of the shapes and lets them
// show through, so a shape that sinks looks under water. Each strip's crest
// runs 12-32 pixels below its top edge.
constexpr int water_height = 128;
const Rgb water_tops[3] = {hex(0xa9ecff), hex(0x5ccaf5), hex(0x3fb0e8)};
const Rgb water_deeps[3] = {hex(0x3a9ad8), hex(0x2280c4), hex(0x1767b0)};
constexpr double water_alphas[3] = {0.85, 0.9, 0.42};
constexpr double water_alpha_gain = 0.1; // more opaque towards the bottom edge

void water(Output& out, int n) {
    // i = n - 1 indexes the three-entry colour and alpha tables, so n must be 1 to 3.
    const int w = 1024, h = water_height;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const int i = n - 1;
    // Whole numbers of waves across the width, so the strip tiles.
    const int c1 = 6 + i * 2, c2 = 13 + i * 3;
    auto surface = [&](double x) {
        double t = x / w * 2 * pi;
        // A base of 22 with swings of 7 and 3 bounds the surface to 12 to 32. The phases i and 2i
        // differ for each strip.
        return 22 + 7 * std::sin(c1 * t + i) + 3 * std::sin(c2 * t + 2 * i);
    };
    cairo_move_to(cr, 0, h);
    // 1024 is a multiple of 4, so the last point lands exactly on x = w.
    for (int x = 0; x <= w; x += 4)
        cairo_line_to(cr, x, surface(x));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    // The gradient starts at y 10, just above the highest crest. Its alpha rises by
    // water_alpha_gain towards the bottom: 0.9 to 1.0 for the middle strip, 0.42 to 0.52 for the
    // front strip.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 10, 0, h);
    add_stop(p, 0, water_tops[i], water_alphas[i]);
    add_stop(p, 1, water_deeps[i], water_alphas[i] + water_alpha_gain);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The foam line along the crest.
    for (int x = 0; x <= w; x += 4) {
        // The foam is an open polyline 1.5 pixels below the surface. At width 3 it covers from the
        // surface line down to 3 pixels inside the water.
        if (x == 0)
            cairo_move_to(cr, x, surface(x) + 1.5);
        else
            cairo_line_to(cr, x, surface(x) + 1.5);
    }
    cairo_set_line_width(cr, 3);
    // The front strip, the most transparent of the three, gets the stronger foam line.
    cairo_set_source_rgba(cr, 1, 1, 1, i == 2 ? 0.85 : 0.7);
    cairo_stroke(cr);
    out.picture("decorations/water" + std::to_string(n), c);
}

// Below the strips, stretched sideways by the water scene: the deep water
// behind the field ("water_deep", opaque, darkening downwards) and the veil
// in front of it ("water_veil"), which starts exactly as the front strip's
// bottom row ends.
void water_depths(Output& out) {
    {
        // The top stop is the middle strip's deep colour, which that strip reaches at full alpha
        // (0.9 + 0.1) on its bottom row, so the opaque deep water joins it without a visible
        // change.
        Canvas c(8, 256);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 256);
        add_stop(p, 0, water_deeps[1]);
        add_stop(p, 1, hex(0x0b3f7a));
        cairo_rectangle(c.cr(), 0, 0, 8, 256);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        cairo_pattern_destroy(p);
        out.picture("decorations/water_deep", c);
    }
    {
        Canvas c(8, 256);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 256);
        add_stop(p, 0, water_deeps[2], water_alphas[2] + water_alpha_gain);
        add_stop(p, 1, hex(0x0e4a8c), 0.62);
        cairo_rectangle(c.cr(), 0, 0, 8, 256);
        cairo_set_source(c.cr(), p);
        cairo_fill(c.cr());
        cairo_pattern_destroy(p);
        out.picture("decorations/water_veil", c);
    }
}

void grass_top(cairo_t* cr, Random& rnd, double x0, double x1, std::function<double(double)> top) {
    // Blades stand every 7 pixels between x0 and x1. Each is a triangle with its base 4 pixels
    // below the top line and its tip 4 to 9 pixels above, jittered sideways. All blades share one
    // path and are filled once.
    for (double x = x0; x <= x1; x += 7) {
        double y = top(x);
        cairo_move_to(cr, x - 3, y + 4);
        cairo_line_to(cr, x + rnd.uniform(-2, 2), y - rnd.uniform(4, 9));
        cairo_line_to(cr, x + 3, y + 4);
        cairo_close_path(cr);
    }
    set_colour(cr, hex(0x7cc443));
    cairo_fill(cr);
}

void island(Output& out, int n) {
    const int w = 512, h = 256;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    Random rnd(70 + n);
    // Island 1 has the higher peak and a parabolic profile (exponent 2). Island 2 is lower and
    // flatter on top (exponent 3.2).
    const double peak = n == 1 ? 70 : 95, flat = n == 1 ? 1.0 : 1.6;
    auto top = [&](double x) {
        double u = (x - w / 2.0) / (w / 2.0);
        // u is -1 at the left edge, 0 in the middle and 1 at the right edge. For island 1 the top
        // sits at 70 in the middle and at 70 + 186 * 0.9 ≈ 237 at the edges, with a ±6 ripple
        // added.
        return peak + (h - peak) * std::pow(std::abs(u), 2.0 * flat) * 0.9 + 6 * std::sin(x / 23.0 + n);
    };
    // Earth, then grass over it.
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 4)
        cairo_line_to(cr, x, top(x) + 14);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    set_colour(cr, hex(0x8d6e4a));
    cairo_fill(cr);
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 4)
        cairo_line_to(cr, x, top(x));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    // The grass gradient runs from the peak down to the bottom edge, so its lightest part meets
    // the highest ground.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, peak, 0, h);
    add_stop(g, 0, hex(0x8bd450));
    add_stop(g, 1, hex(0x3f8f2c));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    grass_top(cr, rnd, 4, w - 4, top);
    // Flowers.
    static const Rgb petals[3] = {hex(0xff6f91), hex(0xfff176), hex(0xffffff)};
    for (int i = 0; i < 18; ++i) {
        // Flowers sit 14 to 60 pixels below the grass line. One that would land within 8 pixels of
        // the bottom edge is skipped, though its random values have already been drawn.
        double x = rnd.uniform(40, w - 40), y = top(x) + rnd.uniform(14, 60);
        if (y > h - 8)
            continue;
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * pi / 5;
            // Five petals lie 72 degrees apart at 3.2 pixels from the centre, coloured in turn by
            // i % 3, with a centre dot drawn over them.
            cairo_arc(cr, x + 3.2 * std::cos(a), y + 3.2 * std::sin(a), 2.6, 0, 2 * pi);
            set_colour(cr, petals[i % 3]);
            cairo_fill(cr);
        }
        cairo_arc(cr, x, y, 2, 0, 2 * pi);
        set_colour(cr, hex(0xffb300));
        cairo_fill(cr);
    }
    out.picture("decorations/island" + std::to_string(n), c);
}

void tree(Output& out, int n) {
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    const double cx = 128;
    // Trunk.
    cairo_move_to(cr, cx - 14, 256);
    // The trunk rises from the bottom edge to y 120. It is 28 pixels wide at the base and 12 at
    // the top, and fill_preserve lets the same path be filled and then outlined.
    cairo_curve_to(cr, cx - 10, 200, cx - 8, 160, cx - 6, 120);
    cairo_line_to(cr, cx + 6, 120);
    cairo_curve_to(cr, cx + 8, 160, cx + 10, 200, cx + 14, 256);
    cairo_close_path(cr);
    set_colour(cr, hex(0x8d5a34));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    set_colour(cr, hex(0x5a3519));
    cairo_stroke(cr);
    if (n == 1) {
        // A round leafy crown.
        static const double blobs[][3] = {{128, 88, 58}, {82, 118, 40}, {174, 118, 40},
                                          {100, 58, 40}, {156, 60, 40}, {128, 130, 42}};
        for (const auto& b : blobs) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, b[0], b[1], b[2], 0, 2 * pi);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Outline first and the leaves over it, so only the outer edge shows.
        cairo_path_t* crown = cairo_copy_path(cr);
        cairo_set_line_width(cr, 6);
        set_colour(cr, hex(0x1f5e27));
        cairo_stroke(cr);
        cairo_append_path(cr, crown);
        cairo_pattern_t* g = cairo_pattern_create_radial(110, 60, 10, 128, 100, 100);
        add_stop(g, 0, hex(0x9be15d));
        add_stop(g, 1, hex(0x2e8b3a));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_path_destroy(crown);
        // Apples.
        static const double apples[][2] = {{96, 92}, {150, 74}, {166, 126}, {112, 134}, {132, 52}};
        for (const auto& a : apples) {
            cairo_arc(cr, a[0], a[1], 6, 0, 2 * pi);
            set_colour(cr, hex(0xe53935));
            cairo_fill(cr);
            // A small highlight sits 2 pixels up and to the left of each apple's centre.
            cairo_arc(cr, a[0] - 2, a[1] - 2, 1.8, 0, 2 * pi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
            cairo_fill(cr);
        }
    } else {
        // A fir of three rounded tiers.
        for (int t = 0; t < 3; ++t) {
            // The tiers are built from the bottom up, with bases 175, 130 and 85, half-widths 78,
            // 60 and 42, and tips 105, 60 and 15. Each higher tier is drawn over the one below.
            double base = 175 - t * 45, half = 78 - t * 18, tip = base - 70;
            cairo_move_to(cr, cx - half, base);
            cairo_curve_to(cr, cx - half * 0.5, base - 22, cx - 12, tip + 14, cx, tip);
            cairo_curve_to(cr, cx + 12, tip + 14, cx + half * 0.5, base - 22, cx + half, base);
            cairo_curve_to(cr, cx + half * 0.4, base + 8, cx - half * 0.4, base + 8, cx - half, base);
            cairo_close_path(cr);
            // A left-to-right gradient that spans just this tier's width.
            cairo_pattern_t* g = cairo_pattern_create_linear(cx - half, 0, cx + half, 0);
            add_stop(g, 0, hex(0x66bb6a));
            add_stop(g, 1, hex(0x1b5e20));
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            cairo_set_line_width(cr, 3);
            set_colour(cr, hex(0x124016));
            cairo_stroke(cr);
        }
    }
    out.picture("decorations/tree" + std::to_string(n), c);
}

void sky_island(Output& out, int n) {
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    Random rnd(90 + n);
    const double cx = 128, top = 104, half = n == 1 ? 100 : 84;
    // The rock underneath, tapering to a point.
    cairo_move_to(cr, cx - half, top);
    // The rock's point lands at y 236, shifted 6 pixels right for island 1 and 10 pixels left for
    // island 2.
    cairo_curve_to(cr, cx - half * 0.8, top + 50, cx - 30, top + 90, cx + (n == 1 ? 6 : -10), 236);
    cairo_curve_to(cr, cx + 30, top + 90, cx + half * 0.8, top + 50, cx + half, top);
    cairo_close_path(cr);
    cairo_pattern_t* rock = cairo_pattern_create_linear(0, top, 0, 236);
    add_stop(rock, 0, hex(0xa1887f));
    add_stop(rock, 1, hex(0x5d4037));
    cairo_set_source(cr, rock);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(rock);
    cairo_set_line_width(cr, 3);
    set_colour(cr, hex(0x3e2723));
    cairo_stroke(cr);
    // Six short crack strokes fall within the middle 60 % of the rock's width, 20 to 90 pixels
    // below the top.
    for (int i = 0; i < 6; ++i) {
        double x = cx + rnd.uniform(-half * 0.6, half * 0.6), y = top + rnd.uniform(20, 70);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rnd.uniform(-8, 8), y + rnd.uniform(8, 18));
        set_colour(cr, hex(0x4e342e), 0.7);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // The grassy top.
    cairo_save(cr);
    cairo_translate(cr, cx, top);
    // Under this scale the unit circle becomes an ellipse half + 6 wide and 20 tall on each side
    // of the centre. The path keeps that shape after cairo_restore, but the stroke below is drawn
    // without the scale, at the width of 2 left by the cracks, so the outline is not stretched.
    cairo_scale(cr, half + 6, 20);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_restore(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top - 20, 0, top + 20);
    add_stop(g, 0, hex(0xa5e36b));
    add_stop(g, 1, hex(0x4caf50));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set_colour(cr, hex(0x2e7d32));
    cairo_stroke(cr);
    if (n == 1) {
        // A bush and a flower on top.
        for (double bx : {-40.0, -20.0, 0.0}) {
            // Three overlapping circles centred at cx - 30, cx - 10 and cx + 10. Each is filled
            // and outlined before the next, so each later circle's fill covers part of the one
            // before it.
            cairo_arc(cr, cx + bx + 10, top - 14, 18, 0, 2 * pi);
            set_colour(cr, hex(0x43a047));
            cairo_fill_preserve(cr);
            set_colour(cr, hex(0x1b5e20));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        cairo_arc(cr, cx + 50, top - 10, 5, 0, 2 * pi);
        set_colour(cr, hex(0xff6f91));
        cairo_fill(cr);
    } else {
        // A little waterfall off the rim.
        cairo_move_to(cr, cx + half - 10, top + 6);
        cairo_curve_to(cr, cx + half + 6, top + 20, cx + half + 4, top + 90, cx + half + 8, 250);
        cairo_set_line_width(cr, 9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(cr, 0.6, 0.88, 1, 0.8);
        cairo_stroke(cr);
        // In cairo's downward y, angles π to 2π run across the top of the circle, so this fills an
        // upper half-disc resting on the grass.
        cairo_arc(cr, cx - 30, top - 8, 12, pi, 2 * pi);
        set_colour(cr, hex(0x9e9e9e));
        cairo_fill(cr);
    }
    out.picture("decorations/sky_island" + std::to_string(n), c);
}

void sun(Output& out) {
    Canvas c(256, 256);
    cairo_t* cr = c.cr();
    const double cx = 128, cy = 128, r = 52;
    // The glow starts at the disc's edge (radius 52) and fades to nothing at 126, just inside the
    // canvas's 128-pixel half-width.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r, cx, cy, 126);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.6, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.95, 0.6, 0);
    cairo_arc(cr, cx, cy, 126, 0, 2 * pi);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    for (int i = 0; i < 12; ++i) {
        // Twelve rays lie 30 degrees apart, alternating 100 and 86 pixels long. Each base spans
        // ±0.13 radians at radius 48, 4 pixels inside the disc, so the disc drawn next hides the
        // joints.
        double a = i * pi / 6, len = i % 2 ? 86 : 100;
        cairo_move_to(cr, cx + (r - 4) * std::cos(a - 0.13), cy + (r - 4) * std::sin(a - 0.13));
        cairo_line_to(cr, cx + len * std::cos(a), cy + len * std::sin(a));
        cairo_line_to(cr, cx + (r - 4) * std::cos(a + 0.13), cy + (r - 4) * std::sin(a + 0.13));
        cairo_close_path(cr);
        set_colour(cr, hex(0xffca28));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx - 18, cy - 18, 4, cx, cy, r);
    add_stop(disc, 0, hex(0xfff9c4));
    add_stop(disc, 1, hex(0xffb300));
    cairo_set_source(cr, disc);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(disc);
    cairo_set_line_width(cr, 3);
    set_colour(cr, hex(0xef8f00));
    cairo_stroke(cr);
    // A content face.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    set_colour(cr, hex(0x8a4b00));
    for (int side : {-1, 1}) {
        // The eyes are upper arcs of small circles 18 pixels either side of centre. The mouth
        // below is the lower arc of a radius-20 circle centred 6 pixels low.
        cairo_arc(cr, cx + side * 18, cy - 6, 7, pi * 1.15, pi * 1.85);
        cairo_stroke(cr);
    }
    cairo_arc(cr, cx, cy + 6, 20, pi * 0.2, pi * 0.8);
    cairo_stroke(cr);
    for (int side : {-1, 1}) {
        // Translucent cheeks sit 32 pixels either side of centre.
        cairo_arc(cr, cx + side * 32, cy + 12, 7, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 0.45, 0.35, 0.4);
        cairo_fill(cr);
    }
    out.picture("decorations/sun", c);
}

void moon(Output& out) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    const double cx = 64, cy = 64, r = 40;
    // The glow is painted straight onto the canvas before the group, so the erase below leaves it
    // untouched.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r, cx, cy, 62);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.85, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 0.85, 0);
    cairo_arc(cr, cx, cy, 62, 0, 2 * pi);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // The crescent: the disc less a disc shifted to the upper right.
    cairo_push_group(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx - 14, cy - 10, 4, cx, cy, r);
    add_stop(disc, 0, hex(0xfffde7));
    add_stop(disc, 1, hex(0xf5d76e));
    cairo_set_source(cr, disc);
    cairo_fill(cr);
    cairo_pattern_destroy(disc);
    // The craters sit on the left and lower parts of the disc, which the cut-out leaves in place.
    for (auto [x, y, rr] : {std::tuple{cx - 18.0, cy + 14.0, 5.0}, {cx - 24.0, cy - 8.0, 3.5},
                            {cx - 8.0, cy + 26.0, 3.0}}) {
        cairo_arc(cr, x, y, rr, 0, 2 * pi);
        cairo_set_source_rgba(cr, 0.85, 0.7, 0.35, 0.5);
        cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The cut-out circle is centred at (84, 52) with radius 35.2, leaving a crescent that opens to
    // the upper right.
    cairo_arc(cr, cx + 20, cy - 12, r * 0.88, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    out.picture("decorations/moon", c);
}

} // namespace

// Draws every scenery picture in a fixed order. water takes n from 1 to 3 only, since n - 1
// indexes its three-entry tables.
void draw_scenery(Output& out) {
    day_background(out);
    night_background(out);
    underwater_background(out);
    for (int n = 1; n <= 4; ++n)
        cloud(out, n);
    for (int n = 1; n <= 3; ++n)
        water(out, n);
    water_depths(out);
    for (int n = 1; n <= 2; ++n) {
        island(out, n);
        tree(out, n);
        sky_island(out, n);
    }
    sun(out);
    moon(out);
}

} // namespace tarbell::content
