// Shapes: the plain coloured shapes, the monsters, and the special shapes
// (bubble, ice cube, bottle, indestructible ball, gray rock, stones).
//
// Frame names chosen here are what the shape animations select:
//   "monsters/normal_bpry.atlas"    "red_0".."red_3", "yellow_0"..,
//                                   "blue_0"..,"purple_0".. (80 x 80)
//   "monsters/normal_orange.atlas"  "orange_0".."orange_3"
//   "monsters/monster_<colour>.atlas" "monster_0".."monster_7" (96 x 96):
//                                   0–5 a slow bounce, 6 half-closed
//                                   eyes, 7 a blink; the same names in all
//                                   five atlases
// A shape's body is a circle of radius 35 in the field, so the bodies are
// drawn about 72 pixels across.

#include "shape_art.h"

#include <cmath>
#include <string>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;
// These are the cell sizes given to each FrameSpec; the two counts also size the pulse and squash
// tables, so frame indices must stay below them.
constexpr int shape_frame = 80;
constexpr int shape_frames = 4;
constexpr int monster_frame = 96;
constexpr int monster_frames = 8;

void plain_shape(cairo_t* cr, int colour, int frame, double w, double h) {
    // A gentle breathing of the symbol, so a field of shapes looks alive.
    static const double pulse[shape_frames] = {1.0, 1.05, 1.08, 1.05};
    // The body radius is 35 whatever w and h are; the symbol sits 2 px low, and its size runs 34,
    // 35.7, 36.7, 35.7 over frames 0 to 3.
    double cx = w / 2, cy = h / 2;
    draw_body(cr, colour, cx, cy, 35);
    draw_symbol(cr, colour, cx, cy + 2, 34 * pulse[frame]);
}

