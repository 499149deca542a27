// Pictures of the main menu, its windows and the level map.
//
// "mainmenu/menu.atlas" holds the menu's own icons, laid on the shared round
// and pill buttons (56 x 56 unless noted): "button_zen" (a lotus) and
// "button_zen_off" (a padlock) for the Zen button, "button_fullscreen_on"
// and "button_fullscreen_off", "icon_sound", "icon_cursor", "icon_profile",
// "icon_quit", "icon_plus", "icon_trash", "icon_more", "icon_gear"; the text
// field "name_field" (360 x 64), the slider groove "volume_track"
// (300 x 36) and the dim "shade" (16 x 16) laid over the menu behind a
// window.
// "mainmenu/logo_eye.atlas" holds the mascot beside the logo (120 x 120)
// with its eye "eye_open", "eye_half", "eye_closed", "eye_left" and
// "eye_right"; "data/mainmenu/logo_eye.anim" steps through them.
// "profilemenu/button_profile_unselect" and ".../button_profile_select"
// (320 x 60) are the profile rows: the first marks the current player.
// "levelselect/levelselect.atlas" holds the level buttons "level_unlocked"
// and "level_unavailable" (112 x 112), the level kinds "level_select_day",
// "level_select_water", "level_select_underwater", "level_select_night"
// (112 x 112, shown small in a corner of the button), the lock "chain"
// (120 x 120), the page dots "dot" and "dot_active" (28 x 28), the arrows
// "arrow_left" and "arrow_right" (88 x 88), the plate "score_plate"
// (300 x 64) behind the total and "more_levels" (112 x 112), a signpost.
// "levelselect/board" (880 x 540) is the board the pages lie on.

#include "canvas.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace tarbell::content {

namespace {

// Draws the main menu's icons, the mascot's eye looks, two profile rows, the level-select atlas
// and the board with cairo, and hands each one to the output. The icon functions share stroke_icon
// (a white line with an ink rim) and fill_icon (a filled shape with an ink rim), while circle()
// lets several discs build up on one path. menu_frames, eye_frames and level_frames each return
// name, size and drawing-function lists that draw_menus passes to Output::atlas. profile_row and
// board instead draw on their own Canvas and write it with Output::picture. Every atlas frame
// function draws inside its own w x h frame.
constexpr double pi = 3.14159265358979323846;
const Rgb ink = hex(0x23325c);

// Same two-pass stroke as the HUD icons: an ink stroke 6 wider, with the path kept, then white at
// the given width. This gives a 3-unit rim on each side. Round caps and joins stay set on the
// context afterwards.
void stroke_icon(cairo_t* cr, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, width + 6);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    set_colour(cr, hex(0xffffff));
    cairo_stroke(cr);
}

// White shape with a dark rim: the path is filled and outlined.
void fill_icon(cairo_t* cr, Rgb fill = hex(0xffffff)) {
    // The stroke comes first and the fill second, so the fill covers the stroke's inner half. What
    // is left is a 2.5-unit ink rim outside the shape, and the path is cleared by the fill.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 5);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    set_colour(cr, fill);
    cairo_fill(cr);
}

// Starting a new sub-path stops cairo_arc from joining this disc to the end of the previous path
// with a line, so several discs can be filled in one call.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * pi);
}

// The shackle is stroked before the body is filled, so the body covers its feet. Every length is
// multiplied by s: at s = 1 the body is 28 x 24, with its top 5 units above cy.
void padlock(cairo_t* cr, double cx, double cy, double s, Rgb body) {
    cairo_new_path(cr);
    // From pi to 2pi, in y-down space, this is the upper half circle, which forms the shackle.
    cairo_arc(cr, cx, cy - 4 * s, 9 * s, pi, 2 * pi);
    stroke_icon(cr, 5 * s);
    rounded_rect(cr, cx - 14 * s, cy - 5 * s, 28 * s, 24 * s, 5 * s);
    fill_icon(cr, body);
    circle(cr, cx, cy + 6 * s, 3.2 * s);
    set_colour(cr, ink);
    cairo_fill(cr);
}

