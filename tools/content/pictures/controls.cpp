// Pictures of the controls every screen shares.
//
// "controls/controls.atlas" holds, each in its four looks "_normal",
// "_hover", "_pressed" and "_disabled":
//   "button"  (240 x 80) a wide pill for a labelled button,
//   "round"   (88 x 88)  a round button for an icon (back, close),
// and besides them "checkbox_off", "checkbox_on" (56 x 56), "slider_track"
// (320 x 28), "slider_knob" (48 x 48) and the icons "icon_back",
// "icon_close", "icon_play", "icon_yes", "icon_trophy", "icon_star",
// "icon_bag", "icon_heart", "icon_info" (56 x 56, white with a dark rim,
// laid on a button).
// "controls/panel" (640 x 480) is the paper panel windows and dialogs sit on;
// "controls/banner" (560 x 110) the ribbon a screen's title is written on.

#include "canvas.h"

#include <cmath>
#include <string>
#include <vector>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;
const Rgb ink = hex(0x23325c);

enum class Look { normal, hover, pressed, disabled };
const char* const look_names[] = {"_normal", "_hover", "_pressed", "_disabled"};

// The face colours of a button in each look: top and bottom of its gradient.
struct Face {
    Rgb top, bottom;
};
Face face(Look look, Rgb base) {
    switch (look) {
    case Look::hover:
        return {mix(base, hex(0xffffff), 0.55), mix(base, hex(0xffffff), 0.1)};
    case Look::pressed:
        return {mix(base, ink, 0.25), mix(base, hex(0xffffff), 0.2)};
    case Look::disabled:
        return {hex(0xd5d9e0), hex(0xaab1bd)};
    default:
        return {mix(base, hex(0xffffff), 0.35), base};
    }
}

// A raised button body of any outline: shadow, gradient face, rim and a
// gloss on the upper half. Pressed buttons sit lower and lose the shadow.
void button_body(cairo_t* cr, double w, double h, Look look, Rgb base,
                 void (*outline)(cairo_t*, double, double, double, double)) {
    // Pressed buttons draw the face and gloss 4 pixels lower. With the shadow dropped, the face
    // seems pushed down into where the shadow was.
    const double sink = look == Look::pressed ? 4 : 0;
    const Face f = face(look, base);
    // The face is inset 4 pixels left and right and 3 from the top, and is 12 shorter than the
    // frame. For a 240 x 80 button it spans (4, 3) to (236, 71), or (4, 7) to (236, 75) when
    // pressed. The shadow is the same box 6 pixels lower, ending at y 77.
    PanelLook panel{.shadow_colour = ink,
                    .shadow_alpha = 0.35,
                    .face = {4, 3 + sink, w - 8, h - 12, 0, outline},
                    .top = f.top,
                    .bottom = f.bottom,
                    .rim_width = 4,
                    .rim = look == Look::disabled ? hex(0x7d8594) : ink};
    // When pressed, panel.shadow keeps its default from PanelLook.
    if (look != Look::pressed)
        panel.shadow = Box{4, 9, w - 8, h - 12, 0, outline};
    // raised_panel draws first so that the gloss lands on top of the face. The gloss is inset 12
    // pixels and is 42% of the face height, 28.56 pixels for an 80-pixel frame.
    raised_panel(cr, panel);
    // Gloss.
    fill_box(cr, {12, 8 + sink, w - 24, (h - 12) * 0.42, 0, outline}, hex(0xffffff),
             look == Look::disabled ? 0.25 : 0.4);
}

// Wraps pill in the outline signature that button_body takes, so pill and circle buttons share one
// body routine.
void pill_outline(cairo_t* cr, double x, double y, double w, double h) {
    pill(cr, x, y, w, h);
}
// The new sub-path keeps the arc from being joined to any current point. The unit circle is scaled
// into a w/2 by h/2 ellipse. Restoring right after the arc keeps the path but drops the scale, so
// later line widths are not stretched.
void circle_outline(cairo_t* cr, double x, double y, double w, double h) {
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_restore(cr);
}

// White icon strokes with a dark rim, centred in a w x h frame.
void icon_stroke(cairo_t* cr, double width) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The ink stroke is 6 wider and is kept by stroke_preserve. The white stroke at the given
    // width then covers its middle, leaving 3 pixels of ink on each side: width 9 gives a 15-wide
    // ink stroke. The final stroke consumes the path, so each icon must build its own.
    cairo_set_line_width(cr, width + 6);
    set_colour(cr, ink);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    set_colour(cr, hex(0xffffff));
    cairo_stroke(cr);
}

