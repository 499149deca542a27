/*
 * Builds a capability map with D3D-named keys from the measured GL limits, then derives engine
 * settings and a driver class from that map alone. It also picks texture formats from
 * per-picture-format preference lists and manages the attribute table of display modes. The flow
 * is: caps_from_gl feeds derive_settings, whose old_style flag selects the list
 * choose_texture_format walks. fill_attribute_table builds the mode table, and the VideoSettings
 * XML round trip writes it out, reads it back and applies it to the device table whose name
 * matches the file's Adapter.
 */
#include "kesto/lib3d/hard/opengl/device_tables.h"

#include "kesto/gluck.h"
#include "kesto/resource/file_output.h"
#include "kesto/xml/object.h"
#include "kesto/xml/saver.h"
#include "kesto/xml/stream_resource.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kesto::lib3d::hard::opengl {

// ---- capabilities ----------------------------------------------------------

int cap(const Caps& caps, std::string_view key) {
    // A missing key reads as 0, so an absent capability and one stored as 0 look the same to every
    // caller.
    auto it = caps.find(std::string(key));
    return it == caps.end() ? 0 : it->second;
}

// Every key except the three smiley ones gets the "device_caps." prefix; derive_settings looks
// them up with that same prefix.
Caps caps_from_gl(const GlLimits& g) {
    Caps c;
    const std::string p = "device_caps.";
    c[p + "MaxPointSize"] = static_cast<int>(g.max_point_size);
    // Core 3.3 is at least shader model 3.
    c[p + "VertexShaderVersion"] = 0x0300;
    c[p + "PixelShaderVersion"] = 0x0300;
    c[p + "MaxVertexShaderConst"] = 256;
    // Texture units are capped at eight, e.g. 32 units give 8 stages and 4 units give 4; the same
    // count feeds the driver-class choice.
    const int stages = std::min(g.max_texture_units, 8);
    c[p + "MaxSimultaneousTextures"] = stages;
    c[p + "MaxTextureBlendStages"] = stages;
    c[p + "MaxAnisotropy"] = g.max_anisotropy;
    c[p + "MaxTextureWidth"] = g.max_texture_size;
    c[p + "MaxTextureHeight"] = g.max_texture_size;
    c[p + "MaxVolumeExtent"] = 2048; // GL 3.3 guarantees at least this for 3D textures
    c[p + "MaxTextureRepeat"] = g.max_texture_size;
    c[p + "MaxTextureAspectRatio"] = g.max_texture_size;
    c[p + "MaxVertexIndex"] = 0xFFFFFF;
    c[p + "MaxPrimitiveCount"] = 0xFFFFFF;
    // Everything core GL 3.3 guarantees.
    for (const char* key : {
             "DevCaps.D3DDEVCAPS_HWRASTERIZATION", "DevCaps.D3DDEVCAPS_HWTRANSFORMANDLIGHT",
             "PrimitiveMiscCaps.D3DPMISCCAPS_MASKZ", "PrimitiveMiscCaps.D3DPMISCCAPS_CULLNONE",
             "PrimitiveMiscCaps.D3DPMISCCAPS_CULLCW", "PrimitiveMiscCaps.D3DPMISCCAPS_CULLCCW",
             "PrimitiveMiscCaps.D3DPMISCCAPS_COLORWRITEENABLE", "ZCmpCaps.D3DPCMPCAPS_ALWAYS",
             "ZCmpCaps.D3DPCMPCAPS_LESS", "ZCmpCaps.D3DPCMPCAPS_LESSEQUAL",
             "SrcBlendCaps.D3DPBLENDCAPS_ONE", "SrcBlendCaps.D3DPBLENDCAPS_SRCALPHA",
             "DestBlendCaps.D3DPBLENDCAPS_ONE", "DestBlendCaps.D3DPBLENDCAPS_INVSRCALPHA",
             "AlphaCmpCaps.D3DPCMPCAPS_EQUAL", "AlphaCmpCaps.D3DPCMPCAPS_NOTEQUAL",
             "TextureCaps.D3DPTEXTURECAPS_ALPHA", "TextureCaps.D3DPTEXTURECAPS_CUBEMAP",
             "TextureCaps.D3DPTEXTURECAPS_MIPCUBEMAP", "TextureCaps.D3DPTEXTURECAPS_MIPMAP",
             "TextureCaps.D3DPTEXTURECAPS_MIPVOLUMEMAP", "TextureCaps.D3DPTEXTURECAPS_VOLUMEMAP",
             "TextureAddressCaps.D3DPTADDRESSCAPS_CLAMP", "TextureAddressCaps.D3DPTADDRESSCAPS_WRAP",
             "TextureAddressCaps.D3DPTADDRESSCAPS_MIRROR",
             "TextureAddressCaps.D3DPTADDRESSCAPS_MIRRORONCE",
             "VolumeTextureAddressCaps.D3DPTADDRESSCAPS_CLAMP",
             "VolumeTextureAddressCaps.D3DPTADDRESSCAPS_WRAP",
             "VolumeTextureAddressCaps.D3DPTADDRESSCAPS_MIRROR",
             "VolumeTextureAddressCaps.D3DPTADDRESSCAPS_MIRRORONCE",
             "StencilCaps.D3DSTENCILCAPS_DECRSAT", "StencilCaps.D3DSTENCILCAPS_DECR",
             "StencilCaps.D3DSTENCILCAPS_INCRSAT", "StencilCaps.D3DSTENCILCAPS_INCR",
             "StencilCaps.D3DSTENCILCAPS_KEEP", "TextureOpCaps.D3DTEXOPCAPS_MODULATE",
             "TextureOpCaps.D3DTEXOPCAPS_MODULATE2X", "TextureOpCaps.D3DTEXOPCAPS_MULTIPLYADD",
             "TextureOpCaps.D3DTEXOPCAPS_BLENDTEXTUREALPHA"})
        c[p + key] = 1;
    // These three are stored under their literal keys, not under the "device_caps." prefix.
    c[":) device_caps.PrimitiveMiscCaps.D3DPMISCCAPS_BLENDOP"] = 1;
    c[":) device_caps.RasterCaps.D3DPRASTERCAPS_ZTEST"] = 1;
    c[":) device_caps.FVFCaps.D3DFVFCAPS_PSIZE"] = 1;
    // Non-power-of-two and non-square textures are fine.
    c[p + "TextureCaps.D3DPTEXTURECAPS_POW2"] = 0;
    c[p + "TextureCaps.D3DPTEXTURECAPS_SQUAREONLY"] = 0;
    c[p + "TextureCaps.D3DPTEXTURECAPS_CUBEMAP_POW2"] = 0;
    c[p + "TextureCaps.D3DPTEXTURECAPS_VOLUMEMAP_POW2"] = 0;
    return c;
}

