// The in-level HUD: "hud/hud.atlas" holds
//   "plate"             (220 x 72) the deep-blue plaque the score sits on,
//   "mana_frame"        (300 x 48) the mana bar's dark track with its rim,
//   "mana_fill"         (280 x 30) the mana bar's fill, glossy blue,
//   "mana_fill_danger"  (280 x 30) the same in red for the red zone,
//   "mana_bottle"       (52 x 68)  the potion at the bar's left end,
//   "wallet_bar"        (48 x 32)  the small tag behind the wallet number
//                                  (stretched in x to the number's width),
//   "drop"              (28 x 36)  the mana drop beside the wallet,
//   "slot"              (52 x 52)  an empty place of the monsters bar,
//   "ribbon"            (440 x 96) the vine the monsters bar's places hang on,
//   "star"              (64 x 64)  the complete window's stars,
// and the icons "icon_pause", "icon_plus", "icon_restart", "icon_levels",
// "icon_home" (56 x 56, white with a dark rim, like the controls' icons).

#include "canvas.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace tarbell::content {

namespace {

// Draws each picture of the in-level HUD atlas with cairo and hands them to the output as one 1024
// x 512 atlas. Each drawing function takes a context and the frame's width and height, and only
// paints inside that frame. frames() pairs each name with its size and its drawing function, and
// draw_hud passes that list to Output::atlas. The stroked icons share icon_stroke, which gives
// them one look: a white line with a dark rim.
constexpr double pi = 3.14159265358979323846;
const Rgb ink = hex(0x23325c);
const Rgb gold = hex(0xffc93c);

// Strokes the current path twice: first in ink, 6 units wider than asked, keeping the path, then
// in white at the given width. This leaves a 3-unit ink rim on each side; width 9, for example,
// gives a 15-wide ink band under a 9-wide white line. Round caps and joins stay set on the context
// after it returns.
void icon_stroke(cairo_t* cr, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width + 6);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    set_colour(cr, hex(0xffffff));
    cairo_stroke(cr);
}

// For the 220 x 72 frame, the face is 212 x 62 at (4, 3), and the shadow box sits 5 units lower at
// (4, 8), so it shows only below the face.
void plate(cairo_t* cr, double w, double h) {
    raised_panel(cr, {.shadow = Box{4, 8, w - 8, h - 10, 18},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.35,
                      .face = {4, 3, w - 8, h - 10, 18},
                      .top = hex(0x3b63c4),
                      .bottom = hex(0x1d2f78),
                      .rim_width = 4,
                      .rim = gold});
    // A white gloss at 0.18 alpha over the top 38% of the face height; for 72 that is 62 * 0.38,
    // about 23.6 units.
    fill_box(cr, {14, 8, w - 28, (h - 10) * 0.38, 10}, hex(0xffffff), 0.18);
}

// Both boxes pass pill as their last field and drop 8 from the height, so for the 300 x 48 frame
// the face is a 294 x 40 track. Its top colour is darker than its bottom.
void mana_frame(cairo_t* cr, double w, double h) {
    raised_panel(cr, {.shadow = Box{3, 6, w - 6, h - 8, 0, pill},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.3,
                      .face = {3, 3, w - 6, h - 8, 0, pill},
                      .top = hex(0x16214a),
                      .bottom = hex(0x2c3b78),
                      .rim_width = 4,
                      .rim = gold});
}

// Shared by both bar fills, which differ only in their gradient colours: a rounded body inset by 1
// unit, then a white 0.45-alpha highlight.
void fill(cairo_t* cr, double w, double h, Rgb top, Rgb bottom) {
    rounded_rect(cr, 1, 1, w - 2, h - 2, 8);
    fill_vertical_gradient(cr, 1, h - 1, top, bottom);
    cairo_new_path(cr);
    // The highlight is inset 4 units at the sides and covers 40% of the height less 4; for the
    // 30-high fill that is 10.4 units from y = 3.
    rounded_rect(cr, 4, 3, w - 8, (h - 4) * 0.4, 5);
    set_colour(cr, hex(0xffffff), 0.45);
    cairo_fill(cr);
}

