/*
 * Tests the OpenGL backend's device tables without a GL context. They cover choosing a driver
 * class and default settings from a capability table plus adapter description, and picking texture
 * formats from preference lists and mapping them back to picture formats. They also cover building
 * the fullscreen, resolution and antialiasing attribute table, and writing, reading and applying
 * the video settings file. Each test builds its inputs directly and checks both the returned
 * values and the log or error text.
 */
#include "kesto/lib3d/hard/opengl/device_tables.h"

#include "kesto/gluck.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace gl = kesto::lib3d::hard::opengl;
using gl::DriverClass;
using gl::TextureFormat;

namespace {

// A table with just the keys the class decision reads.
gl::Caps caps_with(int pixel_shader, int textures, bool hw_tnl, bool multiply_add) {
    gl::Caps c;
    c["device_caps.PixelShaderVersion"] = pixel_shader;
    c["device_caps.MaxSimultaneousTextures"] = textures;
    // The flags add their key only when true, so a false flag leaves the key absent rather than
    // set to 0.
    if (hw_tnl)
        c["device_caps.DevCaps.D3DDEVCAPS_HWTRANSFORMANDLIGHT"] = 1;
    if (multiply_add)
        c["device_caps.TextureOpCaps.D3DTEXOPCAPS_MULTIPLYADD"] = 1;
    return c;
}

TEST(DriverClassTest, FirstMatchingRowWins) {
    struct Case {
        const char* name;
        gl::Caps caps;
        const char* description;
        DriverClass expected;
        int texture_mode, width;
        bool old_style;
        const char* line;
    } cases[] = {
        {"radeon", caps_with(260, 6, true, true), "Some Radeon", DriverClass::radeon8500, 1, 1024, false,
         "Using Radeon8500-compatible driver\n"},
        {"geforce name loses radeon class", caps_with(260, 8, true, true), "NVIDIA GeForce 4 Ti",
         DriverClass::geforce4, 1, 1024, false, "Using GeForce4-compatible driver\n"},
        {"ps 1.3 with 4 textures", caps_with(259, 4, false, false), "x", DriverClass::geforce4, 1, 1024,
         false, "Using GeForce4-compatible driver\n"},
        {"fast old", caps_with(0, 2, true, false), "x", DriverClass::old_fast, 1, 1024, true,
         "Using Old-Style driver on fast card, like GeForce4MX\n"},
        {"moderate old", caps_with(0, 2, false, true), "x", DriverClass::old_moderate, 1, 1024, true,
         "Using Old-Style driver on moderate card, like GeForce2\n"},
        {"intel with multiply-add is very old", caps_with(0, 2, false, true), "Mobile Intel 915",
         DriverClass::very_old, 0, 800, true, "Using Old-Style driver on very old card (or on Intel card :))\n"},
    };
    // Rows pair up to isolate the name check. The first two differ only in texture count and
    // description, and a GeForce name drops the radeon8500 class. The last two differ only in
    // description, and an Intel name turns old_moderate into very_old with texture mode 0 and an
    // 800 wide default.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        // The log may hold other lines too, so each case only searches it for its class line.
        gl::DerivedSettings s = gl::derive_settings(c.caps, c.description, &log);
        EXPECT_EQ(s.driver_class, c.expected);
        EXPECT_EQ(s.texture_mode, c.texture_mode);
        EXPECT_EQ(s.default_width, c.width);
        // Height follows width: 1024 pairs with 768, and the only other width used here, 800,
        // pairs with 600.
        EXPECT_EQ(s.default_height, c.width == 1024 ? 768 : 600);
        EXPECT_EQ(s.old_style, c.old_style);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
}

TEST(DriverClassTest, CoreProfileLimitsGiveModernClassWithEverything) {
    gl::GlLimits limits{255.0f, 32, 16, 16384, 4};
    gl::Caps caps = gl::caps_from_gl(limits);
    std::string log;
    auto llvm = gl::derive_settings(caps, "llvmpipe (LLVM 15.0.6, 256 bits)", &log);
    EXPECT_EQ(llvm.driver_class, DriverClass::radeon8500);
    EXPECT_TRUE(llvm.sprites && llvm.shadows && llvm.transparency);
    EXPECT_FALSE(llvm.auto_mipmaps);
    // The largest texture edge comes straight from the 16384 limit passed in.
    EXPECT_EQ(llvm.largest_texture_edge, 16384);
    // None of the limits passed in is 8, so this count is set by caps_from_gl's own rule rather
    // than copied from a limit.
    EXPECT_EQ(gl::cap(caps, "device_caps.MaxSimultaneousTextures"), 8);
    EXPECT_EQ(gl::cap(caps, "device_caps.TextureCaps.D3DPTEXTURECAPS_POW2"), 0);
    EXPECT_EQ(gl::cap(caps, "device_caps.never.filled"), 0);
    EXPECT_EQ(log.substr(0, 8), "Sprites\n");
    // The log pointer is optional, and a GeForce name overrides the modern caps here just as in
    // the table test.
    EXPECT_EQ(gl::derive_settings(caps, "NVIDIA GeForce GTX 1060").driver_class, DriverClass::geforce4);
    // Intel is only noted.
    std::string intel_log;
    // Unlike the very_old row above, an Intel name with modern caps only adds a log line and keeps
    // the class.
    EXPECT_EQ(gl::derive_settings(caps, "Mesa Intel(R) UHD", &intel_log).driver_class, DriverClass::radeon8500);
    EXPECT_NE(intel_log.find("ByName detection: Intel found\n"), std::string::npos);
}

TEST(FormatTest, PreferencesSkipThePacked24BitFormat) {
    const TextureFormat expected_new[9] = {
        TextureFormat::a8r8g8b8, TextureFormat::a8r8g8b8, TextureFormat::x8r8g8b8,
        TextureFormat::x8r8g8b8, TextureFormat::x8r8g8b8, TextureFormat::r5g6b5,
        TextureFormat::a1r5g5b5, TextureFormat::a4r4g4b4, TextureFormat::r5g6b5};
    for (int p = 0; p < 9; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(gl::choose_texture_format(p, false, gl::usable_as_texture), expected_new[p]);
    }
    // Passing true switches to a second preference list: index 0 gives a4r4g4b4 and index 2 gives
    // r5g6b5.
    EXPECT_EQ(gl::choose_texture_format(0, true, gl::usable_as_texture), TextureFormat::a4r4g4b4);
    EXPECT_EQ(gl::choose_texture_format(2, true, gl::usable_as_texture), TextureFormat::r5g6b5);
    // Index 9 lies past the nine preferences, and a predicate that accepts nothing exhausts them;
    // both give unknown.
    EXPECT_EQ(gl::choose_texture_format(9, false, gl::usable_as_texture), TextureFormat::unknown);
    EXPECT_EQ(gl::choose_texture_format(0, false, [](TextureFormat) { return false; }), TextureFormat::unknown);
    // 24-bit pictures then travel as format 0.
    EXPECT_EQ(gl::remap_pictureformat(TextureFormat::x8r8g8b8), 0);
    EXPECT_EQ(gl::remap_pictureformat(TextureFormat::r8g8b8), 2);
    EXPECT_EQ(gl::remap_pictureformat(TextureFormat::a1r5g5b5), 6);
    EXPECT_EQ(gl::remap_pictureformat(TextureFormat::a4r4g4b4), 7);
    // A depth-stencil format has no picture format, so remapping throws a Gluck whose message is
    // checked.
    try {
        gl::remap_pictureformat(TextureFormat::d24s8);
        FAIL() << "no error";
    } catch (const kesto::Gluck& e) {
        EXPECT_NE(std::string(e.what()).find("D3DFORMAT could not be represented by pictureformat::Format"),
                  std::string::npos);
    }
    EXPECT_STREQ(gl::format_name(TextureFormat::unknown), "D3DFMT_UNKNOWN");
    // Native formats exist for exactly the preference indices 0 to 8.
    for (int p = 0; p < 9; ++p)
        EXPECT_TRUE(gl::gl_format(p).has_value());
    EXPECT_FALSE(gl::gl_format(9).has_value());
}

TEST(FormatTest, ShiftAndSamples) {
    // The shift is the number of halvings that bring the edge within the limit: 2048 needs one to
    // reach 1024, and 4096 needs two.
    EXPECT_EQ(gl::texture_shift(2048, 1024), 1);
    EXPECT_EQ(gl::texture_shift(1024, 1024), 0);
    EXPECT_EQ(gl::texture_shift(4096, 1024), 2);
    EXPECT_EQ(gl::samples_for("None", 4), 1);
    EXPECT_EQ(gl::samples_for("2xSamples (Medium)", 4), 2);
    EXPECT_EQ(gl::samples_for("4xSamples (High)", 4), 4);
    // Asking for more samples than the maximum gives 1, not the maximum.
    EXPECT_EQ(gl::samples_for("4xSamples (High)", 2), 1);
}

TEST(AttributeTableTest, RowsAndAllowedValues) {
    gl::AttributeTable table;
    std::string log;
    // The mode list repeats 1280x1024 on purpose, so the table must collapse duplicates.
    gl::fill_attribute_table(table, 1024, 768, {{1280, 1024}, {800, 600}, {1280, 1024}}, 4, &log);
    EXPECT_EQ(log.substr(0, 52), "Fullscreen | ResolutionX | ResolutionY | Antialiasin");
    // The starting values are the defaults, 1024x768 fullscreen, even though no row holds width
    // 1024.
    EXPECT_EQ(table.get_attribute("Fullscreen"), "Yes");
    EXPECT_EQ(table.get_attribute("ResolutionX"), "1024");
    ASSERT_EQ(table.rows().size(), 9u); // window + two sizes, three sample variants each
    EXPECT_EQ(table.rows()[0], (std::vector<std::string>{"No (Window mode)", "0", "0", "None"}));
    // Rows 0 to 2 are the window variants, so row 3 is the first fullscreen row; 800 there shows
    // sizes in ascending order.
    EXPECT_EQ(table.rows()[3][1], "800");
    // Fullscreen lists both values whatever the other columns hold. ResolutionX lists only widths
    // of rows matching the current Fullscreen value, so it shrinks to 0 once window mode is set.
    EXPECT_EQ(table.allowed_values("Fullscreen"), (std::vector<std::string>{"No (Window mode)", "Yes"}));
    EXPECT_EQ(table.allowed_values("ResolutionX"), (std::vector<std::string>{"800", "1280"}));
    ASSERT_TRUE(table.set_attribute("Fullscreen", "No (Window mode)"));
    EXPECT_EQ(table.allowed_values("ResolutionX"), (std::vector<std::string>{"0"}));
    EXPECT_FALSE(table.set_attribute("Refresh", "60"));
    EXPECT_EQ(table.get_attribute("Refresh"), "");
    // A row with one value for a four-column table is refused.
    EXPECT_FALSE(table.add_attribute_table_row({"Yes"}));

    gl::AttributeTable plain;
    // With no modes and 0 samples, only the window row with no antialiasing remains.
    gl::fill_attribute_table(plain, 1024, 768, {}, 0);
    EXPECT_EQ(plain.rows().size(), 1u);
}

TEST(VideoSettingsTest, RoundTripThroughTheFile) {
    tarbell::test::TempDir dir;
    gl::AttributeTable table;
    gl::fill_attribute_table(table, 1024, 768, {{1280, 1024}}, 4);
    table.set_attribute("Fullscreen", "No (Window mode)");
    table.set_attribute("ResolutionX", "0");
    table.set_attribute("ResolutionY", "0");
    const std::string adapter = "1: OpenGL on llvmpipe (LLVM 15.0.6, 256 bits)";
    // The file is one element: Adapter first, then each column in table order.
    EXPECT_EQ(gl::video_settings_text(adapter, table),
              "<?xml version=\"1.0\"?>\n\n<VideoSettings Adapter=\"" + adapter +
                  "\" Fullscreen=\"No (Window mode)\" ResolutionX=\"0\" ResolutionY=\"0\" "
                  "Antialiasing=\"None\"/>\n");
    const kesto::FilesystemString path((dir.path() / "tarbell" / "videosettings.ini").string(), false);
    ASSERT_TRUE(gl::write_video_settings(path, adapter, table));

    std::string error;
    auto read = gl::read_video_settings(path, &error);
    ASSERT_TRUE(read) << error;
    gl::AttributeTable other, target;
    gl::fill_attribute_table(other, 1024, 768, {}, 4);
    gl::fill_attribute_table(target, 1024, 768, {}, 4);
    gl::NamedTable devices[] = {{"0: Other", &other}, {adapter, &target}};
    // The settings go to the table whose name matches Adapter, and its index, 1, is returned.
    EXPECT_EQ(gl::apply_video_settings(*read, devices), 1);
    EXPECT_EQ(target.values(), table.values());
    // The non-matching device keeps its default.
    EXPECT_EQ(other.get_attribute("Fullscreen"), "Yes");
}

TEST(VideoSettingsTest, BadFilesSelectNothingAndSayWhy) {
    gl::AttributeTable table;
    gl::fill_attribute_table(table, 1024, 768, {}, 0);
    gl::NamedTable devices[] = {{"1: OpenGL on x", &table}};
    struct Case {
        const char* bytes;
        const char* says;
    } cases[] = {
        {"<VideoSettings Adapter='1: OpenGL on x'", "videosettings.ini"},
        {"<Settings Adapter='1: OpenGL on x'/>", "no \"VideoSettings\" root"},
        {"<VideoSettings Fullscreen='Yes'/>", "no \"Adapter\""},
        {"<VideoSettings Adapter='1: OpenGL on x'><Mode/></VideoSettings>", "\"Mode\""},
        {"", "videosettings.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string error;
        EXPECT_FALSE(gl::parse_video_settings(c.bytes, "videosettings.ini", &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Every failure, including an empty or truncated file, names the file in its error.
        EXPECT_NE(error.find("videosettings.ini"), std::string::npos) << error;
    }
    // Parsed, but naming a device that is not there or a column it lacks.
    std::string error;
    auto other = gl::parse_video_settings("<VideoSettings Adapter='2: gone' Fullscreen='No (Window mode)'/>",
                                          "videosettings.ini");
    ASSERT_TRUE(other);
    // An adapter matching no device gives -1 and names that adapter.
    EXPECT_EQ(gl::apply_video_settings(*other, devices, &error), -1);
    EXPECT_NE(error.find("2: gone"), std::string::npos);
    auto odd = gl::parse_video_settings("<VideoSettings Adapter='1: OpenGL on x' Fullscreen='No (Window mode)' Refresh='60'/>",
                                        "videosettings.ini");
    ASSERT_TRUE(odd);
    EXPECT_EQ(gl::apply_video_settings(*odd, devices, &error), -1);
    EXPECT_NE(error.find("Refresh"), std::string::npos);
    // Fullscreen comes before the unknown Refresh column yet stays unchanged, so a failed apply
    // changes nothing.
    EXPECT_EQ(table.get_attribute("Fullscreen"), "Yes"); // nothing half-applied
    // A missing file.
    tarbell::test::TempDir dir;
    // A file that cannot be read fails with an error naming its path.
    EXPECT_FALSE(gl::read_video_settings(kesto::FilesystemString((dir.path() / "none.ini").string(), false), &error));
    EXPECT_NE(error.find("none.ini"), std::string::npos);
}

} // namespace