void monster(cairo_t* cr, int colour, int frame, double w, double h) {
    // Frames 0–4 squash the body wider and flatter, most at frame 2 (x 1.055, y 0.945); frame 5
    // stretches it taller; frames 6 and 7 keep the rest shape while the eyes change.
    static const double squash[monster_frames] = {0, 0.03, 0.055, 0.03, 0, -0.025, 0, 0};
    const double r = 39;
    // For a 96 px frame, base = 48 + 39 − 2 = 85; with the origin there the scale pivots on the
    // bottom, and at rest a round body spans y 7 to 85.
    const double base = h / 2 + r - 2; // bottom of the body stays put
    const double s = squash[frame];
    cairo_save(cr);
    cairo_translate(cr, w / 2, base);
    cairo_scale(cr, 1 + s, 1 - s);
    const double cx = 0, cy = -r;
    draw_body(cr, colour, cx, cy, r);
    // Cheeks.
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * 0.55 * r, cy + 0.2 * r);
        cairo_scale(cr, 0.16 * r, 0.1 * r);
        cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
        // The pink is translucent, so the body colour shows through the cheeks.
        cairo_set_source_rgba(cr, 1, 0.45, 0.55, 0.45);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Eyes: open, half-closed or shut.
    const double eye_y = cy - 0.1 * r, eye_rx = 0.2 * r, eye_ry = 0.25 * r;
    // Frame 6 gives lid 0.5, covering the upper half of each eye; frame 7 gives 1.0, which takes
    // the shut-eye branch; other frames leave the eyes open.
    const double lid = frame == 6 ? 0.5 : frame == 7 ? 1.0 : 0.0;
    for (int side : {-1, 1}) {
        double ex = cx + side * 0.34 * r;
        // A shut eye is one stroked curve sagging downwards; continue skips the open-eye drawing.
        if (lid >= 1.0) {
            cairo_set_line_width(cr, 2.6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, ex - eye_rx, eye_y);
            cairo_curve_to(cr, ex - eye_rx * 0.5, eye_y + 0.35 * eye_ry, ex + eye_rx * 0.5,
                           eye_y + 0.35 * eye_ry, ex + eye_rx, eye_y);
            cairo_set_source_rgb(cr, 0.1, 0.08, 0.12);
            cairo_stroke(cr);
            continue;
        }
        cairo_save(cr);
        cairo_translate(cr, ex, eye_y);
        cairo_scale(cr, eye_rx, eye_ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
        // The restore comes before fill and stroke: the ellipse path keeps its scaled shape, but
        // the 1.6 px rim is drawn with an unscaled pen rather than one stretched by eye_rx and
        // eye_ry.
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.6);
        cairo_set_source_rgb(cr, 0.1, 0.08, 0.12);
        cairo_stroke(cr);
        // Pupils shift 0.04r towards the face's middle (side × −0.04r) and 0.04r down; the catch
        // light sits 0.04r left of the pupil centre and 0.04r above it.
        cairo_arc(cr, ex + side * -0.04 * r, eye_y + 0.04 * r, 0.11 * r, 0, 2 * pi);
        cairo_set_source_rgb(cr, 0.1, 0.08, 0.12);
        cairo_fill(cr);
        cairo_arc(cr, ex + side * -0.04 * r - 0.04 * r, eye_y, 0.04 * r, 0, 2 * pi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        if (lid > 0) {
            // The upper lid in the body colour.
            cairo_save(cr);
            cairo_translate(cr, ex, eye_y);
            cairo_scale(cr, eye_rx * 1.08, eye_ry * 1.08);
            // In the eye's unit space the clip covers y from −1.2 to 2.4(lid − 0.5), which for lid
            // 0.5 is the upper half. The lid disc is 8% larger than the eye, so it also hides the
            // eye's rim there.
            cairo_rectangle(cr, -1.2, -1.2, 2.4, 1.2 + 2.4 * (lid - 0.5));
            cairo_clip(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
            set_colour(cr, palette(colour).base);
            cairo_fill(cr);
            cairo_restore(cr);
            // This is the lid's lower edge, at eye_y for lid 0.5; it is drawn after the restore,
            // so the clip no longer trims it.
            cairo_move_to(cr, ex - eye_rx * 1.05, eye_y + eye_ry * 2.4 * (lid - 0.5));
            cairo_line_to(cr, ex + eye_rx * 1.05, eye_y + eye_ry * 2.4 * (lid - 0.5));
            cairo_set_line_width(cr, 2);
            cairo_set_source_rgb(cr, 0.1, 0.08, 0.12);
            cairo_stroke(cr);
        }
    }
    // A wide open smile with a tongue.
    const double my = cy + 0.28 * r;
    // The curve sags from corner to corner, and close_path adds the straight top edge.
    cairo_move_to(cr, cx - 0.3 * r, my);
    cairo_curve_to(cr, cx - 0.2 * r, my + 0.42 * r, cx + 0.2 * r, my + 0.42 * r, cx + 0.3 * r, my);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.42, 0.06, 0.12);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // The clip keeps the tongue inside the mouth. new_path clears the mouth outline so the tongue
    // circle is a separate path, and the restore lifts the clip.
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, my + 0.36 * r, 0.17 * r, 0, 2 * pi);
    cairo_set_source_rgb(cr, 1, 0.45, 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.6);
    cairo_set_source_rgb(cr, 0.1, 0.08, 0.12);
    cairo_stroke(cr);
    // The colour's symbol on the forehead.
    draw_symbol(cr, colour, cx, cy - 0.6 * r, 0.36 * r);
    // This drops the squash transform. The forehead symbol above, about 14 px across at r = 39,
    // was drawn under it so it moves with the body.
    cairo_restore(cr);
}

void plain_atlas(Output& out, std::string_view name, std::initializer_list<int> colours, int width,
                 int height) {
    std::vector<FrameSpec> frames;
    // Names are the colour word, an underscore and the frame number, such as "blue_2". The lambda
    // copies colour and f, so each frame keeps its own pair rather than referring to the loop
    // variables.
    for (int colour : colours)
        for (int f = 0; f < shape_frames; ++f)
            frames.push_back({std::string(colour_words[colour]) + "_" + std::to_string(f),
                              shape_frame, shape_frame,
                              [colour, f](cairo_t* cr, double w, double h) {
                                  plain_shape(cr, colour, f, w, h);
                              }});
    out.atlas(name, width, height, frames);
}