// Builds the atlas frame list in order: four "button" looks, four "round" looks, the two
// checkboxes, the slider parts, then the icons. Each entry gives a name, a frame size and a
// callback that gets the frame's width and height.
std::vector<FrameSpec> frames() {
    std::vector<FrameSpec> list;
    const Rgb green = hex(0x3cc36a), orange = hex(0xff9a2f);
    for (int i = 0; i < 4; ++i) {
        const Look look = Look(i);
        // look and green are captured by value because the callbacks run after frames() has
        // returned, once the list reaches out.atlas.
        list.push_back({std::string("button") + look_names[i], 240, 80,
                        [look, green](cairo_t* cr, double w, double h) {
                            button_body(cr, w, h, look, green, pill_outline);
                        }});
    }
    for (int i = 0; i < 4; ++i) {
        const Look look = Look(i);
        list.push_back({std::string("round") + look_names[i], 88, 88,
                        [look, orange](cairo_t* cr, double w, double h) {
                            button_body(cr, w, h, look, orange, circle_outline);
                        }});
    }
    // Both checkboxes share the cream box inset 5 pixels. Only "checkbox_on" adds the tick, at
    // fixed coordinates for the 56 x 56 frame.
    for (bool on : {false, true}) {
        list.push_back(
            {on ? "checkbox_on" : "checkbox_off", 56, 56, [on](cairo_t* cr, double w, double h) {
                 rounded_rect(cr, 5, 5, w - 10, h - 10, 10);
                 set_colour(cr, hex(0xfffaf0));
                 cairo_fill_preserve(cr);
                 cairo_set_line_width(cr, 4);
                 set_colour(cr, ink);
                 cairo_stroke(cr);
                 if (on) {
                     cairo_move_to(cr, 15, 29);
                     cairo_line_to(cr, 24, 39);
                     cairo_line_to(cr, 42, 16);
                     cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                     cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                     cairo_set_line_width(cr, 8);
                     set_colour(cr, hex(0x3cc36a));
                     cairo_stroke(cr);
                 }
             }});
    }
    // The track is a pill inset 3 pixels across and 5 down, 18 pixels tall in the 28-pixel frame.
    // The gradient runs over the same y range, 5 to h - 5.
    list.push_back({"slider_track", 320, 28, [](cairo_t* cr, double w, double h) {
                        pill(cr, 3, 5, w - 6, h - 10);
                        fill_vertical_gradient(cr, 5, h - 5, hex(0x9aa6bd), hex(0xdfe6f2));
                        cairo_set_line_width(cr, 3);
                        set_colour(cr, ink);
                        cairo_stroke(cr);
                    }});
    list.push_back({"slider_knob", 48, 48, [](cairo_t* cr, double w, double h) {
                        // Passing h + 6 offsets the 12 pixels that button_body takes off the
                        // height. The knob face becomes 40 x 42 instead of 40 x 36, close to
                        // round. Its shadow then runs to y 51, past the 48-pixel frame.
                        button_body(cr, w, h + 6, Look::normal, hex(0x2f9bf0), circle_outline);
                    }});
    // Icon paths use fixed coordinates for the 56 x 56 frame and ignore w and h.
    list.push_back({"icon_back", 56, 56, [](cairo_t* cr, double w, double h) {
                        cairo_move_to(cr, 34, 12);
                        cairo_line_to(cr, 18, 28);
                        cairo_line_to(cr, 34, 44);
                        icon_stroke(cr, 9);
                    }});
    list.push_back({"icon_close", 56, 56, [](cairo_t* cr, double w, double h) {
                        cairo_move_to(cr, 16, 16);
                        cairo_line_to(cr, 40, 40);
                        cairo_move_to(cr, 40, 16);
                        cairo_line_to(cr, 16, 40);
                        icon_stroke(cr, 9);
                    }});
    list.push_back({"icon_play", 56, 56, [](cairo_t* cr, double w, double h) {
                        // The triangle is stroked first, which consumes it, then rebuilt and
                        // filled white. The fill covers the inner half of the ink rim and the
                        // white stroke, leaving a solid white triangle with an outer rim.
                        cairo_move_to(cr, 20, 13);
                        cairo_line_to(cr, 42, 28);
                        cairo_line_to(cr, 20, 43);
                        cairo_close_path(cr);
                        icon_stroke(cr, 6);
                        cairo_move_to(cr, 20, 13);
                        cairo_line_to(cr, 42, 28);
                        cairo_line_to(cr, 20, 43);
                        cairo_close_path(cr);
                        set_colour(cr, hex(0xffffff));
                        cairo_fill(cr);
                    }});
    list.push_back({"icon_yes", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 13, 29);
                        cairo_line_to(cr, 24, 40);
                        cairo_line_to(cr, 43, 16);
                        icon_stroke(cr, 9);
                    }});
    list.push_back({"icon_trophy", 56, 56, [](cairo_t* cr, double, double) {
                        // Cup, handles and foot.
                        cairo_move_to(cr, 17, 11);
                        cairo_line_to(cr, 39, 11);
                        cairo_curve_to(cr, 39, 30, 33, 34, 28, 34);
                        cairo_curve_to(cr, 23, 34, 17, 30, 17, 11);
                        cairo_close_path(cr);
                        cairo_move_to(cr, 28, 34);
                        cairo_line_to(cr, 28, 42);
                        cairo_move_to(cr, 19, 45);
                        cairo_line_to(cr, 37, 45);
                        cairo_move_to(cr, 17, 15);
                        cairo_curve_to(cr, 8, 15, 9, 26, 18, 26);
                        cairo_move_to(cr, 39, 15);
                        cairo_curve_to(cr, 48, 15, 47, 26, 38, 26);
                        icon_stroke(cr, 5);
                    }});
    list.push_back({"icon_star", 56, 56, [](cairo_t* cr, double, double) {
                        // Ten points alternate between radius 20 (tips) and 9 (inner corners), 36
                        // degrees apart. They start at -pi/2, straight up with y down, so the
                        // first tip is at (28, 10) around the centre (28, 30).
                        for (int i = 0; i < 10; ++i) {
                            const double a = -pi / 2 + i * pi / 5, r = i % 2 ? 9 : 20;
                            const double x = 28 + r * std::cos(a), y = 30 + r * std::sin(a);
                            i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
                        }
                        cairo_close_path(cr);
                        icon_stroke(cr, 5);
                    }});
    list.push_back({"icon_bag", 56, 56, [](cairo_t* cr, double, double) {
                        // A shopping bag with handles.
                        cairo_move_to(cr, 13, 22);
                        cairo_line_to(cr, 43, 22);
                        cairo_line_to(cr, 40, 46);
                        cairo_line_to(cr, 16, 46);
                        cairo_close_path(cr);
                        cairo_move_to(cr, 21, 22);
                        cairo_curve_to(cr, 21, 9, 35, 9, 35, 22);
                        icon_stroke(cr, 5);
                    }});
    list.push_back({"icon_heart", 56, 56, [](cairo_t* cr, double, double) {
                        // The path starts and ends at the bottom point (28, 45). Both curves meet
                        // at the notch (28, 19).
                        cairo_move_to(cr, 28, 45);
                        cairo_curve_to(cr, 6, 30, 10, 10, 28, 19);
                        cairo_curve_to(cr, 46, 10, 50, 30, 28, 45);
                        cairo_close_path(cr);
                        icon_stroke(cr, 5);
                    }});
    list.push_back({"icon_info", 56, 56, [](cairo_t* cr, double, double) {
                        cairo_move_to(cr, 28, 25);
                        cairo_line_to(cr, 28, 43);
                        // A one-pixel line with round caps strokes as a dot. It is 8 wide in
                        // white, 14 with the rim, above the stem.
                        cairo_move_to(cr, 28, 13);
                        cairo_line_to(cr, 28, 14);
                        icon_stroke(cr, 8);
                    }});
    return list;
}

