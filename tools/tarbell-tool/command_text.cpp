// tarbell-tool text: lays a text out with a font resource exactly as a Text
// node does and writes the bitmap its texture receives, for authors checking
// their fonts and for tests.

#include "commands.h"
#include "kesto/font/font.h"
#include "kesto/font/text_bitmap.h"
#include "kesto/gluck.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/resource.h"
#include "kesto/text.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <png.h>
#include <string>

namespace tarbell::tool {
namespace {

// Printed for a missing or unrecognised argument.
constexpr const char* usage_line =
    "usage: tarbell-tool text FONT TEXT --out OUT.png [--max-width N] [--align left|center|right] "
    "[--root DIR]\n";

// Used as the unique_ptr deleter, so the file is closed on every path, including the throws below.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Rows of RGBA pixels, top row first, as an 8-bit RGBA PNG.
void write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgba) {
    // The file is opened before libpng is set up, so a bad path fails before any PNG state exists.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw kesto::GluckBadResource("tarbell::tool::text", "cannot create the file", path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports later errors by jumping back here. The structures are then destroyed and the
    // FileCloser closes the file as the exception leaves.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw kesto::GluckBadResource("tarbell::tool::text", "cannot write the PNG", path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is width·4 bytes, so rgba must hold width·height·4 bytes.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + std::size_t(y) * std::size_t(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing here makes buffered write errors surface as an exception; the deleter does not
    // check the result of fclose.
    if (std::fflush(file.get()) != 0)
        throw kesto::GluckBadResource("tarbell::tool::text", "cannot write the PNG", path);
}

// The two characters "\n" and "\t" stand for a line break and a tab, as in
// a scene file's "Text".
kesto::WideString unescape(std::string_view utf8) {
    // Only a backslash followed by n or t is replaced; any other backslash is kept. There is no
    // escape for the backslash itself: the input \\n gives a backslash and then a line break.
    const kesto::WideString wide = kesto::to_wide(utf8, "tarbell::tool::text");
    kesto::WideString out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == u'\\' && i + 1 < wide.size() &&
            (wide[i + 1] == u'n' || wide[i + 1] == u't')) {
            out += wide[++i] == u'n' ? u'\n' : u'\t';
            continue;
        }
        out += wide[i];
    }
    return out;
}

// The first word that is not an option is the font and the second is the text; a third is an
// error. An empty TEXT argument is accepted.
int run(std::span<char*> args) {
    std::string font_name, out, root;
    std::optional<std::string> text;
    kesto::font::TextSettings settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--out" && has_value) {
            out = args[++i];
        } else if (a == "--root" && has_value) {
            root = args[++i];
        } else if (a == "--max-width" && has_value) {
            // A value of 0 is accepted; only negative widths are refused.
            if (!parse_number(std::string_view(args[++i]), settings.max_width) ||
                settings.max_width < 0)
                return std::fputs("tarbell-tool text: --max-width takes a number of pixels\n",
                                  stderr),
                       2;
        } else if (a == "--align" && has_value) {
            const std::string_view align = args[++i];
            if (align == "left")
                settings.alignment = 0;
            else if (align == "center")
                settings.alignment = 1;
            else if (align == "right")
                settings.alignment = 2;
            else
                return std::fputs("tarbell-tool text: --align takes left, center or right\n",
                                  stderr),
                       2;
        } else if (font_name.empty() && !a.starts_with("--")) {
            font_name = a;
        } else if (!text && (!a.starts_with("--") || a.size() == 0)) {
            text = std::string(a);
        } else {
            return std::fputs(usage_line, stderr), 2;
        }
    }
    // FONT, TEXT and --out are all required.
    if (font_name.empty() || !text || out.empty())
        return std::fputs(usage_line, stderr), 2;
    // The check runs before the conversion to wide characters in unescape.
    if (!kesto::is_valid_utf8(*text))
        return std::fputs("tarbell-tool text: TEXT is not UTF-8\n", stderr), 2;

    use_program_folder(root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);

    // The font must describe a TrueType font; other font kinds are refused.
    auto font = kesto::font::GenericFontRep::share(kesto::FilesystemString(font_name));
    if (!font->truetype())
        throw kesto::GluckBadResource("tarbell::tool::text", "not a TrueType font description",
                                      font_name);
    const kesto::font::TextBitmap b =
        kesto::font::render_text(*font->truetype(), unescape(*text), settings);

    // The laid-out block, without the padding above it: BGRA rows -> RGBA.
    const int tw = b.texture.texture_width;
    // tw is the texture's row stride in pixels, and the padding rows above the text are skipped.
    // With padding 2 and tw 64, the pixel at x=3, y=0 is read from byte (2·64+3)·4 = 524. Bytes 0
    // and 2 are swapped to turn BGRA into RGBA.
    std::vector<std::uint8_t> rgba(std::size_t(b.width) * std::size_t(b.height) * 4);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const std::uint8_t* s =
                b.pixels.data() + (std::size_t(y + b.texture.padding) * tw + x) * 4;
            std::uint8_t* d = rgba.data() + (std::size_t(y) * b.width + x) * 4;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    write_png(out, b.width, b.height, rgba);
    // The metrics go to standard output only after the PNG has been written.
    std::printf(
        "{\"width\": %d, \"height\": %d, \"baseline\": %d, \"descent\": %d, \"lines\": %d}\n",
        b.width, b.height, b.baseline, b.descent, b.lines);
    return 0;
}

const Registration registration({
    .name = "text",
    .usage = "FONT TEXT --out OUT.png [--max-width N] [--align left|center|right] [--root DIR]",
    .summary =
        "lay TEXT out with font resource FONT as a Text node does, write its bitmap (RGBA) and "
        "print its metrics as JSON",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
