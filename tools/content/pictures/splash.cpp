// Pictures of the start of the game: the two splash logos, the backdrop the
// menu-like screens stand on, and the pointer.
//
// "splash/logo1" is the engine's mark ("kesto" on a soft badge), shown
// first; "splash/logo2" is the game's own logo: the word "tarbell" in round,
// bouncing letters, each in one of the shape colours, over a row of linked
// balls. Letters are drawn as thick round strokes (no font is involved), so
// the pictures are the same on every machine.
//
// "screens/backdrop" is 1366 x 768: a wide screen shows all of it, a 4:3
// screen its middle 1024 columns, so nothing important sits near the sides.
// "cursor/arrow" is a 48 x 48 pointer whose tip is the top-left pixel.

#include "canvas.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace tarbell::content {

namespace {

constexpr double pi = 3.14159265358979323846;

const Rgb ink = hex(0x23325c);
const Rgb letter_colours[] = {hex(0xf2453d), hex(0xffb21f), hex(0x2f9bf0), hex(0x9b5de5),
                              hex(0x3cc36a), hex(0xff7a2f), hex(0xef4f9e)};

// One lowercase letter as stroke paths, in a box whose baseline is y = 0 and
// whose x-height is u (y down, so the x-height line is y = -u). Returns the
// advance width.
double letter_path(cairo_t* cr, char c, double u) {
    const double r = u / 2; // bowl radius
    switch (c) {
    case 'o':
        cairo_new_sub_path(cr);
        cairo_arc(cr, r, -r, r, 0, 2 * pi);
        return 2 * r;
    case 'a':
        cairo_new_sub_path(cr);
        cairo_arc(cr, r, -r, r, 0, 2 * pi);
        cairo_move_to(cr, 2 * r, -u);
        cairo_line_to(cr, 2 * r, 0);
        return 2 * r;
    case 'b':
        cairo_move_to(cr, 0, -1.7 * u);
        cairo_line_to(cr, 0, 0);
        cairo_new_sub_path(cr);
        cairo_arc(cr, r, -r, r, 0, 2 * pi);
        return 2 * r;
    case 'e':
        cairo_move_to(cr, 0.05 * u, -r);
        cairo_line_to(cr, 2 * r, -r);
        cairo_arc_negative(cr, r, -r, r, 0, 0.3 * pi);
        return 2 * r;
    case 'l':
        cairo_move_to(cr, 0, -1.7 * u);
        cairo_line_to(cr, 0, 0);
        return 0;
    case 't':
        cairo_move_to(cr, 0.3 * u, -1.5 * u);
        cairo_line_to(cr, 0.3 * u, -0.25 * u);
        cairo_arc_negative(cr, 0.55 * u, -0.25 * u, 0.25 * u, pi, 0.5 * pi);
        cairo_line_to(cr, 0.75 * u, 0);
        cairo_move_to(cr, 0, -u);
        cairo_line_to(cr, 0.7 * u, -u);
        return 0.75 * u;
    case 'r':
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, -u);
        cairo_move_to(cr, 0, -0.45 * u);
        cairo_arc(cr, 0.55 * u, -0.45 * u, 0.55 * u, pi, 1.75 * pi);
        return 0.8 * u;
    case 'k':
        cairo_move_to(cr, 0, -1.7 * u);
        cairo_line_to(cr, 0, 0);
        cairo_move_to(cr, 0.75 * u, -u);
        cairo_line_to(cr, 0.05 * u, -0.4 * u);
        cairo_move_to(cr, 0.25 * u, -0.55 * u);
        cairo_line_to(cr, 0.8 * u, 0);
        return 0.8 * u;
    case 's':
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, 0.38 * u, -0.74 * u, 0.26 * u, -0.1 * pi, 0.5 * pi);
        cairo_arc(cr, 0.38 * u, -0.26 * u, 0.26 * u, -0.5 * pi, 1.1 * pi);
        return 0.76 * u;
    default:
        return u;
    }
}

struct Word {
    std::string_view text;
    double unit;   // x-height in pixels
    double stroke; // letter stroke width
    double gap;    // space between letters
    double bounce; // vertical offset of every other letter
};

double word_width(cairo_t* cr, const Word& w) {
    double x = 0;
    for (char c : w.text) {
        cairo_new_path(cr);
        x += letter_path(cr, c, w.unit) + w.gap;
    }
    cairo_new_path(cr);
    return x - w.gap;
}

// Draws the word centred on (cx, baseline): a dark outline, the colour, and
// a light streak along the top of every stroke.
void draw_word(cairo_t* cr, const Word& w, double cx, double baseline, bool coloured, Rgb plain) {
    const double start = cx - word_width(cr, w) / 2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 3; ++pass) {
        double x = start;
        int index = 0;
        for (char c : w.text) {
            cairo_save(cr);
            const double lift = (index % 2 ? -w.bounce : w.bounce);
            cairo_translate(cr, x, baseline + lift);
            cairo_new_path(cr);
            const double advance = letter_path(cr, c, w.unit);
            const Rgb colour = coloured ? letter_colours[index % 7] : plain;
            if (pass == 0) {
                cairo_set_line_width(cr, w.stroke + w.stroke * 0.55);
                set_colour(cr, ink);
            } else if (pass == 1) {
                cairo_set_line_width(cr, w.stroke);
                set_colour(cr, colour);
            } else {
                cairo_translate(cr, -w.stroke * 0.12, -w.stroke * 0.14);
                cairo_new_path(cr);
                letter_path(cr, c, w.unit);
                cairo_set_line_width(cr, w.stroke * 0.28);
                set_colour(cr, mix(colour, hex(0xffffff), 0.65), 0.9);
            }
            cairo_stroke(cr);
            cairo_restore(cr);
            x += advance + w.gap;
            ++index;
        }
    }
}

