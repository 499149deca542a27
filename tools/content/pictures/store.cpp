// Pictures of the store, the Zen store and the best-scores screen.
//
// "store/purchase1" .. "store/purchase6" (112 x 112) are the packs' pictures:
// a speech bubble with a heart (say hello), one, three and a heap of mana
// drops, the Zen circle with a drop, and the endless loop of mana.
// "store/card" and "store/card_hover" (272 x 184) the card a pack sits on,
// "store/price" (156 x 44) the green plate its label is written on,
// "store/row" (360 x 46) a line of the best scores, "store/row_highlight"
// (376 x 58) the golden rim behind a line of this computer's players, and
// "store/badge_standard", "store/badge_zen" (52 x 52) the two columns' marks.

#include "canvas.h"

#include <cmath>
#include <string>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;
// Shared outline colour: the drops, hearts and star badge are edged with it, both Zen circles use
// it as their wide under-stroke, and it is the card's shadow and the price plate's rim.
const Rgb ink = hex(0x23325c);
// The two ends of each drop's vertical gradient, light at the tip and dark at the round bottom;
// mana_light also starts the endless loop's gradient.
const Rgb mana_light = hex(0x8fd8ff);
const Rgb mana_dark = hex(0x1f63d6);

// A mana drop with its point up, centred at (x, y) with radius r.
void drop(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    // The outline runs from the tip 1.9r above the centre, curves out to (x + r, y), follows the
    // lower half circle (y down, so angles 0 to pi pass through the bottom at y + r) and curves
    // back to the tip; with r = 24 the drop is 69.6 px tall, 45.6 of them above the centre.
    cairo_move_to(cr, x, y - 1.9 * r);
    cairo_curve_to(cr, x + 0.35 * r, y - 1.2 * r, x + r, y - 0.6 * r, x + r, y);
    cairo_arc(cr, x, y, r, 0, pi);
    cairo_curve_to(cr, x - r, y - 0.6 * r, x - 0.35 * r, y - 1.2 * r, x, y - 1.9 * r);
    cairo_close_path(cr);
    // The gradient spans exactly the drop's height, from the tip at y - 1.9r to the bottom at y +
    // r, so every drop shades the same way whatever its size.
    fill_vertical_gradient(cr, y - 1.9 * r, y + r, mana_light, mana_dark);
    // The outline grows with the drop but never falls below 2 px: r = 16 gives 2.56, r = 11 would
    // give 1.76 and is raised to 2.
    cairo_set_line_width(cr, std::max(2.0, r * 0.16));
    set_colour(cr, ink);
    cairo_stroke(cr);
    // The shine.
    cairo_arc(cr, x - 0.38 * r, y - 0.15 * r, 0.22 * r, 0, 2 * pi);
    // The small highlight sits left of and a little above the centre, inside the round lower part.
    set_colour(cr, hex(0xffffff), 0.75);
    cairo_fill(cr);
}

void sparkle(cairo_t* cr, double x, double y, double r, Rgb colour) {
    // A four-pointed star: each curve runs from one tip to the next with both control points at
    // 0.15r from the centre on the diagonal, which pinches the sides into thin points. It is
    // filled only, with no outline.
    cairo_move_to(cr, x, y - r);
    cairo_curve_to(cr, x + 0.15 * r, y - 0.15 * r, x + 0.15 * r, y - 0.15 * r, x + r, y);
    cairo_curve_to(cr, x + 0.15 * r, y + 0.15 * r, x + 0.15 * r, y + 0.15 * r, x, y + r);
    cairo_curve_to(cr, x - 0.15 * r, y + 0.15 * r, x - 0.15 * r, y + 0.15 * r, x - r, y);
    cairo_curve_to(cr, x - 0.15 * r, y - 0.15 * r, x - 0.15 * r, y - 0.15 * r, x, y - r);
    cairo_close_path(cr);
    set_colour(cr, colour);
    cairo_fill(cr);
}