// Four corner brackets pointing outwards (grow) or inwards (shrink).
void corners(cairo_t* cr, bool outwards) {
    // Corner points lie at 12 and 44 on each axis; the brackets' arms are 11 long.
    const double a = 12, b = 44, l = 11;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the right column and i / 2 picks the bottom row. dx and dy point from
        // that corner towards the icon's centre.
        const double x = i % 2 ? b : a, y = i / 2 ? b : a;
        const double dx = i % 2 ? -1 : 1, dy = i / 2 ? -1 : 1;
        // Outwards: the L's vertex is at the corner itself and both arms run inwards, so with i =
        // 0 the path runs (12, 23), (12, 12), (22... in other words (23, 12).
        if (outwards) {
            cairo_move_to(cr, x, y + dy * l);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x + dx * l, y);
        } else {
            // Inwards: the vertex moves 9 units towards the centre and the arms run 9 back out.
            // For i = 0 the path runs (12, 21), (21, 21), (21, 12).
            const double ix = x + dx * 9, iy = y + dy * 9;
            cairo_move_to(cr, ix - dx * 9, iy);
            cairo_line_to(cr, ix, iy);
            cairo_line_to(cr, ix, iy - dy * 9);
        }
    }
    stroke_icon(cr, 5);
}

// Frames of "mainmenu/menu". The icons ignore w and h and draw on fixed coordinates that assume 56
// x 56.
std::vector<FrameSpec> menu_frames() {
    std::vector<FrameSpec> list;
    list.push_back({"button_zen", 56, 56, [](cairo_t* cr, double, double) {
                        // A lotus: three petals over a leaf.
                        for (int i = -1; i <= 1; ++i) {
                            cairo_save(cr);
                            // Each petal is built in a frame rotated by i * 0.75 rad about (28,
                            // 38), the lotus's base. The restore does not change the path already
                            // built, so fill_icon then rims it in the frame's normal coordinates.
                            cairo_translate(cr, 28, 38);
                            cairo_rotate(cr, i * 0.75);
                            cairo_move_to(cr, 0, 0);
                            cairo_curve_to(cr, -11, -10, -7, -24, 0, -30);
                            cairo_curve_to(cr, 7, -24, 11, -10, 0, 0);
                            cairo_restore(cr);
                            // The two side petals (i = -1 and 1) are pink and the middle one is
                            // white.
                            fill_icon(cr, i ? hex(0xffc4e4) : hex(0xffffff));
                        }
                        cairo_move_to(cr, 10, 44);
                        cairo_curve_to(cr, 20, 50, 36, 50, 46, 44);
                        stroke_icon(cr, 4);
                    }});
    list.push_back({"button_zen_off", 56, 56,
                    [](cairo_t* cr, double, double) { padlock(cr, 28, 26, 1.05, hex(0xffd34d)); }});
    // button_fullscreen_on draws the brackets pointing inwards, and button_fullscreen_off draws
    // them pointing outwards.
    list.push_back(
        {"button_fullscreen_on", 56, 56, [](cairo_t* cr, double, double) { corners(cr, false); }});
    list.push_back(
        {"button_fullscreen_off", 56, 56, [](cairo_t* cr, double, double) { corners(cr, true); }});
    list.push_back({"icon_sound", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 9, 22);
                        cairo_line_to(cr, 18, 22);
                        cairo_line_to(cr, 29, 12);
                        cairo_line_to(cr, 29, 44);
                        cairo_line_to(cr, 18, 34);
                        cairo_line_to(cr, 9, 34);
                        cairo_close_path(cr);
                        fill_icon(cr);
                        cairo_new_path(cr);
                        // Two arcs of radius 10 and 18 spanning plus and minus 0.8 rad to the
                        // right of (30, 28). The new sub-path between them keeps cairo from
                        // joining the first arc's end to the second.
                        cairo_arc(cr, 30, 28, 10, -0.8, 0.8);
                        cairo_new_sub_path(cr);
                        cairo_arc(cr, 30, 28, 18, -0.8, 0.8);
                        stroke_icon(cr, 4);
                    }});
    list.push_back({"icon_cursor", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 16, 8);
                        cairo_line_to(cr, 16, 44);
                        cairo_line_to(cr, 25, 35);
                        cairo_line_to(cr, 32, 49);
                        cairo_line_to(cr, 39, 46);
                        cairo_line_to(cr, 32, 32);
                        cairo_line_to(cr, 44, 32);
                        cairo_close_path(cr);
                        fill_icon(cr);
                    }});
    list.push_back({"icon_profile", 56, 56, [](cairo_t* cr, double, double) {
                        circle(cr, 28, 19, 10);
                        fill_icon(cr);
                        cairo_move_to(cr, 9, 48);
                        cairo_curve_to(cr, 9, 30, 47, 30, 47, 48);
                        cairo_close_path(cr);
                        fill_icon(cr);
                    }});
    list.push_back({"icon_quit", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_new_path(cr);
                        // The arc leaves a 1.5-rad gap centred straight up, and the vertical
                        // stroke from y = 9 to y = 27 passes through that gap.
                        cairo_arc(cr, 28, 30, 16, -pi / 2 + 0.75, 3 * pi / 2 - 0.75);
                        cairo_move_to(cr, 28, 9);
                        cairo_line_to(cr, 28, 27);
                        stroke_icon(cr, 6);
                    }});
    list.push_back({"icon_plus", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 28, 12);
                        cairo_line_to(cr, 28, 44);
                        cairo_move_to(cr, 12, 28);
                        cairo_line_to(cr, 44, 28);
                        stroke_icon(cr, 8);
                    }});
    list.push_back({"icon_trash", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 15, 18);
                        cairo_line_to(cr, 41, 18);
                        cairo_line_to(cr, 38, 48);
                        cairo_line_to(cr, 18, 48);
                        cairo_close_path(cr);
                        fill_icon(cr);
                        cairo_move_to(cr, 10, 14);
                        cairo_line_to(cr, 46, 14);
                        cairo_move_to(cr, 23, 9);
                        cairo_line_to(cr, 33, 9);
                        stroke_icon(cr, 4);
                    }});
    list.push_back({"icon_more", 56, 56, [](cairo_t* cr, double, double) {
                        for (int i = 0; i < 3; ++i)
                            circle(cr, 14 + i * 14, 28, 5);
                        fill_icon(cr);
                    }});
    list.push_back({"icon_gear", 56, 56, [](cairo_t* cr, double, double) {
                        // 16 vertices at 22.5-degree steps alternate between radius 21 (even) and
                        // 15 (odd), which gives 8 teeth. The ternary moves to the first vertex and
                        // draws lines to the others.
                        for (int i = 0; i < 16; ++i) {
                            const double a = i * pi / 8, r = i % 2 ? 15 : 21;
                            const double x = 28 + r * std::cos(a), y = 28 + r * std::sin(a);
                            i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
                        }
                        cairo_close_path(cr);
                        fill_icon(cr);
                        circle(cr, 28, 28, 6);
                        set_colour(cr, ink);
                        cairo_fill(cr);
                    }});
    // A rounded field inset 4 units, shading from a pale blue-grey at the top to white, with an
    // ink rim 4 wide.
    list.push_back({"name_field", 360, 64, [](cairo_t* cr, double w, double h) {
                        rounded_rect(cr, 4, 4, w - 8, h - 8, 16);
                        fill_vertical_gradient(cr, 4, h - 4, hex(0xeef3fb), hex(0xffffff));
                        cairo_set_line_width(cr, 4);
                        set_colour(cr, ink);
                        cairo_stroke(cr);
                    }});
    list.push_back({"volume_track", 300, 36, [](cairo_t* cr, double w, double h) {
                        pill(cr, 4, 8, w - 8, h - 16);
                        // A horizontal gradient, light on the left and deep blue on the right,
                        // across the pill; the pill is inset 8 units top and bottom, so it is 20
                        // high in the 36-high frame.
                        cairo_pattern_t* p = cairo_pattern_create_linear(4, 0, w - 4, 0);
                        add_stop(p, 0, hex(0x9fd8ff));
                        add_stop(p, 1, hex(0x1f7fe0));
                        cairo_set_source(cr, p);
                        cairo_fill_preserve(cr);
                        cairo_pattern_destroy(p);
                        cairo_set_line_width(cr, 4);
                        set_colour(cr, ink);
                        cairo_stroke(cr);
                    }});
    // A single flat colour, dark blue at 0.55 alpha, filling the whole 16 x 16 frame.
    list.push_back({"shade", 16, 16, [](cairo_t* cr, double w, double h) {
                        cairo_rectangle(cr, 0, 0, w, h);
                        set_colour(cr, hex(0x0d1430), 0.55);
                        cairo_fill(cr);
                    }});
    return list;
}