void monster_atlases(Output& out) {
    // Each colour gets one 512 by 256 atlas, and the colour shows only in the atlas name.
    for (int colour = 0; colour < colour_count; ++colour) {
        std::vector<FrameSpec> frames;
        for (int f = 0; f < monster_frames; ++f)
            frames.push_back({"monster_" + std::to_string(f), monster_frame, monster_frame,
                              [colour, f](cairo_t* cr, double w, double h) {
                                  monster(cr, colour, f, w, h);
                              }});
        out.atlas("monsters/monster_" + std::string(colour_words[colour]), 512, 256, frames);
    }
}

void bubble(Output& out) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    const double cx = 64, cy = 64, r = 46;
    // Within 0.4r the fill holds the first stop's nearly clear tint; opacity climbs to 0.18 at
    // 0.88r and 0.55 at the rim, so the edge reads as a film.
    cairo_pattern_t* fill = cairo_pattern_create_radial(cx, cy, r * 0.4, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(fill, 0, 0.8, 0.95, 1, 0.04);
    cairo_pattern_add_color_stop_rgba(fill, 0.8, 0.7, 0.9, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(fill, 1, 0.85, 0.95, 1, 0.55);
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // A rainbow sheen along the rim.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1.0, 0.6, 0.85, 0.7);
    cairo_pattern_add_color_stop_rgba(sheen, 0.35, 0.6, 0.9, 1.0, 0.7);
    cairo_pattern_add_color_stop_rgba(sheen, 0.65, 0.7, 1.0, 0.7, 0.7);
    cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1.0, 0.85, 0.5, 0.7);
    // Stroked at r − 1.5 with width 3, the sheen stays inside the fill's edge.
    cairo_arc(cr, cx, cy, r - 1.5, 0, 2 * pi);
    cairo_set_line_width(cr, 3);
    cairo_set_source(cr, sheen);
    cairo_stroke(cr);
    cairo_pattern_destroy(sheen);
    // Window highlights.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The span 1.05π to 1.45π is the upper left, because angles run clockwise with y down; round
    // caps soften the thick arc's ends.
    cairo_arc(cr, cx, cy, r - 9, pi * 1.05, pi * 1.45);
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_stroke(cr);
    // This dot near (54.8, 42.9) is filled with the 0.85 white still set from the arc.
    cairo_arc(cr, cx - 0.2 * r, cy - 0.72 * r + 12, 3.2, 0, 2 * pi);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 8, pi * 0.15, pi * 0.35);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_stroke(cr);
    out.picture("shapes/bubble", c);
}

void ice_cube(Output& out) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    const double x = 20, y = 20, s = 88;
    // The cube is 88 px, 20 px in from each side of the canvas; fill_preserve keeps the outline
    // for the blue rim.
    rounded_rect(cr, x, y, s, s, 16);
    cairo_pattern_t* fill = cairo_pattern_create_linear(x, y, x + s, y + s);
    cairo_pattern_add_color_stop_rgba(fill, 0, 0.9, 0.98, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(fill, 0.5, 0.6, 0.85, 1, 0.32);
    cairo_pattern_add_color_stop_rgba(fill, 1, 0.45, 0.75, 0.95, 0.5);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 3.5);
    cairo_set_source_rgba(cr, 0.25, 0.55, 0.85, 0.9);
    cairo_stroke(cr);
    rounded_rect(cr, x + 5, y + 5, s - 10, s - 10, 12);
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_stroke(cr);
    // Glints and frost.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, x + 16, y + 38);
    cairo_line_to(cr, x + 38, y + 16);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, x + 16, y + 54);
    cairo_line_to(cr, x + 54, y + 16);
    cairo_stroke(cr);
    cairo_move_to(cr, x + s - 16, y + s - 34);
    cairo_line_to(cr, x + s - 34, y + s - 16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_stroke(cr);
    // Fourteen frost dots come from a fixed seed, kept 8 px inside the cube's sides, with radius
    // 0.8–1.8 and opacity 0.4–0.8.
    Random rnd(77);
    for (int i = 0; i < 14; ++i) {
        cairo_arc(cr, rnd.uniform(x + 8, x + s - 8), rnd.uniform(y + 8, y + s - 8),
                  rnd.uniform(0.8, 1.8), 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, rnd.uniform(0.4, 0.8));
        cairo_fill(cr);
    }
    out.picture("shapes/ice_cube", c);
}

