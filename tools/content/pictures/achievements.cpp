// Pictures of the achievements: one round badge per achievement under
// "achievements/screen/" (128 x 128), its locked twin "<name>_off" (the
// same badge drained of colour and dimmed, so the achievements screen shows
// what is still to earn). The panel the unlock notice stands on is drawn
// with the other interface pictures.
//
// Every badge is a coloured disc with a rim and a white symbol that says
// what the achievement is about: monsters, fish, ice, water, lightning,
// coins and so on. Symbols are plain paths (no font), so the pictures are
// the same on every machine.

#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tarbell::content {

namespace {

// Draws every achievement badge on a 128 x 128 canvas and writes it twice: as drawn, and drained
// to a dim grey for its locked state. badges() lists each name with its disc colour and a symbol
// lambda. draw_achievements walks that list; draw_badge paints the disc, rim and shine around the
// symbol, and drain then copies the finished pixels into a second canvas. The helpers share the
// context's current path: circle, rounded_rect and the path calls only add to it, while fill and
// stroke consume it, so an outline that is filled and then stroked has to be built twice.
constexpr double pi = 3.14159265358979323846;
// Side of both canvases. The symbols and draw_badge use fixed coordinates centred on (64, 64), so
// changing this alone does not rescale them.
constexpr int kBadge = 128;

const Rgb white = hex(0xffffff);
// Used for eyes, outlines and hands, for the shadow under the disc, and mixed into colours to
// darken rims.
const Rgb ink = hex(0x23325c);
// The five shape colours, in colour order (red, yellow, blue, purple, orange).
const Rgb shape_colours[] = {hex(0xf2453d), hex(0xffc21f), hex(0x2f9bf0), hex(0x9b5de5),
                             hex(0xff7a2f)};
const Rgb water = hex(0x3aa7e8);
const Rgb ice = hex(0xbfe9ff);
const Rgb rock = hex(0x8d8f99);
const Rgb gold = hex(0xffc83d);

// Starts a new sub-path so the arc is not joined to the previous current point by a straight line.
// It only adds the path; the caller fills or strokes it.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * pi);
}

// cairo_fill clears the path, so the next shape starts from nothing.
void fill(cairo_t* cr, Rgb c, double alpha = 1.0) {
    set_colour(cr, c, alpha);
    cairo_fill(cr);
}

// Round caps and joins, the width and the colour stay set on the context after this returns.
void stroke(cairo_t* cr, Rgb c, double width) {
    set_colour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A round monster face: body, two eyes looking up a little, a smile.
void monster(cairo_t* cr, double x, double y, double r, Rgb body, bool sad = false) {
    circle(cr, x, y, r);
    fill(cr, body);
    circle(cr, x, y, r);
    // The rim is the body colour pulled 55% toward ink, with a width of 12% of the radius.
    stroke(cr, mix(body, ink, 0.55), r * 0.12);
    for (double side : {-1.0, 1.0}) {
        // Whites sit at ±0.36r and the pupils at ±0.33r, a little higher, so the eyes look up and
        // inward.
        circle(cr, x + side * r * 0.36, y - r * 0.2, r * 0.24);
        fill(cr, white);
        circle(cr, x + side * r * 0.33, y - r * 0.26, r * 0.11);
        fill(cr, ink);
    }
    cairo_new_sub_path(cr);
    // Sad: a reversed arc centred low (y + 0.62r) that passes its top point at y + 0.32r, a frown.
    // Otherwise a forward arc that passes its bottom point at y + 0.5r, a smile.
    if (sad)
        cairo_arc_negative(cr, x, y + r * 0.62, r * 0.3, -0.2 * pi, -0.8 * pi);
    else
        cairo_arc(cr, x, y + r * 0.18, r * 0.32, 0.2 * pi, 0.8 * pi);
    stroke(cr, ink, r * 0.1);
}

// Always spans x 20 to 108. The phase (x - 20) / 88 * 4π gives exactly two full waves across,
// sampled every 2 px.
void waves(cairo_t* cr, double y, double amplitude, Rgb c, double width) {
    cairo_move_to(cr, 20, y);
    for (double x = 20; x <= 108; x += 2)
        cairo_line_to(cr, x, y + amplitude * std::sin((x - 20) / 88 * 4 * pi));
    stroke(cr, c, width);
}

// Drawn in local units scaled by s, from the tail tip at -40 to the nose at 30. Body and tail are
// filled as one path.
void fish(cairo_t* cr, double x, double y, double s, Rgb c, bool open_mouth) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, 30, 0);
    cairo_curve_to(cr, 15, -22, -18, -20, -24, 0);
    cairo_curve_to(cr, -18, 20, 15, 22, 30, 0);
    cairo_close_path(cr);
    cairo_move_to(cr, -20, 0);
    cairo_line_to(cr, -40, -15);
    cairo_line_to(cr, -40, 15);
    cairo_close_path(cr);
    fill(cr, c);
    // The ink triangle cuts into the nose, from x 32 back to 18.
    if (open_mouth) {
        cairo_move_to(cr, 32, -8);
        cairo_line_to(cr, 18, 0);
        cairo_line_to(cr, 32, 8);
        cairo_close_path(cr);
        fill(cr, ink);
    }
    circle(cr, 14, -6, 4);
    fill(cr, ink);
    // Restore undoes the translate and scale, so the caller's coordinates are untouched.
    cairo_restore(cr);
}