// Draws one 320 x 60 profile row on its own canvas and writes it under the given name. current
// picks the gold face with an ink rim and the star; otherwise the face is pale with a grey rim and
// no star.
void profile_row(Output& out, const char* name, bool current) {
    Canvas c(320, 60);
    cairo_t* cr = c.cr();
    // The shadow pill sits 4 units below the face, which is 312 x 48 at (4, 4).
    raised_panel(cr, {.shadow = Box{4, 8, 312, 48, 0, pill},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.3,
                      .face = {4, 4, 312, 48, 0, pill},
                      .top = current ? hex(0xffe27a) : hex(0xffffff),
                      .bottom = current ? hex(0xffa928) : hex(0xdfe8f5),
                      .rim_width = 4,
                      .rim = current ? ink : hex(0x7d8aa6)});
    fill_box(cr, {14, 8, 292, 18, 0, pill}, hex(0xffffff), 0.35);
    if (current) {
        // A star at the left end marks the player who is playing.
        for (int i = 0; i < 10; ++i) {
            // A five-point star with outer radius 13 and inner 5.5, centred at (32, 29) and
            // starting straight up. Vertices alternate between the two radii every pi/5.
            const double a = -pi / 2 + i * pi / 5, r = i % 2 ? 5.5 : 13;
            const double x = 32 + r * std::cos(a), y = 29 + r * std::sin(a);
            i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
        }
        cairo_close_path(cr);
        fill_icon(cr);
    }
    out.picture(name, c);
}

