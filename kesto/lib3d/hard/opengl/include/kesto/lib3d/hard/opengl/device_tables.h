#pragma once
// The decisions the OpenGL device makes from what the driver reports, kept
// as pure functions so they can be checked without a GL context: the
// capability table and the settings derived from it, the driver class, the
// texture format chosen per picture format, the attribute (video mode)
// table, and the videosettings.ini file.
//
// Texture formats are named by the classic 32/16-bit layout tokens
// ("A8R8G8B8", "R5G6B5", ...) because the rest of the program, the log and
// the preference tables speak in them; gl_format() says what each one is in
// GL terms.

#include "kesto/lib3d/hard/hardware.h"
#include "kesto/resource/filesystem_string.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::hard::opengl {

// ---- capabilities ----------------------------------------------------------

// Capability keys ("device_caps.MaxPointSize", ...) to values; a key never
// filled reads as 0 through cap().
using Caps = std::map<std::string, int>;
int cap(const Caps& caps, std::string_view key);

// What a GL context reports, in the units GL gives them.
struct GlLimits {
    float max_point_size = 1;    // GL_POINT_SIZE_RANGE[1]
    int max_texture_units = 0;   // GL_MAX_TEXTURE_IMAGE_UNITS
    int max_anisotropy = 0;      // 0 without the anisotropy extension
    int max_texture_size = 0;    // GL_MAX_TEXTURE_SIZE
    int max_samples = 0;         // GL_MAX_SAMPLES
};

// The capability table a core 3.3 context implies.
Caps caps_from_gl(const GlLimits& limits);

enum class DriverClass { radeon8500, geforce4, old_fast, old_moderate, very_old };

struct DerivedSettings {
    bool sprites = false;
    bool auto_mipmaps = false;
    bool shadows = false;
    bool transparency = false;
    int anisotropy = 0;
    bool try_hardware_vertex_shader = false;
    bool try_hardware_vertex_processing = false;
    int largest_texture_edge = 0;
    DriverClass driver_class = DriverClass::very_old;
    int texture_mode = 0; // 1: 32-bit formats first; 0: 16-bit first
    bool old_style = true;
    int default_width = 800, default_height = 600;
};

// Derives the settings and the driver class from the table and the
// adapter's description. When log is given, the summary lines (including
// the "ByName detection" and driver-class lines) are appended to it.
DerivedSettings derive_settings(const Caps& caps, std::string_view description,
                                std::string* log = nullptr);

// ---- formats ---------------------------------------------------------------

enum class TextureFormat {
    unknown,
    r8g8b8,
    a8r8g8b8,
    x8r8g8b8,
    r5g6b5,
    x1r5g5b5,
    a1r5g5b5,
    a4r4g4b4,
    a2b10g10r10,
    d24s8,
};
// "A8R8G8B8" ...; "D3DFMT_UNKNOWN" for unknown.
const char* format_name(TextureFormat format);

// The picture format whose memory layout the format is filled with. Gluck
// (place "kesto::lib3d::hard::opengl::Hardware::remap_pictureformat") for a
// format no picture format represents.
PixelFormat remap_pictureformat(TextureFormat format);

// Whether this device can sample the format. The packed 24-bit format is
// declared unusable, so 24-bit pictures travel as 32-bit ones.
bool usable_as_texture(TextureFormat format);

// The first usable candidate of the preference list for a picture format
// (0 to 8); unknown when none is usable or the format is out of range.
TextureFormat choose_texture_format(PixelFormat picture_format, bool old_style,
                                    const std::function<bool(TextureFormat)>& usable);

// How a texture made for a picture format is stored and uploaded in GL.
struct GlFormat {
    unsigned internal_format = 0; // GLenum
    unsigned format = 0;          // GLenum of the upload
    unsigned type = 0;            // GLenum of the upload
    int bytes_per_pixel = 0;
};
// Nullopt for a value that is not a picture format.
std::optional<GlFormat> gl_format(PixelFormat picture_format);

// The edge shift for a picture larger than the largest texture edge:
// (edge / largest) / 2, 0 when it fits.
int texture_shift(int edge, int largest_edge);

// Antialiasing value → sample count (1 = none), given what the device offers.
int samples_for(std::string_view antialiasing, int max_samples);

// ---- attribute table -------------------------------------------------------

// The video-mode columns, their current values and the rows the device can
// run. Values are text.
class AttributeTable {
public:
    // Sets the columns and their current values (same length), dropping rows.
    void set_attribute_names(std::vector<std::string> names, std::vector<std::string> values);
    // A row of values, one per column; false when the length is wrong.
    bool add_attribute_table_row(std::vector<std::string> values);
    // "" for an unknown column.
    std::string get_attribute(std::string_view name) const;
    // False for an unknown column.
    bool set_attribute(std::string_view name, std::string_view value);
    // The distinct values the rows allow for a column, in row order, among
    // the rows that match the current values of every earlier column.
    std::vector<std::string> allowed_values(std::string_view name) const;

    const std::vector<std::string>& names() const { return names_; }
    const std::vector<std::string>& values() const { return values_; }
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    // The current values as a mode for set_mode.
    Mode current_mode() const;

private:
    int column(std::string_view name) const;
    std::vector<std::string> names_;
    std::vector<std::string> values_;
    std::vector<std::vector<std::string>> rows_;
};

inline constexpr const char* fullscreen_yes = "Yes";
inline constexpr const char* fullscreen_no = "No (Window mode)";

// Fills a table the way the device offers it: the columns with "Yes", the
// default size and "None"; then the window row (0, 0), then one row per
// distinct full-screen size (sorted), each followed by the antialiased
// variants max_samples allows. Logs the names and values when log is given.
void fill_attribute_table(AttributeTable& table, int default_width, int default_height,
                          std::vector<std::pair<int, int>> display_modes, int max_samples,
                          std::string* log = nullptr);

// ---- videosettings.ini ------------------------------------------------------

struct VideoSettings {
    std::string adapter;
    std::vector<std::pair<std::string, std::string>> values; // in file order
};

// The file's text: the XML header, a blank line and one "VideoSettings"
// element holding "Adapter" then the table's columns.
std::string video_settings_text(std::string_view adapter, const AttributeTable& table);
// Writes it atomically; false (and error says why) when it failed, with the
// old file untouched.
bool write_video_settings(const FilesystemString& path, std::string_view adapter,
                          const AttributeTable& table, std::string* error = nullptr);

// Parses the file's bytes; nullopt for text that is not a "VideoSettings"
// document. error (when given) names the file and what was wrong.
std::optional<VideoSettings> parse_video_settings(std::string_view bytes, std::string_view file_name,
                                                  std::string* error = nullptr);
// Reads and parses a file; nullopt when it is missing or bad.
std::optional<VideoSettings> read_video_settings(const FilesystemString& path,
                                                 std::string* error = nullptr);

// A device that has a name and an attribute table.
struct NamedTable {
    std::string name;
    AttributeTable* table = nullptr;
};
// Selects the entry whose name equals the file's adapter and sets its
// current values from the file; -1 when none matches (nothing changes) or a
// value names a column the table lacks (nothing changes, error says which).
int apply_video_settings(const VideoSettings& settings, std::span<const NamedTable> devices,
                         std::string* error = nullptr);

} // namespace kesto::lib3d::hard::opengl
