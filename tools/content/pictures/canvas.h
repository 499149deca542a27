#pragma once
// Drawing support for the picture generator: a cairo canvas that owns its
// surface and context, the output folder that turns canvases into PNG files
// and atlas documents, and a small seeded random source.
//
// Everything here is deterministic: no clock, no fonts, no outside state, so
// the same program writes the same bytes on every run. Files whose bytes have
// not changed are left alone, so the build's later steps see no change.

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarbell::content {

// An RGBA canvas, transparent at the start. Units are pixels, y down.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Draws one frame into the rectangle (0, 0)–(width, height) of the context.
using FrameDraw = std::function<void(cairo_t* cr, double width, double height)>;

struct FrameSpec {
    std::string name;
    int width = 0;
    int height = 0;
    FrameDraw draw;
};

// The data folder being filled. Names are relative to it, without extension
// for pictures ("shapes/bubble" becomes "shapes/bubble.png"); the game
// addresses the same picture as "data/shapes/bubble".
class Output {
public:
    explicit Output(std::filesystem::path data_root);

    void picture(std::string_view name, const Canvas& canvas);
    // Packs the frames row by row into one page of the given size (a power
    // of two on each side), leaving a gap between frames so that filtering
    // never bleeds a neighbour in, and writes name.png and name.atlas.
    void atlas(std::string_view name, int page_width, int page_height,
               const std::vector<FrameSpec>& frames);

    // Every file written or confirmed, relative to the data folder.
    const std::vector<std::string>& files() const { return files_; }

private:
    void write(const std::string& relative, const std::string& bytes);

    std::filesystem::path root_;
    std::vector<std::string> files_;
};

// A fixed-seed generator (xorshift), the same on every machine.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t next();
    // Uniform in [low, high).
    double uniform(double low, double high);

private:
    std::uint32_t state_;
};

// Colours as 0–1 components.
struct Rgb {
    double r, g, b;
};
Rgb mix(Rgb a, Rgb b, double t);
Rgb hex(std::uint32_t rrggbb);
void set_colour(cairo_t* cr, Rgb c, double alpha = 1.0);
void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);
// Fills the current path with a vertical gradient from top (at y0) to bottom
// (at y1), keeping the path for an outline.
void fill_vertical_gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);

// Paths (a new sub-path each, closed): a box with corners of radius r, and a
// pill whose ends are half circles of the box's height.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
void pill(cairo_t* cr, double x, double y, double w, double h);

// A box on the canvas and the outline it is drawn with: a rounded box of
// corner radius `radius`, or, with `outline` set, that path over the box
// (pill, circle, ...).
using OutlinePath = void (*)(cairo_t* cr, double x, double y, double w, double h);
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double radius = 0;
    OutlinePath outline = nullptr;
};
void box_path(cairo_t* cr, const Box& box);

// The raised panel every window, card, tile and button is made of: a flat
// shadow box under it (when given), then the face filled with a vertical
// gradient over its own height and outlined by the rim.
struct PanelLook {
    std::optional<Box> shadow;
    Rgb shadow_colour{0, 0, 0};
    double shadow_alpha = 0.3;
    Box face;
    Rgb top{1, 1, 1}, bottom{1, 1, 1};
    double rim_width = 4;
    Rgb rim{0, 0, 0};
};
void raised_panel(cairo_t* cr, const PanelLook& look);
// The finishing touches on a panel: a gloss (a translucent box filled) and
// an inner line (a box outlined).
void fill_box(cairo_t* cr, const Box& box, Rgb colour, double alpha = 1.0);
void stroke_box(cairo_t* cr, const Box& box, double width, Rgb colour);

// The drawing groups; each adds its pictures and atlases to the output.
void draw_shapes(Output& out);
void draw_effects(Output& out);
void draw_scenery(Output& out);
void draw_interface(Output& out);
void draw_particles(Output& out);
void draw_splash(Output& out);
void draw_controls(Output& out);
void draw_tutorial(Output& out);
void draw_menus(Output& out);
void draw_achievements(Output& out);
void draw_hud(Output& out);
void draw_store(Output& out);
void draw_extra_screens(Output& out);

} // namespace tarbell::content