// A rounded tile with a gradient face and a gloss, in a w x h frame.
void tile(cairo_t* cr, double w, double h, Rgb top, Rgb bottom, Rgb rim) {
    // For 112 x 112 the face is 100 x 96 at (6, 6), and the shadow is the same box 6 units lower.
    raised_panel(cr, {.shadow = Box{6, 12, w - 12, h - 16, 22},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.35,
                      .face = {6, 6, w - 12, h - 16, 22},
                      .top = top,
                      .bottom = bottom,
                      .rim_width = 5,
                      .rim = rim});
    // The gloss is inset 10 units more than the face at the sides and covers 36% of the face's
    // height; for 112 that is 80 x 34.56.
    fill_box(cr, {16, 12, w - 32, (h - 16) * 0.36, 14}, hex(0xffffff), 0.35);
}

// The level kinds, drawn big (112 x 112) and shown at a small scale.
void kind_badge(cairo_t* cr, Rgb top, Rgb bottom) {
    // A disc of radius 48 at the centre of the 112 x 112 frame. Each kind's picture is drawn over
    // it after this returns.
    circle(cr, 56, 56, 48);
    // The gradient runs from y = 8 to 104, exactly the disc's top and bottom (56 minus and plus
    // 48).
    fill_vertical_gradient(cr, 8, 104, top, bottom);
    cairo_set_line_width(cr, 8);
    set_colour(cr, ink);
    cairo_stroke(cr);
}