void bottle(cairo_t* cr, double w, double h) {
    // Cork, neck, round body with the potion inside and a glint.
    const double cx = w / 2;
    rounded_rect(cr, cx - 7, 2, 14, 10, 3);
    set_colour(cr, hex(0xb07a45));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    set_colour(cr, ink);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 8, 12);
    cairo_line_to(cr, cx + 8, 12);
    cairo_line_to(cr, cx + 8, 24);
    // In y-down coordinates this clockwise arc of radius 22 around (cx, h - 24) starts about 8
    // units right of cx at y of about 23.6, which meets the neck's right edge at y = 24. It then
    // runs round the bottom to the mirror point on the left, and close_path returns to the neck's
    // top left. For h = 68 the body's lowest point is at y = 66.
    cairo_arc(cr, cx, h - 24, 22, -pi / 2 + 0.38, pi + pi / 2 - 0.38);
    cairo_close_path(cr);
    // The outline is copied before the fill clears the path, because it is needed again for the
    // clip and for the rim. The copy is freed only after the rim is stroked.
    cairo_path_t* outline = cairo_copy_path(cr);
    set_colour(cr, hex(0xdff3ff), 0.85);
    cairo_fill(cr);
    // The potion up to a wavy line.
    cairo_save(cr);
    // Clipping to the glass keeps the potion's rectangle-like area, cut off below by the wave,
    // inside the round body.
    cairo_append_path(cr, outline);
    cairo_clip(cr);
    // The wave starts near y = h - 34 and dips between y = h - 40 and h - 28 before ending at h -
    // 35. Everything below it down to the frame's foot is filled.
    cairo_move_to(cr, 0, h - 34);
    cairo_curve_to(cr, w * 0.3, h - 40, w * 0.6, h - 28, w, h - 35);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    fill_vertical_gradient(cr, h - 40, h, hex(0x5fd8ff), hex(0x1f6fe0));
    cairo_new_path(cr);
    // Restoring drops the clip, so the rim stroked next is drawn over the potion's edge and is not
    // cut off by it.
    cairo_restore(cr);
    cairo_append_path(cr, outline);
    cairo_set_line_width(cr, 3);
    set_colour(cr, ink);
    cairo_stroke(cr);
    cairo_path_destroy(outline);
    // A small glint 9 units left of centre, drawn last so it sits on top of the rim and the
    // potion.
    cairo_arc(cr, cx - 9, h - 30, 4.5, 0, 2 * pi);
    set_colour(cr, hex(0xffffff), 0.8);
    cairo_fill(cr);
}

// A drop 28 x 36: the tip is at (w/2, 2), the sides curve out to x = 2 and x = w - 2, and a lower
// half circle of radius w/2 - 2 (12 units) is centred 13 units above the foot, so its bottom lies
// at y = 35.
void drop(cairo_t* cr, double w, double h) {
    cairo_move_to(cr, w / 2, 2);
    cairo_curve_to(cr, w / 2 + 4, 12, w - 2, 16, w - 2, h - 13);
    // From angle 0 to pi, a clockwise arc in y-down space passes through the bottom of the circle,
    // rounding the drop's foot.
    cairo_arc(cr, w / 2, h - 13, w / 2 - 2, 0, pi);
    cairo_curve_to(cr, 2, 16, w / 2 - 4, 12, w / 2, 2);
    cairo_close_path(cr);
    fill_vertical_gradient(cr, 2, h - 2, hex(0x8fe6ff), hex(0x2a7ae8));
    // The path is cleared and the same outline is built again so that it can be stroked as the
    // rim.
    cairo_new_path(cr);
    cairo_move_to(cr, w / 2, 2);
    cairo_curve_to(cr, w / 2 + 4, 12, w - 2, 16, w - 2, h - 13);
    cairo_arc(cr, w / 2, h - 13, w / 2 - 2, 0, pi);
    cairo_curve_to(cr, 2, 16, w / 2 - 4, 12, w / 2, 2);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 2.5);
    set_colour(cr, ink);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2 - 4, h - 15, 3, 0, 2 * pi);
    set_colour(cr, hex(0xffffff), 0.85);
    cairo_fill(cr);
}

// With no shadow set, this is a flat rounded tag inset by 1 unit with a thin 2.5 gold rim.
void wallet_bar(cairo_t* cr, double w, double h) {
    raised_panel(cr, {.face = {1, 1, w - 2, h - 2, 8},
                      .top = hex(0x3b63c4),
                      .bottom = hex(0x1d2f78),
                      .rim_width = 2.5,
                      .rim = gold});
}

