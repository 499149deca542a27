// tarbell-tool picture: decodes a picture by base name, exactly as a texture
// would load it, and writes one level as a PNG (or its raw rows).

#include "commands.h"

#include "kesto/gluck.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/resource/resource.h"

#include <png.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace tarbell::tool {
namespace {

namespace pf = kesto::pictureformat;

// Printed for any argument error; the command then returns 2.
constexpr const char* usage_line =
    "usage: tarbell-tool picture BASE (--out OUT.png | --format F --raw OUT.bin) [--level N] "
    "[--root DIR]\n";

// Lets unique_ptr close the file on every path out, including a throw.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes RGBA rows (top row first) as an 8-bit RGBA PNG.
void write_png(const std::string& path, const pf::Picture::Level& level) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw kesto::GluckBadResource("tarbell::tool::picture", "cannot create the file", path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp back to this setjmp. That branch frees whichever structs
    // exist and throws, while File closes the file.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw kesto::GluckBadResource("tarbell::tool::picture", "cannot write the PNG", path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(level.width), png_uint_32(level.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are read width * 4 bytes apart, matching the 8-bit RGBA header above.
    for (int y = 0; y < level.height; ++y)
        png_write_row(png, level.rows.data() + std::size_t(y) * std::size_t(level.width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing brings out write errors still held in the stdio buffer.
    if (std::fflush(file.get()) != 0)
        throw kesto::GluckBadResource("tarbell::tool::picture", "cannot write the PNG", path);
}

// Writes the bytes as they are. A failure to open, write or flush throws, and File closes the
// file.
void write_raw(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0)
        throw kesto::GluckBadResource("tarbell::tool::picture", "cannot write the file", path);
}

int run(std::span<char*> args) {
    std::string base, out, raw, root;
    // A format of -1 means no --format was given. Together with out and raw, it decides which
    // single output is allowed.
    int level = 0, format = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--out" && has_value) {
            out = args[++i];
        } else if (a == "--raw" && has_value) {
            raw = args[++i];
        } else if (a == "--root" && has_value) {
            root = args[++i];
        } else if (a == "--level" && has_value) {
            // Only negative values are refused here; a level past the last is caught once the
            // picture is loaded.
            if (!parse_number(args[++i], level) || level < 0)
                return std::fputs(usage_line, stderr), 2;
        } else if (a == "--format" && has_value) {
            if (!parse_number(args[++i], format) || !pf::is_format(format))
                return std::fputs("tarbell-tool picture: --format takes 0 to 8\n", stderr), 2;
        } else if (base.empty() && !a.starts_with("--")) {
            base = a;
        } else {
            return std::fputs(usage_line, stderr), 2;
        }
    }
    // Exactly one output: a PNG, or raw rows in a named format.
    if (base.empty() || out.empty() == raw.empty() || (!raw.empty() && format < 0) ||
        (!out.empty() && format >= 0))
        return std::fputs(usage_line, stderr), 2;

    // Without --root, the current directory serves as the program folder.
    use_program_folder(root.empty() ? std::filesystem::current_path().string() : root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);

    pf::PictureLoader loader{kesto::FilesystemString(base)};
    // Spins with an empty body until the loader reports ready; nothing here limits the wait.
    while (!loader.is_ready()) {
    }
    if (!loader.is_valid())
        throw kesto::GluckBadResource("tarbell::tool::picture", "pl is not valid: " + loader.error(),
                                      base);
    // Levels run from 0 to get_levels() - 1; with 3 levels, --level 3 throws.
    if (level >= loader.get_levels())
        throw kesto::GluckBadResource("tarbell::tool::picture",
                                      "level " + std::to_string(level) + " does not exist (" +
                                          std::to_string(loader.get_levels()) + " levels)",
                                      base);
    // A valid loader can still carry error text, which is shown as a warning only.
    if (!loader.error().empty())
        std::fprintf(stderr, "tarbell-tool picture: warning: %s\n", loader.error().c_str());

    const int width = loader.get_width(level), height = loader.get_height(level);
    // PNG output always decodes to format 1; raw output uses the format from --format.
    const pf::Format as = raw.empty() ? 1 : format;
    pf::Picture::Level rows{width, height, {}};
    // Bytes per row are the width times the format's pixel size; a width of 256 at 4 bytes gives
    // 1024.
    const std::size_t row = std::size_t(width) * std::size_t(pf::format_size(as));
    rows.rows.resize(row * std::size_t(height));
    // reset selects the format and level before any unpack. Each unpack then delivers the next row
    // into its own slot of the buffer.
    loader.reset(as, level);
    for (int y = 0; y < height; ++y)
        loader.unpack(rows.rows.data() + row * std::size_t(y));
    // Raw rows keep the order the loader delivered them in, with no flip.
    if (!raw.empty()) {
        write_raw(raw, rows.rows);
        return 0;
    }
    // PNG rows run top first, so a picture stored bottom-up is flipped before it is written.
    if (loader.bottom_up())
        pf::flip_rows(rows, as);
    write_png(out, rows);
    return 0;
}

const Registration registration({
    .name = "picture",
    .usage = "BASE (--out OUT.png | --format F --raw OUT.bin) [--level N] [--root DIR]",
    .summary = "decode picture BASE as a texture would and write level N as an upright RGBA PNG, "
               "or its rows in format F as delivered",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