// A six-point zigzag about (x, y), 44·s tall, filled at once.
void bolt(cairo_t* cr, double x, double y, double s, Rgb c) {
    cairo_move_to(cr, x + 4 * s, y - 22 * s);
    cairo_line_to(cr, x - 10 * s, y + 3 * s);
    cairo_line_to(cr, x, y + 3 * s);
    cairo_line_to(cr, x - 5 * s, y + 22 * s);
    cairo_line_to(cr, x + 11 * s, y - 5 * s);
    cairo_line_to(cr, x + 1 * s, y - 5 * s);
    cairo_close_path(cr);
    fill(cr, c);
}

void cube(cairo_t* cr, double x, double y, double s) {
    // The rounded box is built twice because fill consumes the first copy before the stroke.
    rounded_rect(cr, x - s / 2, y - s / 2, s, s, s * 0.18);
    fill(cr, ice);
    rounded_rect(cr, x - s / 2, y - s / 2, s, s, s * 0.18);
    stroke(cr, hex(0x6cc4f0), s * 0.08);
    // A short white diagonal near the top-left corner for a highlight.
    cairo_move_to(cr, x - s * 0.28, y - s * 0.1);
    cairo_line_to(cr, x - s * 0.1, y - s * 0.28);
    stroke(cr, white, s * 0.09);
}

void coin(cairo_t* cr, double x, double y, double r) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The circle is squashed vertically to an ellipse 0.45 as tall as it is wide.
    cairo_scale(cr, 1, 0.45);
    circle(cr, 0, 0, r);
    // Cairo keeps the path in device space, so restoring before the stroke keeps the 2.5 px rim
    // even instead of squashed.
    cairo_restore(cr);
    fill(cr, gold);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1, 0.45);
    circle(cr, 0, 0, r);
    cairo_restore(cr);
    stroke(cr, hex(0xb07a10), 2.5);
}

void star(cairo_t* cr, double x, double y, double r, Rgb c) {
    // Ten vertices alternate between the outer radius and 0.45 of it, starting straight up and
    // stepping 36°. For example, i = 1 gives angle -0.3π at 0.45r.
    for (int i = 0; i < 10; ++i) {
        const double a = -pi / 2 + i * pi / 5;
        const double d = i % 2 ? r * 0.45 : r;
        (i ? cairo_line_to : cairo_move_to)(cr, x + d * std::cos(a), y + d * std::sin(a));
    }
    cairo_close_path(cr);
    fill(cr, c);
}

void clock(cairo_t* cr, double x, double y, double r) {
    circle(cr, x, y, r);
    fill(cr, white);
    circle(cr, x, y, r);
    stroke(cr, ink, r * 0.14);
    cairo_move_to(cr, x, y);
    // The long hand points straight up; the short one points right and slightly down.
    cairo_line_to(cr, x, y - r * 0.62);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + r * 0.45, y + r * 0.1);
    stroke(cr, ink, r * 0.12);
}

