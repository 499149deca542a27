/*
 * Carries out the canvas declarations. Canvas ties a cairo image surface and its context together
 * for their lifetime. Output encodes canvases to PNG in memory and writes each file under the data
 * root only when its bytes differ from what is already there. atlas packs frames row by row onto
 * one page and writes the matching XML frame list beside the picture. The remaining functions are
 * colour, random and path helpers: the path helpers only add to the current path, while the fill
 * and stroke helpers consume it.
 */
#include "canvas.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace tarbell::content {

// Members initialise in declaration order, so surface_ exists before cr_ is made from it. The
// status check comes after both are created.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a " + std::to_string(width) + " x " +
                                 std::to_string(height) + " canvas");
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

// The context is released before the surface it draws on. Copying is deleted, so each is released
// exactly once.
Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// cairo's write callback. closure is the string passed by png_bytes, and each chunk is appended to
// it.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string png_bytes(const Canvas& canvas, const std::string& relative) {
    // Flushing sends pending drawing to the surface before encoding. relative is used only in the
    // error text.
    cairo_surface_flush(canvas.surface());
    std::string bytes;
    cairo_status_t status =
        cairo_surface_write_to_png_stream(canvas.surface(), append_bytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("\"" + relative +
                                 "\": cannot encode the PNG: " + cairo_status_to_string(status));
    return bytes;
}

bool is_power_of_two(int n) {
    // n & (n - 1) clears the lowest set bit, leaving zero only for a power of two. For example,
    // 256 & 255 = 0, but 384 & 383 = 256.
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

Output::Output(fs::path data_root) : root_(std::move(data_root)) {}

void Output::write(const std::string& relative, const std::string& bytes) {
    fs::path path = root_ / relative;
    // Recorded before the comparison, so files() also lists files that were left unchanged.
    files_.push_back(relative);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Identical bytes return early and leave the file untouched, so later build steps see
            // no change.
            if (old == bytes)
                return;
        }
    }
    std::error_code ec;
    // Succeeds when the folder already exists.
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        throw std::runtime_error("\"" + path.parent_path().string() +
                                 "\": cannot create the folder: " + ec.message());
    // Written beside the target and renamed over it, so an interrupted run
    // never leaves a truncated picture for the game to trip on.
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        file.close();
        // Checked after close, so a failure while writing or flushing is caught as well.
        if (!file) {
            fs::remove(temp, ec);
            throw std::runtime_error("\"" + path.string() + "\": cannot write the file");
        }
    }
    // std::filesystem::rename replaces an existing target.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("\"" + path.string() +
                                 "\": cannot write the file: " + ec.message());
    }
}

void Output::picture(std::string_view name, const Canvas& canvas) {
    std::string relative = std::string(name) + ".png";
    write(relative, png_bytes(canvas, relative));
}

void Output::atlas(std::string_view name, int page_width, int page_height,
                   const std::vector<FrameSpec>& frames) {
    const std::string where = std::string(name) + ".atlas";
    // The check comes first, before any drawing or writing.
    if (!is_power_of_two(page_width) || !is_power_of_two(page_height))
        throw std::logic_error(where + ": the page is not a power of two on each side");
    constexpr int gap = 2;
    Canvas page(page_width, page_height);
    cairo_t* cr = page.cr();
    std::ostringstream doc;
    doc << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<Atlas TextureSrc=\"data/" << name << "\">\n";
    // A 2 px gap on every side. Each frame goes right of the last, and a row wraps to the next one
    // below the tallest frame so far. For example, on a 256-wide page, 100-wide frames land at x 2
    // and 104; the third wraps to x 2.
    int x = gap, y = gap, row_height = 0;
    for (const FrameSpec& frame : frames) {
        if (x + frame.width + gap > page_width) {
            x = gap;
            y += row_height + gap;
            row_height = 0;
        }
        // Checked after any wrap: a frame wider than the page minus both gaps, or one reaching
        // past the bottom gap, throws.
        if (frame.width + 2 * gap > page_width || y + frame.height + gap > page_height)
            throw std::logic_error(where + ": frame \"" + frame.name + "\" does not fit the page");
        cairo_save(cr);
        cairo_rectangle(cr, x, y, frame.width, frame.height);
        // The clip and translate let each frame draw from its own origin without touching its
        // neighbours; restore undoes both.
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        frame.draw(cr, frame.width, frame.height);
        cairo_restore(cr);
        doc << "  <Frame Name=\"" << frame.name << "\" X=\"" << x << "\" Y=\"" << y << "\" Width=\""
            << frame.width << "\" Height=\"" << frame.height << "\"/>\n";
        x += frame.width + gap;
        row_height = std::max(row_height, frame.height);
    }
    doc << "</Atlas>\n";
    // The page picture is written before its .atlas document.
    picture(name, page);
    write(where, doc.str());
}