void ball(cairo_t* cr, double x, double y, double r, Rgb colour) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r);
    add_stop(p, 0, mix(colour, hex(0xffffff), 0.6));
    add_stop(p, 0.7, colour);
    add_stop(p, 1, mix(colour, ink, 0.3));
    cairo_arc(cr, x, y, r, 0, 2 * pi);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, r * 0.12);
    set_colour(cr, ink);
    cairo_stroke(cr);
}

void engine_logo(Output& out) {
    Canvas c(512, 256);
    cairo_t* cr = c.cr();
    rounded_rect(cr, 36, 48, 440, 160, 80);
    fill_vertical_gradient(cr, 48, 208, hex(0xffffff), hex(0xe4f1ff));
    cairo_set_line_width(cr, 6);
    set_colour(cr, ink);
    cairo_stroke(cr);
    // A small gear-like ring of balls on the left, the word on the right.
    for (int i = 0; i < 6; ++i) {
        const double a = i * pi / 3;
        ball(cr, 104 + 30 * std::cos(a), 128 + 30 * std::sin(a), 12, letter_colours[i]);
    }
    draw_word(cr, {"kesto", 56, 15, 14, 0}, 322, 160, false, hex(0x2f9bf0));
    out.picture("splash/logo1", c);
}

void game_logo(Output& out) {
    Canvas c(768, 384);
    cairo_t* cr = c.cr();
    // Linked balls under the word, as shapes tie up in a level.
    const double y = 292;
    cairo_set_line_width(cr, 9);
    set_colour(cr, ink, 0.8);
    cairo_move_to(cr, 150, y);
    cairo_line_to(cr, 618, y);
    cairo_stroke(cr);
    for (int i = 0; i < 7; ++i)
        ball(cr, 150 + i * 78, y + (i % 2 ? -8 : 8), 26, letter_colours[(i + 3) % 7]);
    draw_word(cr, {"tarbell", 96, 28, 34, 7}, 384, 214, true, {});
    out.picture("splash/logo2", c);
}

void backdrop(Output& out) {
    const int w = 1366, h = 768;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    add_stop(sky, 0, hex(0x49a8f0));
    add_stop(sky, 0.55, hex(0x9ed8fb));
    add_stop(sky, 1, hex(0xe6f7ff));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // Soft sun glow at the top middle.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2.0, -80, 40, w / 2.0, -80, 520);
    add_stop(glow, 0, hex(0xfff6c8), 0.9);
    add_stop(glow, 1, hex(0xfff6c8), 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Rolling hills along the bottom.
    const struct {
        double top, amplitude, f1, f2, phase;
        std::uint32_t colour;
    } bands[] = {{600, 28, 2.2, 5.1, 0.4, 0xa9dcc9},
                 {650, 24, 3.1, 6.3, 2.1, 0x86cf98},
                 {706, 18, 2.6, 7.7, 4.0, 0x5fbf72}};
    for (const auto& b : bands) {
        cairo_move_to(cr, 0, h);
        for (int i = 0; i <= 300; ++i) {
            const double x = w * i / 300.0, t = x / w * 2 * pi;
            cairo_line_to(cr, x,
                          b.top - b.amplitude * (0.6 * std::sin(b.f1 * t + b.phase) +
                                                 0.4 * std::sin(b.f2 * t + 2 * b.phase)));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        set_colour(cr, hex(b.colour));
        cairo_fill(cr);
    }
    // A few faint balls floating in the sky, kept to the sides.
    Random rnd(91);
    for (int i = 0; i < 14; ++i) {
        const bool left = i % 2 == 0;
        const double x = left ? rnd.uniform(30, 300) : rnd.uniform(w - 300, w - 30);
        const double y = rnd.uniform(60, 540), r = rnd.uniform(10, 26);
        cairo_push_group(cr);
        ball(cr, x, y, r, letter_colours[i % 7]);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.35);
    }
    out.picture("screens/backdrop", c);
}

void pointer(Output& out) {
    Canvas c(48, 48);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 3, 3);
    cairo_line_to(cr, 3, 38);
    cairo_line_to(cr, 13, 29);
    cairo_line_to(cr, 21, 44);
    cairo_line_to(cr, 28, 40);
    cairo_line_to(cr, 20, 26);
    cairo_line_to(cr, 33, 25);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fill_vertical_gradient(cr, 3, 44, hex(0xfff3a0), hex(0xffb21f));
    cairo_set_line_width(cr, 3);
    set_colour(cr, ink);
    cairo_stroke(cr);
    out.picture("cursor/arrow", c);
}

} // namespace

void draw_splash(Output& out) {
    engine_logo(out);
    game_logo(out);
    backdrop(out);
    pointer(out);
}

} // namespace tarbell::content