void rock_shape(cairo_t* cr, double x, double y, double s) {
    // Seven corners in units of s around (x, y). They are walked twice because the fill clears the
    // path before the stroke.
    const double pts[][2] = {{-1, 0.2}, {-0.7, -0.6}, {0.1, -0.8}, {0.9, -0.4},
                             {1, 0.4},  {0.4, 0.8},   {-0.6, 0.7}};
    for (int i = 0; i < 7; ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, x + pts[i][0] * s, y + pts[i][1] * s);
    cairo_close_path(cr);
    fill(cr, rock);
    for (int i = 0; i < 7; ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, x + pts[i][0] * s, y + pts[i][1] * s);
    cairo_close_path(cr);
    stroke(cr, hex(0x4d4f59), s * 0.12);
}

void arrow(cairo_t* cr, double x, double y0, double y1, Rgb c) {
    // dir is -1 when the arrow runs upward. The head lines go 9 px back from the tip against that
    // direction. For example, arrow(64, 62, 80) has its head from (55, 71) to (64, 80) to (73,
    // 71).
    const double dir = y1 < y0 ? -1 : 1;
    cairo_move_to(cr, x, y0);
    cairo_line_to(cr, x, y1);
    cairo_move_to(cr, x - 9, y1 - dir * 9);
    cairo_line_to(cr, x, y1);
    cairo_line_to(cr, x + 9, y1 - dir * 9);
    stroke(cr, c, 6);
}

using Symbol = std::function<void(cairo_t*)>;

// One badge picture. name becomes the file name under achievements/screen/, and symbol paints over
// the disc in badge coordinates.
struct Badge {
    const char* name;
    Rgb disc;
    Symbol symbol;
};