std::vector<FrameSpec> level_frames() {
    std::vector<FrameSpec> list;
    list.push_back({"level_unlocked", 112, 112, [](cairo_t* cr, double w, double h) {
                        tile(cr, w, h, hex(0x7df0c8), hex(0x18b08e), ink);
                    }});
    list.push_back({"level_unavailable", 112, 112, [](cairo_t* cr, double w, double h) {
                        tile(cr, w, h, hex(0xd5dbe6), hex(0x98a2b5), hex(0x5d677d));
                    }});
    list.push_back({"level_select_day", 112, 112, [](cairo_t* cr, double, double) {
                        // Eight rays at 45-degree steps, from radius 24 to 36, stroked together in
                        // gold.
                        kind_badge(cr, hex(0x9be3ff), hex(0x45b3f5));
                        for (int i = 0; i < 8; ++i) {
                            const double a = i * pi / 4;
                            cairo_move_to(cr, 56 + 24 * std::cos(a), 56 + 24 * std::sin(a));
                            cairo_line_to(cr, 56 + 36 * std::cos(a), 56 + 36 * std::sin(a));
                        }
                        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                        cairo_set_line_width(cr, 8);
                        set_colour(cr, hex(0xffb020));
                        cairo_stroke(cr);
                        circle(cr, 56, 56, 18);
                        set_colour(cr, hex(0xffd23a));
                        cairo_fill(cr);
                    }});
    list.push_back({"level_select_water", 112, 112, [](cairo_t* cr, double, double) {
                        kind_badge(cr, hex(0xc6f1ff), hex(0x7ccff5));
                        cairo_save(cr);
                        // Radius 44 is the inner edge of the 8-wide rim around the 48-radius disc,
                        // so the water stays inside the rim.
                        circle(cr, 56, 56, 44);
                        cairo_clip(cr);
                        // Five wave periods, each 28 wide, start at x = 0 and run to x = 140; the
                        // clip cuts off whatever lies past the disc. The path then closes along
                        // the frame's foot.
                        cairo_move_to(cr, 0, 60);
                        for (int i = 0; i <= 4; ++i)
                            cairo_curve_to(cr, i * 28 + 7, 48, i * 28 + 21, 72, i * 28 + 28, 60);
                        cairo_line_to(cr, 112, 112);
                        cairo_line_to(cr, 0, 112);
                        cairo_close_path(cr);
                        // Restoring after the fill drops the clip, so later drawing on this frame
                        // is not confined to the disc.
                        fill_vertical_gradient(cr, 50, 104, hex(0x2d9cf0), hex(0x1456b8));
                        cairo_restore(cr);
                    }});
    list.push_back({"level_select_underwater", 112, 112, [](cairo_t* cr, double, double) {
                        kind_badge(cr, hex(0x3aa7e8), hex(0x0f3f8f));
                        // A small fish and bubbles.
                        cairo_move_to(cr, 30, 62);
                        // The fish's body, from (30, 62) to (74, 62), and its tail triangle are
                        // two sub-paths filled orange in one call.
                        cairo_curve_to(cr, 44, 44, 66, 44, 74, 62);
                        cairo_curve_to(cr, 66, 78, 44, 78, 30, 62);
                        cairo_close_path(cr);
                        cairo_move_to(cr, 74, 62);
                        cairo_line_to(cr, 88, 50);
                        cairo_line_to(cr, 88, 74);
                        cairo_close_path(cr);
                        set_colour(cr, hex(0xff8a3d));
                        cairo_fill(cr);
                        circle(cr, 42, 58, 3.5);
                        set_colour(cr, ink);
                        cairo_fill(cr);
                        // Each array gives a bubble's centre x, centre y and radius; both bubbles
                        // are stroked as white rings.
                        for (auto [x, y, r] : {std::array{56.0, 34.0, 5.0}, {66.0, 24.0, 3.5}}) {
                            circle(cr, x, y, r);
                            cairo_set_line_width(cr, 3);
                            set_colour(cr, hex(0xffffff));
                            cairo_stroke(cr);
                        }
                    }});
    list.push_back({"level_select_night", 112, 112, [](cairo_t* cr, double, double) {
                        kind_badge(cr, hex(0x4a4fa8), hex(0x1b1d52));
                        // The moon is a disc of radius 28 with a second circle of radius 24, off
                        // to the upper right, taken out of it. With the even-odd rule the overlap
                        // is left unfilled, which leaves a crescent.
                        cairo_new_path(cr);
                        cairo_arc(cr, 56, 56, 28, 0, 2 * pi);
                        cairo_new_sub_path(cr);
                        cairo_arc_negative(cr, 68, 48, 24, 2 * pi, 0);
                        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                        set_colour(cr, hex(0xfff1a8));
                        cairo_fill(cr);
                        // Setting the fill rule back to winding means later fills on this context
                        // use the default again.
                        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                        circle(cr, 80, 30, 3);
                        circle(cr, 86, 70, 2.5);
                        set_colour(cr, hex(0xffffff));
                        cairo_fill(cr);
                    }});
    list.push_back({"chain", 120, 120, [](cairo_t* cr, double, double) {
                        // A chain across the foot of the tile, a padlock hanging
                        // from it; the number above stays readable.
                        for (int i = 0; i < 7; ++i) {
                            // Seven links 16 units apart from x = 12. Odd links sit 2 units lower
                            // and are flattened to 0.45 of their height; even ones are flattened
                            // to 0.7.
                            cairo_save(cr);
                            cairo_translate(cr, 12 + i * 16, 84 + (i % 2 ? 2 : 0));
                            if (i % 2)
                                cairo_scale(cr, 1.0, 0.45);
                            else
                                cairo_scale(cr, 1.0, 0.7);
                            cairo_new_path(cr);
                            cairo_arc(cr, 0, 0, 10, 0, 2 * pi);
                            // The arc is built under the scale, but the context is restored before
                            // stroking. cairo takes the line width from the transform in force
                            // when stroking, so the 8- and 4-wide strokes are not flattened.
                            cairo_restore(cr);
                            cairo_set_line_width(cr, 8);
                            set_colour(cr, ink);
                            cairo_stroke_preserve(cr);
                            cairo_set_line_width(cr, 4);
                            set_colour(cr, hex(0xc9ced8));
                            cairo_stroke(cr);
                        }
                        // The padlock is drawn last at scale 0.85, so it hangs over the middle of
                        // the chain.
                        padlock(cr, 60, 88, 0.85, hex(0xffc629));
                    }});
    for (bool active : {false, true})
        list.push_back(
            {active ? "dot_active" : "dot", 28, 28, [active](cairo_t* cr, double, double) {
                 // The active dot is larger (radius 11 against 8) and opaque gold; the other one
                 // is white at 0.7 alpha. Both get a 3-wide ink rim.
                 circle(cr, 14, 14, active ? 11 : 8);
                 set_colour(cr, active ? hex(0xffc629) : hex(0xffffff), active ? 1 : 0.7);
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 3);
                 set_colour(cr, ink);
                 cairo_stroke(cr);
             }});
    for (bool right : {false, true})
        list.push_back({right ? "arrow_right" : "arrow_left", 88, 88,
                        [right](cairo_t* cr, double w, double h) {
                            // Only the right-pointing arrow is drawn. For the left one the frame
                            // is mirrored about its vertical axis first: x becomes w - x.
                            if (!right) {
                                cairo_translate(cr, w, 0);
                                cairo_scale(cr, -1, 1);
                            }
                            // The shadow disc is 6 units lower than the face disc drawn next.
                            circle(cr, 44, 48, 38);
                            set_colour(cr, ink, 0.35);
                            cairo_fill(cr);
                            circle(cr, 44, 42, 38);
                            fill_vertical_gradient(cr, 4, 80, hex(0x8fdcff), hex(0x2a7fe0));
                            cairo_set_line_width(cr, 4);
                            set_colour(cr, ink);
                            cairo_stroke(cr);
                            // A chevron from (36, 24) to (54, 42) and back to (36, 60), stroked 9
                            // wide (15 with its rim).
                            cairo_move_to(cr, 36, 24);
                            cairo_line_to(cr, 54, 42);
                            cairo_line_to(cr, 36, 60);
                            stroke_icon(cr, 9);
                        }});
    list.push_back({"score_plate", 300, 64, [](cairo_t* cr, double w, double h) {
                        // The shadow pill sits 4 units below the face pill and has the same size.
                        pill(cr, 4, 8, w - 8, h - 12);
                        set_colour(cr, ink, 0.3);
                        cairo_fill(cr);
                        pill(cr, 4, 4, w - 8, h - 12);
                        fill_vertical_gradient(cr, 4, h - 8, hex(0x3b4f9a), hex(0x1d2a66));
                        cairo_set_line_width(cr, 4);
                        set_colour(cr, hex(0xffc629));
                        cairo_stroke(cr);
                    }});
    list.push_back({"more_levels", 112, 112, [](cairo_t* cr, double, double) {
                        // A signpost.
                        cairo_rectangle(cr, 50, 40, 12, 66);
                        // The post is filled brown before the sign is drawn, so the sign board
                        // covers the post's top.
                        fill_icon(cr, hex(0xa0683a));
                        // The sign is a five-sided board pointing right, with its tip at (100, 34)
                        // and its body from x = 16 to x = 84.
                        cairo_move_to(cr, 16, 18);
                        cairo_line_to(cr, 84, 18);
                        cairo_line_to(cr, 100, 34);
                        cairo_line_to(cr, 84, 50);
                        cairo_line_to(cr, 16, 50);
                        cairo_close_path(cr);
                        fill_vertical_gradient(cr, 18, 50, hex(0xffd98a), hex(0xf0a440));
                        cairo_set_line_width(cr, 5);
                        set_colour(cr, ink);
                        cairo_stroke(cr);
                        for (int i = 0; i < 3; ++i)
                            circle(cr, 38 + i * 16, 34, 4);
                        set_colour(cr, ink);
                        cairo_fill(cr);
                    }});
    return list;
}