// The face spans (8, 8) to (628, 464). The shadow is 2 pixels right and 8 down, ending at (630,
// 472) inside the 640 x 480 canvas. The thin inner line sits 14 pixels inside the face.
void panel(Output& out) {
    Canvas c(640, 480);
    cairo_t* cr = c.cr();
    raised_panel(cr, {.shadow = Box{10, 16, 620, 456, 36},
                      .shadow_colour = ink,
                      .shadow_alpha = 0.3,
                      .face = {8, 8, 620, 456, 36},
                      .top = hex(0xfffdf5),
                      .bottom = hex(0xfff0cf),
                      .rim_width = 6,
                      .rim = hex(0xf08c1a)});
    stroke_box(cr, {22, 22, 592, 428, 26}, 2, hex(0xf5c77a));
    out.picture("controls/panel", c);
}

void banner(Output& out) {
    Canvas c(560, 110);
    cairo_t* cr = c.cr();
    // Ribbon ends folded behind, then the band.
    for (int side = 0; side < 2; ++side) {
        // side 0 builds the left end from x 8 going right; side 1 mirrors it from x 552 with dir
        // -1. Each end is a 90-pixel flap from y 34 to 96, with a V notch reaching 26 pixels in at
        // y 65.
        const double x0 = side ? 560 - 8 : 8, dir = side ? -1 : 1;
        cairo_move_to(cr, x0, 34);
        cairo_line_to(cr, x0 + dir * 90, 34);
        cairo_line_to(cr, x0 + dir * 90, 96);
        cairo_line_to(cr, x0, 96);
        cairo_line_to(cr, x0 + dir * 26, 65);
        cairo_close_path(cr);
        set_colour(cr, hex(0xc2361f));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 4);
        set_colour(cr, ink);
        cairo_stroke(cr);
    }
    // The band spans x 60 to 500 and y 12 to 88. Drawn after the ends, it hides their inner 38
    // pixels, so the ends show only outside it and 8 pixels below it.
    raised_panel(cr, {.face = {60, 12, 440, 76, 14},
                      .top = hex(0xff7d5e),
                      .bottom = hex(0xe8432b),
                      .rim_width = 4,
                      .rim = ink});
    // A translucent white strip across the band's upper part, inset 10 pixels from its sides.
    fill_box(cr, {70, 18, 420, 26, 10}, hex(0xffffff), 0.3);
    out.picture("controls/banner", c);
}

} // namespace

// All control frames go into one 1024 x 256 atlas. The panel and banner are written as separate
// pictures.
void draw_controls(Output& out) {
    out.atlas("controls/controls", 1024, 256, frames());
    panel(out);
    banner(out);
}

} // namespace tarbell::content