std::vector<Badge> badges() {
    // The lambdas copy this pointer to a file-scope array, so they stay valid after the list is
    // returned. The list order is the order the pictures are written in.
    const Rgb* sc = shape_colours;
    return {
        {"monster_finger", hex(0x4f6bd8),
         [sc](cairo_t* cr) {
             for (int i = 0; i < 5; ++i) {
                 // Five monsters on the upper half of a radius-30 circle about (64, 74), a quarter
                 // turn apart: i = 0 at (34, 74), i = 2 at (64, 44), i = 4 at (94, 74).
                 const double a = pi + i * pi / 4;
                 monster(cr, 64 + 30 * std::cos(a), 74 + 30 * std::sin(a), 12, sc[i]);
             }
             circle(cr, 64, 80, 9);
             fill(cr, white);
         }},
        {"narrow_escape", hex(0xd8544f),
         [](cairo_t* cr) {
             // A half-clear white track with only its first 12 px filled yellow.
             rounded_rect(cr, 28, 82, 72, 14, 7);
             fill(cr, white, 0.5);
             rounded_rect(cr, 28, 82, 12, 14, 7);
             fill(cr, hex(0xffe14d));
             monster(cr, 64, 54, 22, shape_colours[2]);
         }},
        {"feed_the_fish", hex(0x2b9fb8),
         [sc](cairo_t* cr) {
             fish(cr, 54, 66, 1.1, hex(0xffa53d), true);
             monster(cr, 98, 62, 10, sc[3]);
         }},
        {"rainbow", hex(0x55b7e8),
         [sc](cairo_t* cr) {
             for (int i = 0; i < 5; ++i) {
                 cairo_new_sub_path(cr);
                 // Five upper half-rings with radii 42, 35, 28, 21 and 14. A 6 px stroke on a 7 px
                 // step leaves a 1 px gap between colours.
                 cairo_arc(cr, 64, 86, 42 - i * 7, pi, 2 * pi);
                 stroke(cr, sc[i], 6);
             }
         }},
        {"mass_diving", hex(0x2f6fc0),
         [sc](cairo_t* cr) {
             waves(cr, 46, 4, white, 5);
             monster(cr, 42, 76, 12, sc[0]);
             monster(cr, 66, 88, 12, sc[1]);
             monster(cr, 88, 72, 12, sc[4]);
         }},
        {"overboard", hex(0x2c8fc9),
         [sc](cairo_t* cr) {
             monster(cr, 64, 42, 16, sc[1]);
             arrow(cr, 64, 62, 80, white);
             waves(cr, 90, 4, white, 6);
         }},
        {"short_night", hex(0x2b2f6b),
         [](cairo_t* cr) {
             circle(cr, 52, 56, 26);
             circle(cr, 64, 48, 22);
             // Even-odd fills only where exactly one of the two circles lies, leaving their
             // overlap empty.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             fill(cr, hex(0xfff2a8));
             // Set back because the fill rule is context state; the clock and draw_badge's shine
             // are drawn after this.
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             clock(cr, 84, 84, 18);
         }},
        {"quick_diver", hex(0x1f7f9e),
         [](cairo_t* cr) {
             // Each row is x, y and radius of one outlined bubble.
             const double bubbles[][3] = {{40, 40, 8}, {54, 60, 6}, {42, 82, 10}};
             for (const auto& b : bubbles) {
                 circle(cr, b[0], b[1], b[2]);
                 stroke(cr, white, 3);
             }
             clock(cr, 82, 62, 22);
         }},
        {"homeless_monsters", hex(0x7d5bd0),
         [sc](cairo_t* cr) {
             // A 3 x 3 grid spaced 24 px from (40, 40) to (88, 88). The colours cycle i % 5, so
             // monsters 5 to 8 reuse the first four.
             for (int i = 0; i < 9; ++i)
                 monster(cr, 40 + 24 * (i % 3), 40 + 24 * (i / 3), 10, sc[i % 5]);
         }},
        {"global_warming", hex(0xe8863a),
         [](cairo_t* cr) {
             circle(cr, 88, 40, 14);
             fill(cr, hex(0xfff06a));
             cube(cr, 54, 66, 36);
             // One curve from (54, 88) that ends near its start. The fill closes it into a drip
             // under the cube.
             cairo_move_to(cr, 54, 88);
             cairo_curve_to(cr, 46, 100, 62, 106, 58, 92);
             fill(cr, hex(0x8fd6ff));
         }},
        {"letem_fly", hex(0x56b4f0),
         [sc](cairo_t* cr) {
             monster(cr, 64, 78, 18, sc[0]);
             // The arrow points up because 22 < 54.
             arrow(cr, 64, 54, 22, white);
             for (double x : {36.0, 92.0}) {
                 circle(cr, x, 44, 6);
                 fill(cr, white, 0.8);
             }
         }},
        {"moneybags", hex(0x3f9a55),
         [](cairo_t* cr) {
             // Coins at y 92, 81, 70, 59 and 48, drawn bottom first so each higher coin covers the
             // top of the one below it.
             for (int i = 0; i < 5; ++i)
                 coin(cr, 64, 92 - i * 11, 26);
             star(cr, 64, 30, 10, white);
         }},
        {"chain_master", hex(0xc7463f),
         [sc](cairo_t* cr) {
             // The line is stroked first so the five links, at x 28 to 100 in 18 px steps, cover
             // it.
             cairo_move_to(cr, 28, 64);
             cairo_line_to(cr, 100, 64);
             stroke(cr, white, 5);
             for (int i = 0; i < 5; ++i) {
                 circle(cr, 28 + 18 * i, 64, 9);
                 fill(cr, sc[2]);
                 circle(cr, 28 + 18 * i, 64, 9);
                 stroke(cr, white, 2.5);
             }
         }},
        {"chain_lightnings", hex(0x3b3f8c),
         [](cairo_t* cr) {
             bolt(cr, 40, 62, 1.0, hex(0xffe14d));
             // The middle bolt is 1.3 times larger and sits lower than the outer two.
             bolt(cr, 64, 66, 1.3, hex(0xffe14d));
             bolt(cr, 88, 62, 1.0, hex(0xffe14d));
         }},
        {"fifty_fifty", hex(0x46a0a8),
         [sc](cairo_t* cr) {
             // Starting at the centre makes each arc a wedge. π/2 to 3π/2 runs through π and fills
             // the left half; -π/2 to π/2 fills the right half.
             cairo_move_to(cr, 64, 64);
             cairo_arc(cr, 64, 64, 34, pi / 2, 3 * pi / 2);
             cairo_close_path(cr);
             fill(cr, sc[1]);
             cairo_move_to(cr, 64, 64);
             cairo_arc(cr, 64, 64, 34, -pi / 2, pi / 2);
             cairo_close_path(cr);
             fill(cr, sc[3]);
             circle(cr, 64, 64, 34);
             stroke(cr, white, 5);
         }},
        {"black_jack", hex(0x2f7d4a),
         [](cairo_t* cr) {
             for (int i = 0; i < 2; ++i) {
                 cairo_save(cr);
                 // Each card is rotated ±0.18 rad about its own centre at x 56 or 72. Save and
                 // restore undo the transform per card, and the second card lies over the first.
                 cairo_translate(cr, 56 + 16 * i, 66);
                 cairo_rotate(cr, (i ? 0.18 : -0.18));
                 rounded_rect(cr, -20, -28, 40, 56, 6);
                 fill(cr, white);
                 rounded_rect(cr, -20, -28, 40, 56, 6);
                 stroke(cr, ink, 2.5);
                 star(cr, 0, 0, 12, i ? hex(0xf2453d) : ink);
                 cairo_restore(cr);
             }
         }},
        {"epic_fail", hex(0x8a6d5a),
         [](cairo_t* cr) { monster(cr, 64, 64, 30, hex(0xb8b8c8), true); }},
        {"aesthete", hex(0xd45f8c),
         [sc](cairo_t* cr) {
             // Three monsters of the same colour in a row at x 36, 64 and 92.
             for (int i = 0; i < 3; ++i)
                 monster(cr, 36 + 28 * i, 64, 13, sc[3]);
         }},
        {"kaleidoscope", hex(0x3a8fd0),
         [sc](cairo_t* cr) {
             for (int i = 0; i < 5; ++i) {
                 // Five discs 72° apart on a radius-22 ring, starting at the top, one per shape
                 // colour.
                 const double a = -pi / 2 + i * 2 * pi / 5;
                 circle(cr, 64 + 22 * std::cos(a), 64 + 22 * std::sin(a), 15);
                 fill(cr, sc[i]);
             }
             circle(cr, 64, 64, 10);
             fill(cr, white);
         }},
        {"monster_mafia", hex(0x4a4a58),
         [sc](cairo_t* cr) {
             for (int i = 0; i < 3; ++i) {
                 const double x = 36 + 28 * i, y = 74;
                 // i * 2 % 5 picks colours 0, 2 and 4. The brim (32 x 5) and crown (18 x 13) form
                 // a hat above each face.
                 monster(cr, x, y, 13, sc[i * 2 % 5]);
                 rounded_rect(cr, x - 16, y - 16, 32, 5, 2);
                 fill(cr, ink);
                 rounded_rect(cr, x - 9, y - 28, 18, 13, 3);
                 fill(cr, ink);
             }
         }},
        {"color_maniac", hex(0xe0a23a),
         [sc](cairo_t* cr) {
             for (int i = 0; i < 5; ++i) {
                 const double a = -pi / 2 + i * 2 * pi / 5;
                 // All five monsters take the same colour, on a radius-28 ring about (64, 66).
                 monster(cr, 64 + 28 * std::cos(a), 66 + 28 * std::sin(a), 12, sc[0]);
             }
         }},
        {"zebra", hex(0x6a6a6a),
         [](cairo_t* cr) {
             circle(cr, 64, 64, 36);
             // The clip confines the eight 9 px stripes (x 28 to 100) to the disc.
             cairo_clip(cr);
             for (int i = 0; i < 8; ++i) {
                 cairo_rectangle(cr, 28 + i * 9, 20, 9, 90);
                 fill(cr, i % 2 ? ink : white);
             }
             // Without this reset, draw_badge's shine at radius 48 would fall outside the
             // radius-36 clip and vanish.
             cairo_reset_clip(cr);
         }},
        {"caviar", hex(0x2f5f8f),
         [](cairo_t* cr) {
             // The fixed seed places the eggs the same on every run. Taking the square root of a
             // uniform value spreads them evenly over the disc's area instead of bunching them at
             // the centre.
             Random random(23);
             for (int i = 0; i < 22; ++i) {
                 const double a = random.uniform(0, 2 * pi),
                              d = std::sqrt(random.uniform(0, 1)) * 30;
                 circle(cr, 64 + d * std::cos(a), 66 + d * std::sin(a) * 0.8, 7);
                 fill(cr, hex(0xff8a3d));
                 // The highlight sits 2 px up and left of each egg's centre.
                 circle(cr, 62 + d * std::cos(a), 64 + d * std::sin(a) * 0.8, 2);
                 fill(cr, white, 0.8);
             }
         }},
        {"billionaire", hex(0x7b4fc0),
         [](cairo_t* cr) {
             // A seven-corner crown outline filled gold, with three red jewels along its band.
             cairo_move_to(cr, 30, 84);
             cairo_line_to(cr, 26, 42);
             cairo_line_to(cr, 46, 62);
             cairo_line_to(cr, 64, 34);
             cairo_line_to(cr, 82, 62);
             cairo_line_to(cr, 102, 42);
             cairo_line_to(cr, 98, 84);
             cairo_close_path(cr);
             fill(cr, gold);
             for (double x : {46.0, 64.0, 82.0}) {
                 circle(cr, x, 74, 5);
                 fill(cr, hex(0xf2453d));
             }
         }},
        {"ice_baby", hex(0x4fa9d8),
         [](cairo_t* cr) {
             // Six spokes 60° apart, each with two side branches at radius 22 angled ±0.8 rad.
             // They all join one path that is stroked once.
             for (int i = 0; i < 6; ++i) {
                 const double a = i * pi / 3;
                 cairo_move_to(cr, 64, 64);
                 cairo_line_to(cr, 64 + 34 * std::cos(a), 64 + 34 * std::sin(a));
                 const double bx = 64 + 22 * std::cos(a), by = 64 + 22 * std::sin(a);
                 for (double side : {-1.0, 1.0}) {
                     cairo_move_to(cr, bx, by);
                     cairo_line_to(cr, bx + 10 * std::cos(a + side * 0.8),
                                   by + 10 * std::sin(a + side * 0.8));
                 }
             }
             stroke(cr, white, 5);
         }},
        {"titanic", hex(0x2e6aa6),
         [](cairo_t* cr) {
             cairo_move_to(cr, 30, 84);
             cairo_line_to(cr, 48, 40);
             cairo_line_to(cr, 62, 56);
             cairo_line_to(cr, 74, 30);
             cairo_line_to(cr, 96, 84);
             cairo_close_path(cr);
             fill(cr, ice);
             waves(cr, 88, 3, white, 5);
         }},
        {"rusty_anchor", hex(0x3d6f8e),
         [](cairo_t* cr) {
             // The ring is stroked first. The shank, the stock and the two curves that meet at
             // (64, 96) are then stroked together.
             circle(cr, 64, 34, 8);
             stroke(cr, hex(0xd9935a), 5);
             cairo_move_to(cr, 64, 42);
             cairo_line_to(cr, 64, 96);
             cairo_move_to(cr, 48, 54);
             cairo_line_to(cr, 80, 54);
             cairo_move_to(cr, 34, 76);
             cairo_curve_to(cr, 38, 96, 56, 98, 64, 96);
             cairo_curve_to(cr, 72, 98, 90, 96, 94, 76);
             stroke(cr, hex(0xd9935a), 7);
         }},
        {"scrap_metal", hex(0x5a6a7a),
         [](cairo_t* cr) {
             rock_shape(cr, 46, 84, 18);
             rock_shape(cr, 82, 84, 18);
             rock_shape(cr, 64, 56, 18);
         }},
        {"charmed", hex(0xb05ac8),
         [](cairo_t* cr) {
             cairo_move_to(cr, 64, 64);
             // An Archimedean spiral, radius 1.9·t, over three turns (t up to 6π), ending about 36
             // px from the centre.
             for (double t = 0; t < 6 * pi; t += 0.1)
                 cairo_line_to(cr, 64 + 1.9 * t * std::cos(t), 64 + 1.9 * t * std::sin(t));
             stroke(cr, white, 4.5);
         }},
        {"hungry_fish", hex(0x2a8f8a),
         [sc](cairo_t* cr) {
             fish(cr, 44, 72, 0.9, hex(0x7ad36b), true);
             monster(cr, 92, 50, 12, sc[2]);
             // The arrow runs up from 78 to 66, toward the monster above it.
             arrow(cr, 92, 78, 66, white);
         }},
        {"nerd", hex(0x5b7fbf),
         [](cairo_t* cr) {
             for (double x : {44.0, 84.0}) {
                 // Two translucent lenses outlined in ink, joined by a curved bridge.
                 circle(cr, x, 64, 16);
                 fill(cr, white, 0.35);
                 circle(cr, x, 64, 16);
                 stroke(cr, ink, 6);
             }
             cairo_move_to(cr, 60, 62);
             cairo_curve_to(cr, 62, 56, 66, 56, 68, 62);
             stroke(cr, ink, 5);
         }},
        {"come_through_unscathed", hex(0x3a9ad0),
         [sc](cairo_t* cr) {
             cairo_new_sub_path(cr);
             // The upper half-circle is closed along its diameter to make a canopy. The handle
             // then runs down from its centre.
             cairo_arc(cr, 64, 58, 34, pi, 2 * pi);
             cairo_close_path(cr);
             fill(cr, hex(0xf2453d));
             cairo_move_to(cr, 64, 58);
             cairo_line_to(cr, 64, 92);
             stroke(cr, white, 4);
             monster(cr, 64, 76, 11, sc[1]);
             waves(cr, 100, 3, white, 4);
         }},
    };
}