std::uint32_t Random::next() {
    // xorshift32 with shifts 13, 17 and 5. A nonzero state never becomes zero, which is why the
    // constructor turns seed 0 into 1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

double Random::uniform(double low, double high) {
    // next() / 2^32 lies in [0, 1), so high is never reached. next() is never zero, so low is
    // never returned exactly either.
    return low + (high - low) * (next() / 4294967296.0);
}

Rgb mix(Rgb a, Rgb b, double t) {
    // t = 0 gives a and t = 1 gives b; mix(gold, ink, 0.45), for example, moves gold 45% toward
    // ink.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb hex(std::uint32_t v) {
    // 0xRRGGBB. For example, 0xff8000 gives (1, 128/255, 0).
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

void set_colour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

namespace {
constexpr double pi = std::numbers::pi;

// Strokes the current path.
void stroke_box_path(cairo_t* cr, double width, Rgb colour) {
    cairo_set_line_width(cr, width);
    set_colour(cr, colour);
    cairo_stroke(cr);
}
} // namespace

// Four quarter arcs starting at the top right, each joined to the last by a straight edge.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 1.5 * pi);
    cairo_close_path(cr);
}

// Two half circles of radius h/2; the lines cairo draws between them form the top and bottom
// edges.
void pill(cairo_t* cr, double x, double y, double w, double h) {
    const double r = h / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, pi / 2);
    cairo_arc(cr, x + r, y + r, r, pi / 2, 1.5 * pi);
    cairo_close_path(cr);
}

void box_path(cairo_t* cr, const Box& box) {
    // A set outline takes the place of the rounded box, and radius is then ignored.
    if (box.outline)
        box.outline(cr, box.x, box.y, box.w, box.h);
    else
        rounded_rect(cr, box.x, box.y, box.w, box.h, box.radius);
}

void raised_panel(cairo_t* cr, const PanelLook& look) {
    // The shadow goes down first so the face covers all of it but the offset.
    if (look.shadow)
        fill_box(cr, *look.shadow, look.shadow_colour, look.shadow_alpha);
    box_path(cr, look.face);
    // The gradient spans the face's own height, and the fill keeps the path for the rim stroke
    // that follows.
    fill_vertical_gradient(cr, look.face.y, look.face.y + look.face.h, look.top, look.bottom);
    stroke_box_path(cr, look.rim_width, look.rim);
}

void fill_box(cairo_t* cr, const Box& box, Rgb colour, double alpha) {
    box_path(cr, box);
    set_colour(cr, colour, alpha);
    cairo_fill(cr);
}

void stroke_box(cairo_t* cr, const Box& box, double width, Rgb colour) {
    box_path(cr, box);
    stroke_box_path(cr, width, colour);
}

void fill_vertical_gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    // A vertical gradient from y0 to y1. fill_preserve keeps the path for the caller.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    add_stop(p, 0, top);
    add_stop(p, 1, bottom);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

} // namespace tarbell::content