namespace {
// The cast through unsigned char keeps std::tolower defined for bytes above 127.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}
// Logging is optional: callers pass nullptr to skip all log text.
void add(std::string* log, std::string_view line) {
    if (log)
        log->append(line);
}
} // namespace

// Each setting is read back from the map, so a hand-built map in tests steers it directly. No key
// set by caps_from_gl covers the Caps2 query, so auto_mipmaps stays false for maps it builds.
DerivedSettings derive_settings(const Caps& caps, std::string_view description, std::string* log) {
    auto has = [&](std::string_view key) { return cap(caps, std::string("device_caps.") + std::string(key)) != 0; };
    DerivedSettings s;
    // Sprites need a maximum point size above 1; a size of 1.0 casts to 1 and gives no sprites.
    s.sprites = cap(caps, "device_caps.MaxPointSize") > 1;
    s.auto_mipmaps = cap(caps, "device_caps.Caps2.D3DCAPS2_CANAUTOGENMIPMAP") != 0;
    // Shadows need colour-write masking plus stencil keep, some stencil decrement and some stencil
    // increment, each accepted in its saturating or wrapping form.
    s.shadows = has("PrimitiveMiscCaps.D3DPMISCCAPS_COLORWRITEENABLE") &&
                (has("StencilCaps.D3DSTENCILCAPS_DECRSAT") || has("StencilCaps.D3DSTENCILCAPS_DECR")) &&
                (has("StencilCaps.D3DSTENCILCAPS_INCRSAT") || has("StencilCaps.D3DSTENCILCAPS_INCR")) &&
                has("StencilCaps.D3DSTENCILCAPS_KEEP");
    s.transparency = has("AlphaCmpCaps.D3DPCMPCAPS_EQUAL") && has("AlphaCmpCaps.D3DPCMPCAPS_NOTEQUAL") &&
                     has("TextureCaps.D3DPTEXTURECAPS_ALPHA");
    s.anisotropy = cap(caps, "device_caps.MaxAnisotropy");
    // With caps_from_gl's 0x0300 this is 768 > 256, so the vertex-shader attempt is enabled.
    s.try_hardware_vertex_shader = cap(caps, "device_caps.VertexShaderVersion") > 256;
    s.try_hardware_vertex_processing = has("DevCaps.D3DDEVCAPS_HWTRANSFORMANDLIGHT");
    // The smaller of the two limits wins; from caps_from_gl both equal max_texture_size.
    s.largest_texture_edge =
        std::min(cap(caps, "device_caps.MaxTextureWidth"), cap(caps, "device_caps.MaxTextureHeight"));

    add(log, s.sprites ? "Sprites\n" : "No sprites\n");
    add(log, s.auto_mipmaps ? "Auto Mipmaps\n" : "No auto mipmaps\n");
    add(log, s.shadows ? "Shadows\n" : "No shadows\n");
    add(log, s.transparency ? "Transparency\n" : "No transparency\n");
    add(log, s.anisotropy != 0 ? "Anisotropic filtering\n" : "No anisotropic filtering\n");
    add(log, s.try_hardware_vertex_shader ? "Try Using Hardware Vertex Shader\n"
                                          : "Not Using Hardware Vertex Shaders\n");
    add(log, s.try_hardware_vertex_processing ? "Try Hardware Vertex Processing\n"
                                              : "Skip hardware vertex processing\n");

    // Matching is case-insensitive on the description, so "NVIDIA GeForce GTX" sets geforce.
    const std::string name = lower(description);
    const bool intel = name.find("intel") != std::string::npos;
    const bool geforce = name.find("geforce") != std::string::npos;
    if (intel)
        add(log, "ByName detection: Intel found\n");
    if (geforce)
        add(log, "ByName detection: GeForce found\n");
    const int pixel_shader = cap(caps, "device_caps.PixelShaderVersion");
    const int textures = cap(caps, "device_caps.MaxSimultaneousTextures");
    // First match wins. With caps_from_gl values (pixel 768), eight units on a non-GeForce
    // renderer give radeon8500. A GeForce with eight units fails the first test and takes
    // geforce4. Three units fail both and fall to old_fast, because hardware transform is always
    // set there.
    if (pixel_shader >= 260 && textures >= 6 && !geforce) {
        s.driver_class = DriverClass::radeon8500;
        add(log, "Using Radeon8500-compatible driver\n");
    } else if (pixel_shader >= 259 && textures >= 4) {
        s.driver_class = DriverClass::geforce4;
        add(log, "Using GeForce4-compatible driver\n");
    } else if (s.try_hardware_vertex_processing) {
        s.driver_class = DriverClass::old_fast;
        add(log, "Using Old-Style driver on fast card, like GeForce4MX\n");
    } else if (has("TextureOpCaps.D3DTEXOPCAPS_MULTIPLYADD") && !intel) {
        s.driver_class = DriverClass::old_moderate;
        add(log, "Using Old-Style driver on moderate card, like GeForce2\n");
    } else {
        s.driver_class = DriverClass::very_old;
        add(log, "Using Old-Style driver on very old card (or on Intel card :))\n");
    }
    // Only radeon8500 and geforce4 count as modern; every other class selects the old-style
    // preference lists in choose_texture_format, and only very_old gets texture_mode 0 and the
    // 800×600 default.
    const bool modern = s.driver_class == DriverClass::radeon8500 || s.driver_class == DriverClass::geforce4;
    s.old_style = !modern;
    s.texture_mode = s.driver_class == DriverClass::very_old ? 0 : 1;
    if (s.driver_class == DriverClass::very_old) {
        s.default_width = 800;
        s.default_height = 600;
    } else {
        s.default_width = 1024;
        s.default_height = 768;
    }
    return s;
}