// The disc, its rim and a soft shine; then the symbol over it.
void draw_badge(cairo_t* cr, const Badge& badge) {
    // A shadow disc 2 px lower at 25% ink sits under the face, which covers it except at the
    // bottom edge.
    circle(cr, 64, 66, 58);
    fill(cr, ink, 0.25);
    circle(cr, 64, 64, 58);
    // The gradient runs from a small circle at (46, 40) out to radius 60, so the face is lighter
    // toward the upper left.
    cairo_pattern_t* p = cairo_pattern_create_radial(46, 40, 6, 64, 64, 60);
    add_stop(p, 0, mix(badge.disc, white, 0.35));
    add_stop(p, 1, mix(badge.disc, ink, 0.2));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern once it is the source, so releasing it
    // here is fine.
    cairo_pattern_destroy(p);
    circle(cr, 64, 64, 55);
    // A 6 px gold band at radius 55 covers 52 to 58, with a darker 2 px hairline on its outer
    // edge.
    stroke(cr, gold, 6);
    circle(cr, 64, 64, 58);
    stroke(cr, mix(gold, ink, 0.45), 2);
    badge.symbol(cr);
    // The shine arc over the upper left is drawn after the symbol so it lies on top of it.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 64, 64, 48, 1.1 * pi, 1.45 * pi);
    stroke(cr, white, 4);
}