// The menu's mascot: a round purple monster with one big eye, in the looks
// the eye animation steps through.
enum class Eye { open, half, closed, left, right };

void mascot(cairo_t* cr, Eye eye) {
    // Feelers.
    for (int side = -1; side <= 1; side += 2) {
        // side is -1, then 1, which mirrors each feeler about x = 60. Each feeler is a curve
        // stroked as an icon line, ending in a yellow ball of radius 6 at (60 plus or minus 34,
        // 8).
        cairo_move_to(cr, 60 + side * 18, 30);
        cairo_curve_to(cr, 60 + side * 22, 16, 60 + side * 30, 10, 60 + side * 34, 8);
        stroke_icon(cr, 4);
        circle(cr, 60 + side * 34, 8, 6);
        fill_icon(cr, hex(0xffd34d));
    }
    // The body is a disc of radius 46 at (60, 68); the gradient from y = 22 to 114 spans it
    // exactly.
    circle(cr, 60, 68, 46);
    fill_vertical_gradient(cr, 22, 114, hex(0xc99bff), hex(0x7b3fd6));
    cairo_set_line_width(cr, 5);
    set_colour(cr, ink);
    cairo_stroke(cr);
    // Cheeks and smile.
    for (int side = -1; side <= 1; side += 2) {
        circle(cr, 60 + side * 28, 82, 7);
        set_colour(cr, hex(0xff7fb0), 0.6);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // From 0.3 to pi - 0.3, in y-down space, this is the lower part of the circle, which gives an
    // upturned smile below (60, 84).
    cairo_arc(cr, 60, 84, 14, 0.3, pi - 0.3);
    stroke_icon(cr, 3);
    // The eye.
    const double ex = 60, ey = 56, r = 21;
    if (eye == Eye::closed) {
        cairo_new_path(cr);
        cairo_arc(cr, ex, ey - 6, r, 0.5, pi - 0.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 5);
        set_colour(cr, ink);
        cairo_stroke(cr);
        return;
    }
    // White of the eye, radius 21 at (60, 56).
    circle(cr, ex, ey, r);
    set_colour(cr, hex(0xffffff));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    set_colour(cr, ink);
    cairo_stroke(cr);
    // The pupil moves 9 units to the left or right for the two sideways looks and is otherwise
    // centred. In every look it sits 3 units below the eye's centre.
    const double look = eye == Eye::left ? -9 : eye == Eye::right ? 9 : 0;
    circle(cr, ex + look, ey + 3, 10);
    set_colour(cr, hex(0x23325c));
    cairo_fill(cr);
    circle(cr, ex + look + 3, ey - 1, 3.5);
    set_colour(cr, hex(0xffffff));
    cairo_fill(cr);
    // The half look draws the open eye first and then covers its upper part with a lid.
    if (eye == Eye::half) {
        // The upper lid, half down.
        cairo_save(cr);
        // Clipped to the eye, the rectangle from y = ey - r down to ey + 2 covers the top half
        // plus 2 units, in the body's own purple.
        circle(cr, ex, ey, r);
        cairo_clip(cr);
        cairo_rectangle(cr, ex - r, ey - r, 2 * r, r + 2);
        fill_vertical_gradient(cr, ey - r, ey + 2, hex(0xc99bff), hex(0x9a63ec));
        cairo_restore(cr);
        // The clip is gone after the restore; the lid's edge is a straight line at y = ey + 2,
        // inset 2 units from the eye's sides.
        cairo_new_path(cr);
        cairo_move_to(cr, ex - r + 2, ey + 2);
        cairo_line_to(cr, ex + r - 2, ey + 2);
        cairo_set_line_width(cr, 4);
        set_colour(cr, ink);
        cairo_stroke(cr);
    }
}

// One 120 x 120 frame for each Eye value, under the names the eye animation refers to.
std::vector<FrameSpec> eye_frames() {
    std::vector<FrameSpec> list;
    const std::pair<const char*, Eye> looks[] = {{"eye_open", Eye::open},
                                                 {"eye_half", Eye::half},
                                                 {"eye_closed", Eye::closed},
                                                 {"eye_left", Eye::left},
                                                 {"eye_right", Eye::right}};
    for (const auto& look : looks) {
        // The Eye is copied into the lambda because looks is local to this function, while the
        // frames are drawn later, when draw_menus passes the returned list to atlas.
        const Eye eye = look.second;
        list.push_back(
            {look.first, 120, 120, [eye](cairo_t* cr, double, double) { mascot(cr, eye); }});
    }
    return list;
}

void board(Output& out) {
    Canvas c(880, 540);
    cairo_t* cr = c.cr();
    raised_panel(cr, {.shadow = Box{10, 18, 860, 512, 44},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.3,
                      .face = {8, 8, 860, 512, 44},
                      .top = hex(0xfffaf0),
                      .bottom = hex(0xffe7b8),
                      .rim_width = 7,
                      .rim = hex(0xf08c1a)});
    stroke_box(cr, {24, 24, 828, 480, 32}, 2, hex(0xf5c77a));
    out.picture("levelselect/board", c);
}

} // namespace

// Writes two atlases for the main menu (1024 x 256 and 1024 x 128), then the two profile rows,
// then the level-select atlas (1024 x 512) and the board.
void draw_menus(Output& out) {
    out.atlas("mainmenu/menu", 1024, 256, menu_frames());
    out.atlas("mainmenu/logo_eye", 1024, 128, eye_frames());
    profile_row(out, "profilemenu/button_profile_unselect", true);
    profile_row(out, "profilemenu/button_profile_select", false);
    out.atlas("levelselect/levelselect", 1024, 512, level_frames());
    board(out);
}

} // namespace tarbell::content