// A soft round glow behind a pack's picture.
void glow(cairo_t* cr, double x, double y, double r, Rgb colour) {
    // Alpha falls from 0.55 at the centre to 0 at radius r, and the arc limits painting to that
    // circle; with r = 54 on a 112-pixel canvas centred at 56 the glow ends 2 px from each edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    add_stop(p, 0, colour, 0.55);
    add_stop(p, 1, colour, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void heart(cairo_t* cr, double x, double y, double s) {
    // Starts at the bottom point y + 0.9s, and the two mirrored curves meet in the notch at y -
    // 0.4s; the line width stays 3 px whatever s is.
    cairo_move_to(cr, x, y + 0.9 * s);
    cairo_curve_to(cr, x - 1.3 * s, y, x - 0.9 * s, y - 1.0 * s, x, y - 0.4 * s);
    cairo_curve_to(cr, x + 0.9 * s, y - 1.0 * s, x + 1.3 * s, y, x, y + 0.9 * s);
    cairo_close_path(cr);
    fill_vertical_gradient(cr, y - s, y + s, hex(0xff8a9a), hex(0xe0304f));
    cairo_set_line_width(cr, 3);
    set_colour(cr, ink);
    cairo_stroke(cr);
}

void purchase_hello(Output& out) {
    Canvas c(112, 112);
    cairo_t* cr = c.cr();
    glow(cr, 56, 56, 54, hex(0xffd0dc));
    // The bubble and its tail are one path: the open tail lines are added after the rounded
    // rectangle, so the fill and the outline cover both; the gradient runs from the bubble's top
    // at 16 to the tail's tip at 98.
    rounded_rect(cr, 12, 16, 88, 64, 22);
    cairo_move_to(cr, 32, 78);
    cairo_line_to(cr, 24, 98);
    cairo_line_to(cr, 50, 78);
    fill_vertical_gradient(cr, 16, 98, hex(0xffffff), hex(0xe9eefc));
    cairo_set_line_width(cr, 4);
    set_colour(cr, ink);
    cairo_stroke(cr);
    heart(cr, 56, 50, 20);
    out.picture("store/purchase1", c);
}

void purchase_drops(Output& out, const std::string& name, int count) {
    Canvas c(112, 112);
    cairo_t* cr = c.cr();
    glow(cr, 56, 60, 54, hex(0xbfe6ff));
    struct At {
        double x, y, r;
    };
    static const At one[] = {{56, 66, 24}};
    static const At three[] = {{34, 74, 16}, {78, 74, 16}, {56, 56, 20}};
    static const At heap[] = {{24, 84, 13}, {56, 88, 14}, {88, 84, 13},
                              {40, 60, 15}, {72, 60, 15}, {56, 36, 15}};
    // Only 1 and 3 have their own layouts; any other count gets the six-drop heap. The count used
    // for n must follow the same test, so the loop never reads past the chosen table.
    const At* drops = count == 1 ? one : count == 3 ? three : heap;
    const int n = count == 1 ? 1 : count == 3 ? 3 : 6;
    // Drops are drawn in table order, so later ones overlap earlier ones: in the three-drop layout
    // the larger top drop covers the two lower ones, and the heap builds from the bottom row up.
    for (int i = 0; i < n; ++i)
        drop(cr, drops[i].x, drops[i].y, drops[i].r);
    sparkle(cr, 92, 22, 10, hex(0xfff3a0));
    if (n > 1)
        sparkle(cr, 18, 30, 7, hex(0xffffff));
    out.picture(name, c);
}

void purchase_zen(Output& out) {
    Canvas c(112, 112);
    cairo_t* cr = c.cr();
    glow(cr, 56, 56, 54, hex(0xc9f2d2));
    // The brushed circle, open at the top right.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The arc runs from -pi/3 clockwise (y down) round to 1.55pi, leaving a gap of about 21
    // degrees between 1.55pi, which is -0.45pi, and -pi/3.
    cairo_arc(cr, 56, 58, 38, -pi / 3, 1.55 * pi);
    cairo_set_line_width(cr, 13);
    set_colour(cr, ink);
    // The same path is stroked twice, wide in ink and then narrower in green, so the green line
    // gets a 3 px ink rim on each side and round caps at both ends.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 7);
    set_colour(cr, hex(0x3fae6a));
    cairo_stroke(cr);
    drop(cr, 56, 66, 16);
    sparkle(cr, 92, 20, 9, hex(0xfff3a0));
    out.picture("store/purchase5", c);
}

void purchase_endless(Output& out) {
    Canvas c(112, 112);
    cairo_t* cr = c.cr();
    glow(cr, 56, 56, 54, hex(0xe0d4ff));
    // The loop, drawn as two lobes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Four curves start and end at (56, 58), so the path crosses itself there, making a left and a
    // right lobe.
    cairo_move_to(cr, 56, 58);
    cairo_curve_to(cr, 40, 30, 8, 36, 10, 58);
    cairo_curve_to(cr, 12, 82, 42, 84, 56, 58);
    cairo_curve_to(cr, 70, 32, 100, 34, 102, 58);
    cairo_curve_to(cr, 104, 82, 72, 86, 56, 58);
    cairo_set_line_width(cr, 16);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 9);
    // The gradient runs vertically from 30 to 86, close to the loop's top and bottom.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 30, 0, 86);
    add_stop(p, 0, mana_light);
    add_stop(p, 1, hex(0x7a4fe0));
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    drop(cr, 56, 30, 11);
    sparkle(cr, 16, 20, 8, hex(0xfff3a0));
    sparkle(cr, 96, 94, 8, hex(0xffffff));
    out.picture("store/purchase6", c);
}

void card(Output& out, const std::string& name, bool hover) {
    Canvas c(272, 184);
    cairo_t* cr = c.cr();
    // The shadow is the face moved 2 px right and 6 px down, ending at 266 x 180 inside the 272 x
    // 184 canvas; the hover version only changes the colours and widens the rim from 4 to 6.
    raised_panel(cr, {.shadow = Box{6, 10, 260, 170, 24},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.3,
                      .face = {4, 4, 260, 170, 24},
                      .top = hover ? hex(0xfffbe8) : hex(0xffffff),
                      .bottom = hover ? hex(0xffe7a8) : hex(0xfdf1d8),
                      .rim_width = hover ? 6.0 : 4.0,
                      .rim = hover ? hex(0xffb01f) : hex(0xe89a3c)});
    // A pale window for the picture.
    cairo_arc(cr, 134, 50, 44, 0, 2 * pi);
    // The window's centre x of 134 is the face's middle (4 + 260 / 2), so the picture sits centred
    // across the card.
    set_colour(cr, hex(0xffffff), hover ? 0.9 : 0.7);
    cairo_fill(cr);
    out.picture(name, c);
}

void price(Output& out) {
    Canvas c(156, 44);
    cairo_t* cr = c.cr();
    // The plate leaves a 4 px margin on every side of the 156 x 44 canvas.
    raised_panel(cr, {.face = {4, 4, 148, 36, 0, pill},
                      .top = hex(0x8be26b),
                      .bottom = hex(0x2f9e3a),
                      .rim_width = 3,
                      .rim = ink});
    // A light stripe at 30 percent over the plate's upper half gives it a glossy top.
    fill_box(cr, {14, 8, 128, 12, 0, pill}, hex(0xffffff), 0.3);
    out.picture("store/price", c);
}

void rows(Output& out) {
    {
        // Each picture gets its own block so the two canvases do not share a scope.
        Canvas c(360, 46);
        cairo_t* cr = c.cr();
        raised_panel(cr, {.face = {3, 3, 354, 40, 14},
                          .top = hex(0xfffaf0),
                          .bottom = hex(0xf6e3bf),
                          .rim_width = 2,
                          .rim = hex(0xd9a35c)});
        out.picture("store/row", c);
    }
    {
        // The highlight is 16 px wider and 12 px taller than a row, so centred on one it shows 8
        // px of rim left and right and 6 px above and below.
        Canvas c(376, 58);
        cairo_t* cr = c.cr();
        raised_panel(cr, {.face = {3, 3, 370, 52, 20},
                          .top = hex(0xffe066),
                          .bottom = hex(0xffa51f),
                          .rim_width = 3,
                          .rim = hex(0xc46a00)});
        out.picture("store/row_highlight", c);
    }
}

void badges(Output& out) {
    {
        Canvas c(52, 52);
        cairo_t* cr = c.cr();
        for (int i = 0; i < 10; ++i) {
            // Ten corners alternate between radius 23 (even i) and 10 (odd i), stepping 36 degrees
            // from straight up: i = 0 gives (26, 4), i = 5 gives (26, 37).
            const double a = -pi / 2 + i * pi / 5, r = i % 2 ? 10 : 23;
            const double x = 26 + r * std::cos(a), y = 27 + r * std::sin(a);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        // The gradient starts at the top point's y of 4; the lowest outer points, i = 4 and 6,
        // reach about y = 45.6.
        fill_vertical_gradient(cr, 4, 50, hex(0xffe77a), hex(0xf29a12));
        cairo_set_line_width(cr, 3);
        set_colour(cr, ink);
        cairo_stroke(cr);
        out.picture("store/badge_standard", c);
    }
    {
        Canvas c(52, 52);
        cairo_t* cr = c.cr();
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The same open circle as the Zen pack's picture, at radius 18 with strokes of 9 and 5
        // instead of 38, 13 and 7.
        cairo_arc(cr, 26, 26, 18, -pi / 3, 1.55 * pi);
        cairo_set_line_width(cr, 9);
        set_colour(cr, ink);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 5);
        set_colour(cr, hex(0x3fae6a));
        cairo_stroke(cr);
        out.picture("store/badge_zen", c);
    }
}

} // namespace

void draw_store(Output& out) {
    purchase_hello(out);
    // The pack pictures 2, 3 and 4 differ only in how many drops they hold: 1, 3 and 6.
    purchase_drops(out, "store/purchase2", 1);
    purchase_drops(out, "store/purchase3", 3);
    purchase_drops(out, "store/purchase4", 6);
    purchase_zen(out);
    purchase_endless(out);
    card(out, "store/card", false);
    card(out, "store/card_hover", true);
    price(out);
    rows(out);
    badges(out);
}

} // namespace tarbell::content