// ---- formats ---------------------------------------------------------------

namespace {
using F = TextureFormat;
// Names for logging; format_name falls back to the unknown name for any format not listed here.
constexpr struct {
    F format;
    const char* name;
} format_names[] = {
    {F::unknown, "D3DFMT_UNKNOWN"},  {F::r8g8b8, "R8G8B8"},     {F::a8r8g8b8, "A8R8G8B8"},
    {F::x8r8g8b8, "X8R8G8B8"},       {F::r5g6b5, "R5G6B5"},     {F::x1r5g5b5, "X1R5G5B5"},
    {F::a1r5g5b5, "A1R5G5B5"},       {F::a4r4g4b4, "A4R4G4B4"}, {F::a2b10g10r10, "A2B10G10R10"},
    {F::d24s8, "D24S8"},
};

// Preference lists per picture format: [format][old_style].
const std::vector<F> preferences[9][2] = {
    {{F::a8r8g8b8, F::a4r4g4b4, F::a1r5g5b5}, {F::a4r4g4b4, F::a8r8g8b8, F::a1r5g5b5}},
    {{F::a8r8g8b8, F::a4r4g4b4, F::a1r5g5b5}, {F::a4r4g4b4, F::a8r8g8b8, F::a1r5g5b5}},
#define RGB_NEW {F::r8g8b8, F::x8r8g8b8, F::a8r8g8b8, F::r5g6b5, F::x1r5g5b5, F::a1r5g5b5, F::a4r4g4b4}
#define RGB_OLD {F::r5g6b5, F::a1r5g5b5, F::x1r5g5b5, F::a4r4g4b4, F::r8g8b8, F::x8r8g8b8, F::a8r8g8b8}
    {RGB_NEW, RGB_OLD},
    {RGB_NEW, RGB_OLD},
    {RGB_NEW, RGB_OLD},
#undef RGB_NEW
#undef RGB_OLD
#define R565_NEW {F::r5g6b5, F::x1r5g5b5, F::a1r5g5b5, F::r8g8b8, F::x8r8g8b8, F::a8r8g8b8, F::a4r4g4b4}
#define R565_OLD {F::r5g6b5, F::x1r5g5b5, F::a1r5g5b5, F::a4r4g4b4, F::r8g8b8, F::x8r8g8b8, F::a8r8g8b8}
    {R565_NEW, R565_OLD},
    {{F::a1r5g5b5, F::a8r8g8b8, F::a4r4g4b4}, {F::a1r5g5b5, F::a4r4g4b4, F::a8r8g8b8}},
    {{F::a4r4g4b4, F::a8r8g8b8, F::a1r5g5b5}, {F::a4r4g4b4, F::a8r8g8b8, F::a1r5g5b5}},
    {R565_NEW, R565_OLD},
#undef R565_NEW
#undef R565_OLD
};
} // namespace