void bottle(Output& out) {
    Canvas c(64, 64);
    cairo_t* cr = c.cr();
    const double cx = 32, cy = 40, r = 15;
    // flask rebuilds the outline each time because fill, clip and stroke each use up the current
    // path.
    auto flask = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 5, 14);
        cairo_line_to(cr, cx - 5, cy - r + 2);
        // Going the negative way from −π/2 − 0.34 to −π/2 + 0.34 covers the whole circle except a
        // 0.68 rad gap at the top, where the neck's two sides meet it.
        cairo_arc_negative(cr, cx, cy, r, -pi / 2 - 0.34, -pi / 2 + 0.34);
        cairo_line_to(cr, cx + 5, 14);
        cairo_close_path(cr);
    };
    // The shadow is drawn first so the glass covers it: a 15 by 4 oval centred at y = 54, one
    // pixel above the bowl's bottom.
    draw_shadow(cr, cx, cy + r - 1, r, 4, 0.25);
    flask();
    cairo_set_source_rgba(cr, 0.92, 0.97, 1, 0.75);
    cairo_fill(cr);
    // The mana inside.
    cairo_save(cr);
    flask();
    cairo_clip(cr);
    // The wavy band runs from about cy − 4 to the canvas bottom, and only its part inside the clip
    // shows; the gradient darkens from cy − 6 to the bowl's bottom.
    cairo_pattern_t* liquid = cairo_pattern_create_linear(0, cy - 6, 0, cy + r);
    add_stop(liquid, 0, hex(0x80deea));
    add_stop(liquid, 1, hex(0x0288d1));
    cairo_set_source(cr, liquid);
    cairo_move_to(cr, 0, cy - 4);
    cairo_curve_to(cr, 20, cy - 8, 44, cy, 64, cy - 5);
    cairo_line_to(cr, 64, 64);
    cairo_line_to(cr, 0, 64);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(liquid);
    cairo_restore(cr);
    flask();
    cairo_set_line_width(cr, 2.4);
    set_colour(cr, hex(0x0d3c6e));
    cairo_stroke(cr);
    // Cork and shine.
    rounded_rect(cr, cx - 6.5, 6, 13, 10, 3);
    // The cork spans y 6 to 16, so it overlaps the top of the neck at 14.
    set_colour(cr, hex(0xb9773a));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.6);
    set_colour(cr, hex(0x5d3410));
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, cx, cy, r - 4.5, pi * 1.05, pi * 1.4);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_stroke(cr);
    // A small sparkle: this bottle gives mana back.
    cairo_move_to(cr, cx + 4, cy + 1);
    // Eight points π/4 apart round (cx + 4, cy + 6), radius alternating 2 and 5.5. With x from sin
    // and y from −cos, angle 0 is up, so the long points face right, down, left and up.
    for (int i = 1; i <= 8; ++i) {
        double a = i * pi / 4, rr = i % 2 ? 2 : 5.5;
        cairo_line_to(cr, cx + 4 + rr * std::sin(a), cy + 6 - rr * std::cos(a));
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
    out.picture("shapes/bottle", c);
}

