#pragma once
// The look of the five shape colours, shared by the plain shapes, the
// monsters and anything else that shows a colour.
//
// Colour alone never tells shapes apart: each colour has its own outline and
// its own symbol, so a player who cannot tell red from green still sees a
// round body with a heart, a scalloped one with a star, a rounded square
// with a drop, a hexagon with a diamond and a trefoil with a plus.

#include "canvas.h"

#include <array>
#include <string_view>

namespace tarbell::content {

inline constexpr int colour_count = 5;
// The words the game uses in file names, in colour order 0–4.
inline constexpr std::array<std::string_view, colour_count> colour_words = {
    "red", "yellow", "blue", "purple", "orange"};

struct ShapePalette {
    Rgb light;
    Rgb base;
    Rgb dark;
};
const ShapePalette& palette(int colour);

// The outline of a colour's body, centred on (cx, cy) with about radius r.
void body_path(cairo_t* cr, int colour, double cx, double cy, double r);
// The glossy body: gradient fill, rim and highlight.
void draw_body(cairo_t* cr, int colour, double cx, double cy, double r);
// The colour's symbol path, centred, about size s across.
void symbol_path(cairo_t* cr, int colour, double cx, double cy, double s);
// The symbol filled light with a dark rim, readable on every body colour.
void draw_symbol(cairo_t* cr, int colour, double cx, double cy, double s, double alpha = 1.0);

// A colour's monster at rest, as the game shows it, in a 96 x 96 box.
void draw_monster(cairo_t* cr, int colour, double w, double h);

// A soft round shadow under a body.
void draw_shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha);

} // namespace tarbell::content