const char* format_name(TextureFormat format) {
    for (const auto& entry : format_names)
        if (entry.format == format)
            return entry.name;
    return "D3DFMT_UNKNOWN";
}

// Both 32-bit layouts map to picture format 0, so the alpha/padding difference is lost. d24s8,
// a2b10g10r10 and unknown raise Gluck.
PixelFormat remap_pictureformat(TextureFormat format) {
    switch (format) {
    case F::r8g8b8: return 2;
    case F::a8r8g8b8:
    case F::x8r8g8b8: return 0;
    case F::r5g6b5: return 5;
    case F::x1r5g5b5:
    case F::a1r5g5b5: return 6;
    case F::a4r4g4b4: return 7;
    default:
        throw Gluck("kesto::lib3d::hard::opengl::Hardware::remap_pictureformat",
                    "D3DFORMAT could not be represented by pictureformat::Format");
    }
}

// Packed r8g8b8 is refused, so RGB pictures fall through to x8r8g8b8. For example, picture format
// 2 in new style skips r8g8b8, takes x8r8g8b8, and remap_pictureformat turns that back into 0.
bool usable_as_texture(TextureFormat format) {
    switch (format) {
    case F::a8r8g8b8:
    case F::x8r8g8b8:
    case F::r5g6b5:
    case F::x1r5g5b5:
    case F::a1r5g5b5:
    case F::a4r4g4b4: return true;
    default: return false;
    }
}