void indestructible(Output& out) {
    Canvas c(128, 128);
    cairo_t* cr = c.cr();
    const double cx = 64, cy = 64, r = 35;
    cairo_arc(cr, cx, cy, r, 0, 2 * pi);
    // The highlight centre, 12 left and 14 up, matches draw_body's offsets at r = 35.
    cairo_pattern_t* steel = cairo_pattern_create_radial(cx - 12, cy - 14, 2, cx, cy, r * 1.05);
    add_stop(steel, 0, hex(0xf5f7f8));
    add_stop(steel, 0.5, hex(0x90a4ae));
    add_stop(steel, 1, hex(0x37474f));
    cairo_set_source(cr, steel);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(steel);
    cairo_set_line_width(cr, 2.5);
    set_colour(cr, hex(0x1c2529));
    cairo_stroke(cr);
    // A riveted band and a shield: this one never breaks.
    cairo_arc(cr, cx, cy, r - 7, 0, 2 * pi);
    cairo_set_line_width(cr, 3);
    set_colour(cr, hex(0x263238), 0.55);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        // Rivets sit at odd multiples of π/8, so none falls on a horizontal or vertical axis.
        double a = i * pi / 4 + pi / 8;
        double x = cx + (r - 7) * std::cos(a), y = cy + (r - 7) * std::sin(a);
        cairo_arc(cr, x, y, 2.8, 0, 2 * pi);
        set_colour(cr, hex(0xcfd8dc));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        set_colour(cr, hex(0x263238));
        cairo_stroke(cr);
    }
    // The shield is symmetric about cx, with a notched top at cy − 15, shoulders at ±13 and a
    // point at cy + 16.
    cairo_move_to(cr, cx, cy - 15);
    cairo_curve_to(cr, cx + 6, cy - 12, cx + 11, cy - 12, cx + 13, cy - 12);
    cairo_curve_to(cr, cx + 13, cy + 2, cx + 8, cy + 11, cx, cy + 16);
    cairo_curve_to(cr, cx - 8, cy + 11, cx - 13, cy + 2, cx - 13, cy - 12);
    cairo_curve_to(cr, cx - 11, cy - 12, cx - 6, cy - 12, cx, cy - 15);
    cairo_close_path(cr);
    set_colour(cr, hex(0x546e7a));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    set_colour(cr, hex(0xeceff1));
    cairo_stroke(cr);
    out.picture("shapes/indestructible", c);
}