// The locked look: grey, flatter and half as strong.
void drain(const Canvas& from, Canvas& to) {
    // Flushing makes the raw bytes current before they are read; mark_dirty at the end tells cairo
    // they were changed.
    cairo_surface_flush(from.surface());
    cairo_surface_flush(to.surface());
    // The loop uses the source's size, so the target must be at least as large; draw_achievements
    // gives both kBadge.
    const int w = from.width(), h = from.height();
    const int in_stride = cairo_image_surface_get_stride(from.surface());
    const int out_stride = cairo_image_surface_get_stride(to.surface());
    const unsigned char* in = cairo_image_surface_get_data(from.surface());
    unsigned char* out = cairo_image_surface_get_data(to.surface());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* s = in + y * in_stride + x * 4;
            unsigned char* d = out + y * out_stride + x * 4;
            const double a = s[3] / 255.0;
            // Premultiplied: the grey is computed on the straight colour.
            const double luma = a > 0 ? (0.11 * s[0] + 0.59 * s[1] + 0.3 * s[2]) / (255.0 * a) : 0;
            // Squeezes luma 0..1 into 0.275..0.625. White, for example, becomes 0.625; at alpha
            // 0.75 it is stored as v = 120 and alpha = 191.
            const double grey = 0.45 + 0.35 * (luma - 0.5);
            const double alpha = a * 0.75;
            // The grey is multiplied by the new alpha again because the target surface is
            // premultiplied too.
            const auto v =
                static_cast<unsigned char>(std::clamp(grey, 0.0, 1.0) * alpha * 255 + 0.5);
            d[0] = d[1] = d[2] = v;
            d[3] = static_cast<unsigned char>(alpha * 255 + 0.5);
        }
    cairo_surface_mark_dirty(to.surface());
}

} // namespace

void draw_achievements(Output& out) {
    // Each badge gets two fresh canvases. The locked one starts transparent and drain overwrites
    // every pixel of it.
    for (const Badge& badge : badges()) {
        Canvas on(kBadge, kBadge);
        draw_badge(on.cr(), badge);
        out.picture("achievements/screen/" + std::string(badge.name), on);
        Canvas off(kBadge, kBadge);
        drain(on, off);
        // Output adds ".png", giving <name>.png and <name>_off.png side by side.
        out.picture("achievements/screen/" + std::string(badge.name) + "_off", off);
    }
}

} // namespace tarbell::content