// Indices outside 0..8 give unknown at once. Otherwise the list for [picture_format][old_style] is
// walked and the first candidate the predicate accepts wins; unknown if it accepts none. For
// example, picture format 6 chooses a1r5g5b5 in both styles when it is usable.
TextureFormat choose_texture_format(PixelFormat picture_format, bool old_style,
                                    const std::function<bool(TextureFormat)>& usable) {
    if (picture_format < 0 || picture_format > 8)
        return F::unknown;
    for (F candidate : preferences[picture_format][old_style ? 1 : 0])
        if (usable(candidate))
            return candidate;
    return F::unknown;
}

// Picture formats 3 and 4 share the BGR byte upload, and 5 and 8 share the 5-6-5 one. Format 0
// uploads BGRA bytes into RGBA8 storage; anything outside 0..8 gives nullopt.
std::optional<GlFormat> gl_format(PixelFormat picture_format) {
    switch (picture_format) {
    case 0: return GlFormat{GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case 1: return GlFormat{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case 2: return GlFormat{GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3};
    case 3:
    case 4: return GlFormat{GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3};
    case 5:
    case 8: return GlFormat{GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case 6: return GlFormat{GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    case 7: return GlFormat{GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
    default: return std::nullopt;
    }
}

// No reduction when the edge fits or no limit is known (largest_edge ≤ 0). Otherwise the result is
// half the whole ratio, e.g. edge 4096 against 1024 gives 4/2 = 2, and 2048 against 1024 gives 1.
int texture_shift(int edge, int largest_edge) {
    if (largest_edge <= 0 || edge <= largest_edge)
        return 0;
    return (edge / largest_edge) / 2;
}

// Labels must match exactly; any other text means 1 sample. A wanted count above max_samples falls
// back to 1, not to the next lower count, e.g. "4xSamples (High)" with max 2 gives 1.
int samples_for(std::string_view antialiasing, int max_samples) {
    int wanted = 1;
    if (antialiasing == "2xSamples (Medium)")
        wanted = 2;
    else if (antialiasing == "4xSamples (High)")
        wanted = 4;
    return wanted <= max_samples ? wanted : 1;
}

// ---- attribute table -------------------------------------------------------

int AttributeTable::column(std::string_view name) const {
    // Linear search; with duplicate names the first column wins, and an unknown name gives -1.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Values are padded with empty strings or cut to one per name. Old rows are dropped because their
// columns no longer line up.
void AttributeTable::set_attribute_names(std::vector<std::string> names, std::vector<std::string> values) {
    values.resize(names.size());
    names_ = std::move(names);
    values_ = std::move(values);
    rows_.clear();
}

// A row must have exactly one entry per column, or it is refused and the table is left unchanged.
bool AttributeTable::add_attribute_table_row(std::vector<std::string> values) {
    if (values.size() != names_.size())
        return false;
    rows_.push_back(std::move(values));
    return true;
}

// An unknown name and an empty value both come back as an empty string.
std::string AttributeTable::get_attribute(std::string_view name) const {
    int c = column(name);
    return c < 0 ? std::string() : values_[c];
}

bool AttributeTable::set_attribute(std::string_view name, std::string_view value) {
    int c = column(name);
    if (c < 0)
        return false;
    values_[c] = std::string(value);
    return true;
}

// A row counts only if every earlier column equals its current value, so columns narrow left to
// right: the Fullscreen choice limits resolutions, which limit antialiasing. Results are
// deduplicated in first-seen order; e.g. with Fullscreen set to the windowed value, ResolutionX
// yields only "0".
std::vector<std::string> AttributeTable::allowed_values(std::string_view name) const {
    std::vector<std::string> out;
    const int c = column(name);
    if (c < 0)
        return out;
    for (const auto& row : rows_) {
        bool matches = true;
        for (int i = 0; i < c && matches; ++i)
            matches = row[i] == values_[i];
        if (matches && std::find(out.begin(), out.end(), row[c]) == out.end())
            out.push_back(row[c]);
    }
    return out;
}

// Builds the mode from the current value of every column, in column order.
Mode AttributeTable::current_mode() const {
    Mode mode;
    for (std::size_t i = 0; i < names_.size(); ++i)
        mode[names_[i]] = values_[i];
    return mode;
}

// Columns are fixed: Fullscreen, ResolutionX, ResolutionY, Antialiasing. The windowed choice
// appears as a single 0×0 size. Display modes are sorted and deduplicated, so max_samples 4 with
// {800×600, 800×600, 1024×768} gives (1 + 2) sizes × 3 antialiasing rows = 9 rows.
void fill_attribute_table(AttributeTable& table, int default_width, int default_height,
                          std::vector<std::pair<int, int>> display_modes, int max_samples,
                          std::string* log) {
    std::vector<std::string> names{"Fullscreen", "ResolutionX", "ResolutionY", "Antialiasing"};
    std::vector<std::string> values{fullscreen_yes, std::to_string(default_width),
                                    std::to_string(default_height), "None"};
    if (log) {
        auto join = [](const std::vector<std::string>& parts) {
            std::string out;
            for (std::size_t i = 0; i < parts.size(); ++i)
                out += (i ? " | " : "") + parts[i];
            return out;
        };
        *log += join(names) + "\n" + join(values) + "\n" + std::string(62, '-') + "\n";
    }
    table.set_attribute_names(std::move(names), std::move(values));
    auto add_rows = [&](const char* fullscreen, int w, int h) {
        const std::string x = std::to_string(w), y = std::to_string(h);
        table.add_attribute_table_row({fullscreen, x, y, "None"});
        if (max_samples >= 2)
            table.add_attribute_table_row({fullscreen, x, y, "2xSamples (Medium)"});
        if (max_samples >= 4)
            table.add_attribute_table_row({fullscreen, x, y, "4xSamples (High)"});
    };
    // The windowed row goes first, so allowed_values lists it before any full-screen size.
    add_rows(fullscreen_no, 0, 0);
    std::sort(display_modes.begin(), display_modes.end());
    display_modes.erase(std::unique(display_modes.begin(), display_modes.end()), display_modes.end());
    for (auto [w, h] : display_modes)
        add_rows(fullscreen_yes, w, h);
}

// ---- videosettings.ini ------------------------------------------------------

namespace {
// Writes Adapter first, then every column's current value as attributes of the root element.
class SettingsWriter : public xml::Object {
public:
    SettingsWriter(std::string_view adapter, const AttributeTable& table) : adapter_(adapter), table_(table) {}
    void OnSaveAttributes(xml::Saver& saver) override {
        saver.SaveAttribute("Adapter", adapter_);
        for (std::size_t i = 0; i < table_.names().size(); ++i)
            saver.SaveAttribute(table_.names()[i], table_.values()[i]);
    }

private:
    // Both members refer to the caller's data, so a writer must not outlive the arguments it was
    // built from; video_settings_text keeps it local.
    std::string_view adapter_;
    const AttributeTable& table_;
};

// Adapter fills the adapter field and is marked seen; any other attribute is appended to values in
// file order, duplicates included.
class SettingsReader : public xml::ObjectANSI {
public:
    explicit SettingsReader(VideoSettings& out) : out_(out) {}
    bool OnAttribute(xml::Provider&, std::string_view name, std::string_view value) override {
        if (name == "Adapter") {
            out_.adapter = std::string(value);
            seen_adapter_ = true;
        } else {
            out_.values.emplace_back(std::string(name), std::string(value));
        }
        return true;
    }
    // No child elements belong in the file.
    bool OnNode(xml::Provider&, std::string_view name) override {
        // The name is kept so parse_video_settings can report the refused element instead of a
        // missing root.
        rejected_ = std::string(name);
        return false;
    }
    bool seen_adapter_ = false;
    std::string rejected_;

private:
    VideoSettings& out_;
};
} // namespace

std::string video_settings_text(std::string_view adapter, const AttributeTable& table) {
    std::string out;
    xml::Saver saver(out);
    SettingsWriter writer(adapter, table);
    saver.SaveDocument("VideoSettings", writer);
    return out;
}

bool write_video_settings(const FilesystemString& path, std::string_view adapter,
                          const AttributeTable& table, std::string* error) {
    return resource::atomic_write(path, video_settings_text(adapter, table), error);
}

// Every failure is prefixed with file_name. A Gluck thrown while parsing becomes an error result
// instead of escaping. A document that parses but lacks Adapter still fails.
std::optional<VideoSettings> parse_video_settings(std::string_view bytes, std::string_view file_name,
                                                  std::string* error) {
    VideoSettings settings;
    SettingsReader reader(settings);
    auto fail = [&](const std::string& why) -> std::optional<VideoSettings> {
        if (error)
            *error = std::string(file_name) + ": " + why;
        return std::nullopt;
    };
    try {
        if (!xml::parse_memory(bytes, "VideoSettings", reader, std::string(file_name))) {
            if (!reader.rejected_.empty())
                return fail("unexpected element \"" + reader.rejected_ + "\" in \"VideoSettings\"");
            return fail("no \"VideoSettings\" root element");
        }
    } catch (const Gluck& e) {
        return fail(e.what());
    }
    if (!reader.seen_adapter_)
        return fail("\"VideoSettings\" has no \"Adapter\" attribute");
    return settings;
}

// Reads the whole file in 4 KiB chunks. A failed open and a read error get separate messages, and
// the path then serves as the file name in parse messages.
std::optional<VideoSettings> read_video_settings(const FilesystemString& path, std::string* error) {
    resource::FilePtr file = resource::open_file(path, "rb");
    if (!file) {
        if (error)
            *error = path.str() + ": cannot be opened";
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, got);
    if (std::ferror(file.get())) {
        if (error)
            *error = path.str() + ": read error";
        return std::nullopt;
    }
    return parse_video_settings(bytes, path.str(), error);
}

// Applies to the first device whose name equals the adapter and returns its index, or -1. All
// names are checked before any is set, so one unknown attribute leaves the table untouched. Values
// themselves are not checked against the table's rows.
int apply_video_settings(const VideoSettings& settings, std::span<const NamedTable> devices,
                         std::string* error) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].name != settings.adapter)
            continue;
        AttributeTable& table = *devices[i].table;
        for (const auto& [name, value] : settings.values)
            if (std::find(table.names().begin(), table.names().end(), name) == table.names().end()) {
                if (error)
                    *error = "videosettings: unknown attribute \"" + name + "\"";
                return -1;
            }
        for (const auto& [name, value] : settings.values)
            table.set_attribute(name, value);
        return static_cast<int>(i);
    }
    if (error)
        *error = "videosettings: no hardware named \"" + settings.adapter + "\"";
    return -1;
}

} // namespace kesto::lib3d::hard::opengl