// An irregular round boulder outline from a few seeded harmonics.
void boulder_path(cairo_t* cr, double cx, double cy, double r, std::uint32_t seed) {
    Random rnd(seed);
    // Harmonics of orders 2 to 5, each 2–6% of r with a random phase, move the radius by at most
    // 24%. There is no order-1 term, which would shift the outline sideways.
    double amp[4], phase[4];
    for (int k = 0; k < 4; ++k) {
        amp[k] = rnd.uniform(0.02, 0.06);
        phase[k] = rnd.uniform(0, 2 * pi);
    }
    for (int i = 0; i < 180; ++i) {
        double t = 2 * pi * i / 180, rr = r;
        for (int k = 0; k < 4; ++k)
            rr += r * amp[k] * std::cos((k + 2) * t + phase[k]);
        // y is squeezed to 95%, so the rock sits slightly wide.
        double x = cx + rr * std::cos(t), y = cy + rr * std::sin(t) * 0.95;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void boulder(Canvas& c, Rgb light, Rgb base, Rgb dark, std::uint32_t seed, bool moss) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0, r = 35;
    boulder_path(cr, cx, cy, r, seed);
    cairo_pattern_t* fill = cairo_pattern_create_radial(cx - 12, cy - 14, 3, cx, cy, r * 1.1);
    add_stop(fill, 0, light);
    add_stop(fill, 0.55, base);
    add_stop(fill, 1, dark);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 2.5);
    set_colour(cr, mix(dark, hex(0), 0.4));
    cairo_stroke(cr);
    // A second generator with a derived seed drives the details. boulder_path is called with the
    // same seed again, so the clip follows the outline just filled and everything up to the
    // restore stays on the rock.
    Random rnd(seed * 7 + 3);
    cairo_save(cr);
    boulder_path(cr, cx, cy, r, seed);
    cairo_clip(cr);
    // Speckles and a crack or two.
    for (int i = 0; i < 16; ++i) {
        cairo_arc(cr, cx + rnd.uniform(-r, r), cy + rnd.uniform(-r, r), rnd.uniform(1, 2.6), 0,
                  2 * pi);
        set_colour(cr, dark, 0.35);
        cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.8);
    for (int k = 0; k < 2; ++k) {
        // A crack starts in the middle half across and the lower half down, then takes three steps
        // of 4–9 px down with up to 7 px sideways.
        double x = cx + rnd.uniform(-r * 0.5, r * 0.5), y = cy + rnd.uniform(0, r * 0.5);
        cairo_move_to(cr, x, y);
        for (int j = 0; j < 3; ++j) {
            x += rnd.uniform(-7, 7);
            y += rnd.uniform(4, 9);
            cairo_line_to(cr, x, y);
        }
        set_colour(cr, dark, 0.8);
        cairo_stroke(cr);
    }
    if (moss) {
        // A cap of moss over the top.
        cairo_move_to(cr, cx - r - 2, cy - r * 0.2);
        // The moss edge zigzags near y = cy − 0.15r, with every odd point 8 px lower and each
        // jittered up to 3 px; the shape closes above the rock's top, and the clip trims it.
        for (int i = 0; i <= 12; ++i) {
            double x = cx - r + i * (2 * r / 12);
            double y = cy - r * 0.15 + (i % 2 ? 8 : 0) + rnd.uniform(-3, 3);
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, cx + r + 2, cy - r - 4);
        cairo_line_to(cr, cx - r - 2, cy - r - 4);
        cairo_close_path(cr);
        cairo_pattern_t* green = cairo_pattern_create_linear(0, cy - r, 0, cy);
        add_stop(green, 0, hex(0x9ccc65));
        add_stop(green, 1, hex(0x558b2f));
        cairo_set_source(cr, green);
        cairo_fill(cr);
        cairo_pattern_destroy(green);
    }
    cairo_restore(cr);
    // Shine.
    cairo_save(cr);
    // The shine comes after the restore, so it is not clipped: a 10 by 5 oval tilted −0.5 rad at
    // the upper left.
    cairo_translate(cr, cx - 12, cy - 15);
    cairo_scale(cr, 10, 5);
    cairo_rotate(cr, -0.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
}

void rocks_and_stones(Output& out) {
    {
        Canvas c(128, 128);
        boulder(c, hex(0xd7d7d7), hex(0x8d8d8d), hex(0x4a4a4a), 11, false);
        out.picture("shapes/gray", c);
    }
    // Stones 1–10 count as green, above 10 as gray.
    for (int n : {1, 2, 3, 4}) {
        Canvas c(128, 128);
        // Seeds 101–104 and 211–212 give each stone its own outline, speckles and cracks; only
        // stones 1–4 get moss.
        boulder(c, hex(0xc9b99a), hex(0x8d7b5e), hex(0x4e4232), 100 + n, true);
        out.picture("stones/stone" + std::to_string(n), c);
    }
    for (int n : {11, 12}) {
        Canvas c(128, 128);
        boulder(c, hex(0xcfd8dc), hex(0x78909c), hex(0x37474f), 200 + n, false);
        out.picture("stones/stone" + std::to_string(n), c);
    }
}

} // namespace

// The exported monster is the rest pose, frame 0.
void draw_monster(cairo_t* cr, int colour, double w, double h) { monster(cr, colour, 0, w, h); }

void draw_shapes(Output& out) {
    // normal_bpry holds colours 0–3, sixteen 80 px frames in 512 by 256; orange's four frames get
    // a 512 by 128 atlas.
    plain_atlas(out, "monsters/normal_bpry", {0, 1, 2, 3}, 512, 256);
    plain_atlas(out, "monsters/normal_orange", {4}, 512, 128);
    monster_atlases(out);
    bubble(out);
    ice_cube(out);
    bottle(out);
    indestructible(out);
    rocks_and_stones(out);
}

} // namespace tarbell::content