// An empty slot: a translucent disc inset by 4 units with a dashed white ring.
void slot(cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, w / 2 - 4, 0, 2 * pi);
    // The radial gradient runs from a 2-unit circle 4 units above centre out to the disc's full
    // radius, so the lighter white sits high in the slot.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2 - 4, 2, w / 2, h / 2, w / 2 - 4);
    add_stop(p, 0, hex(0xffffff), 0.55);
    add_stop(p, 1, hex(0x9fd6ff), 0.35);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 3.5);
    set_colour(cr, hex(0xffffff), 0.9);
    // Dashes are 7 units on and 5 off, starting at the arc's start.
    cairo_set_dash(cr, std::array<double, 2>{7, 5}.data(), 2, 0);
    cairo_stroke(cr);
    // Clearing the dash pattern keeps any later stroke on this context solid.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// The monsters bar's curve (reference units from its first point, y down),
// drawn as a leafy vine.
void ribbon(cairo_t* cr, double, double) {
    // 18 points; each one is drawn shifted by (+10, +20) into the frame. The frame's width and
    // height are ignored, so the shape is fixed to 440 x 96.
    static const double path[][2] = {{43, 27},  {62, 40},  {79, 48},  {99, 51},  {118, 51},
                                     {140, 49}, {162, 44}, {183, 37}, {202, 31}, {227, 24},
                                     {246, 22}, {265, 26}, {283, 36}, {302, 46}, {320, 53},
                                     {339, 53}, {355, 45}, {371, 31}};
    // The vine runs from 20 units left of and 8 units below the shifted-back first point, through
    // every shifted point, to a fixed end at (400, 28). It is traced once for each of the two
    // strokes, because each stroke clears the path.
    auto trace = [cr] {
        cairo_move_to(cr, path[0][0] - 20, path[0][1] + 8);
        for (const auto& p : path)
            cairo_line_to(cr, p[0] + 10, p[1] + 20);
        cairo_line_to(cr, 400, 28);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    trace();
    // A dark band 11 wide under a green one 6 wide leaves a 2.5-unit dark edge on each side of the
    // vine.
    cairo_set_line_width(cr, 11);
    set_colour(cr, hex(0x1f4a2a), 0.8);
    cairo_stroke(cr);
    trace();
    cairo_set_line_width(cr, 6);
    set_colour(cr, hex(0x5cc46a));
    cairo_stroke(cr);
    // Leaves along the vine.
    for (std::size_t i = 1; i < std::size(path); i += 3) {
        // The loop takes i = 1, 4, 7, 10, 13, 16, so it draws 6 leaves, each at its shifted point
        // on the vine.
        const double x = path[i][0] + 10, y = path[i][1] + 20;
        // i / 3 gives 0, 1, 2, ..., so the leaves alternate sides: -1 for i = 1, +1 for i = 4, -1
        // for i = 7, and so on.
        const double side = (i / 3) % 2 == 0 ? -1 : 1;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The save/restore around each leaf undoes this translate and rotate, so each leaf starts
        // from the frame's own coordinates.
        cairo_rotate(cr, side * 0.7);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, 6, side * 6, 16, side * 8, 22, side * 2);
        cairo_curve_to(cr, 14, -side * 4, 6, -side * 3, 0, 0);
        set_colour(cr, hex(0x7fdc74));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 2);
        set_colour(cr, hex(0x1f4a2a));
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// A five-point star centred 2 units below the frame's middle, with its first point straight up.
void star(cairo_t* cr, double w, double h) {
    auto outline = [cr, w, h] {
        for (int i = 0; i < 10; ++i) {
            // Even vertices lie on the outer radius and odd ones on the inner; for 64 x 64 these
            // are 28 and 15. Each step turns by pi/5 (36 degrees), so 10 vertices close the star.
            const double r = i % 2 == 0 ? w / 2 - 4 : w / 4 - 1;
            const double a = -pi / 2 + i * pi / 5;
            const double x = w / 2 + r * std::cos(a), y = h / 2 + 2 + r * std::sin(a);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
    };
    // The outline is built once for the gradient fill and built again for the brown rim after the
    // path is cleared.
    outline();
    fill_vertical_gradient(cr, 2, h - 2, hex(0xfff07a), hex(0xffa11c));
    cairo_new_path(cr);
    outline();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3.5);
    set_colour(cr, hex(0x8a4a06));
    cairo_stroke(cr);
}

// The names and sizes here are the ones the atlas stores. The icons ignore w and h and draw on
// fixed coordinates that assume a 56 x 56 frame.
std::vector<FrameSpec> frames() {
    std::vector<FrameSpec> list;
    list.push_back({"plate", 220, 72, plate});
    list.push_back({"mana_frame", 300, 48, mana_frame});
    // Both bar fills reuse fill(): blue for the normal bar and red for the danger zone.
    list.push_back({"mana_fill", 280, 30, [](cairo_t* cr, double w, double h) {
                        fill(cr, w, h, hex(0x7fe3ff), hex(0x2b6fe6));
                    }});
    list.push_back({"mana_fill_danger", 280, 30, [](cairo_t* cr, double w, double h) {
                        fill(cr, w, h, hex(0xff9a7a), hex(0xd8262e));
                    }});
    list.push_back({"mana_bottle", 52, 68, bottle});
    list.push_back({"wallet_bar", 48, 32, wallet_bar});
    list.push_back({"drop", 28, 36, drop});
    list.push_back({"slot", 52, 52, slot});
    list.push_back({"ribbon", 440, 96, ribbon});
    list.push_back({"star", 64, 64, star});
    // Two vertical bars 14 units apart. Stroked at 9, each ends up 15 wide with its ink rim.
    list.push_back({"icon_pause", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 21, 15);
                        cairo_line_to(cr, 21, 41);
                        cairo_move_to(cr, 35, 15);
                        cairo_line_to(cr, 35, 41);
                        icon_stroke(cr, 9);
                    }});
    list.push_back({"icon_plus", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 28, 14);
                        cairo_line_to(cr, 28, 42);
                        cairo_move_to(cr, 14, 28);
                        cairo_line_to(cr, 42, 28);
                        icon_stroke(cr, 9);
                    }});
    list.push_back({"icon_restart", 56, 56, [](cairo_t* cr, double, double) {
                        // An arc from -0.35pi to 1.45pi covers 1.8pi, leaving a 36-degree gap near
                        // the top where the arrowhead is drawn next.
                        cairo_arc(cr, 28, 29, 13, -pi * 0.35, pi * 1.45);
                        icon_stroke(cr, 7);
                        // The arrowhead is a closed triangle stroked thinner (4, so 10 with its
                        // rim), drawn after the arc so it lies on top of it.
                        cairo_move_to(cr, 33, 9);
                        cairo_line_to(cr, 41, 18);
                        cairo_line_to(cr, 30, 21);
                        cairo_close_path(cr);
                        icon_stroke(cr, 4);
                    }});
    list.push_back({"icon_levels", 56, 56, [](cairo_t* cr, double, double) {
                        for (int row = 0; row < 2; ++row)
                            for (int col = 0; col < 2; ++col) {
                                // A 2 x 2 grid of 13-unit squares at 13 and 30 on each axis. Each
                                // square is stroked, then built again and filled white, which
                                // covers the inner half of the stroke and leaves a solid tile with
                                // a dark rim.
                                rounded_rect(cr, 13 + col * 17, 13 + row * 17, 13, 13, 3);
                                icon_stroke(cr, 3);
                                rounded_rect(cr, 13 + col * 17, 13 + row * 17, 13, 13, 3);
                                set_colour(cr, hex(0xffffff));
                                cairo_fill(cr);
                            }
                    }});
    list.push_back({"icon_home", 56, 56, [](cairo_t* cr, double, double) {
                        // Two open sub-paths, a roof and the three walls, stroked together in one
                        // call.
                        cairo_move_to(cr, 12, 28);
                        cairo_line_to(cr, 28, 13);
                        cairo_line_to(cr, 44, 28);
                        cairo_move_to(cr, 17, 25);
                        cairo_line_to(cr, 17, 43);
                        cairo_line_to(cr, 39, 43);
                        cairo_line_to(cr, 39, 25);
                        icon_stroke(cr, 6);
                    }});
    return list;
}

} // namespace

void draw_hud(Output& out) {
    // Writes every frame from frames() into one 1024 x 512 atlas named "hud/hud".
    out.atlas("hud/hud", 1024, 512, frames());
}

} // namespace tarbell::content
