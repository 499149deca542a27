// The decoders on files made by the fixtures: BMP, PPM, GIF, JPEG and PVR.

#include "picture_fixtures.h"

#include "kesto/gluck.h"
#include "kesto/pictureformat/picture.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstring>

namespace pf = kesto::pictureformat;
using namespace tarbell::test::pictures;

namespace {

// Pulls a level out as RGBA, top row first.
Image decode_level(pf::Decompressor& d, int level) {
    // Sizes the image from the level and resets the decompressor to that level with output format
    // 1, whose red, green, blue, alpha byte order matches Rgba. It then unpacks one row per call.
    // A bottom_up decoder hands over the last image row first, so y counts down and the result is
    // top row first whatever the file's row order.
    Image image{d.get_width(level), d.get_height(level), {}};
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    d.reset(1, level);
    for (int i = 0; i < image.height; ++i) {
        const int y = d.bottom_up() ? image.height - 1 - i : i;
        d.unpack(&image.pixels[std::size_t(y) * std::size_t(image.width)]);
    }
    return image;
}

Image opaque(Image image) {
    for (auto& p : image.pixels)
        p.a = 255;
    return image;
}

// Every decompressor is named "pic", which expect_reset_fails checks as the resource of the thrown
// error.
std::unique_ptr<pf::Decompressor> make(pf::Kind kind, Bytes bytes) {
    return pf::make_decompressor(kind, std::move(bytes), "pic");
}

// reset must throw kesto::GluckBadResource with the given place and message. No throw is recorded
// as a failure, and an exception of another type escapes and fails the test.
void expect_reset_fails(pf::Decompressor& d, int level, const char* place, const char* message) {
    try {
        d.reset(0, level);
        ADD_FAILURE() << "reset(" << level << ") did not throw";
    } catch (const kesto::GluckBadResource& e) {
        EXPECT_EQ(e.where(), place);
        EXPECT_EQ(e.description(), message);
        EXPECT_EQ(e.resource(), "pic");
    }
}

// ---- BMP -----------------------------------------------------------------

TEST(Bmp, TwentyFourBitPixelBytesAreBlueGreenRed) {
    // The pixel is stored as red 0x30, green 0x20, blue 0x10. The BMP's own format is 2, but reset
    // asks for format 0, the blue-first four-byte order, so the bytes come out as 0x10, 0x20, 0x30
    // with alpha 255.
    Image one{1, 1, {{0x30, 0x20, 0x10, 255}}};
    auto d = make(pf::Kind::bmp, bmp(one));
    ASSERT_EQ(d->get_levels(), 1);
    EXPECT_EQ(d->get_format(), 2);
    std::uint8_t out[4];
    d->reset(0, 0);
    d->unpack(out);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4),
              (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 255}));
}

TEST(Bmp, VariantsDecodeToTheSamePicture) {
    // At 24 bits, a row of 13 pixels is 39 bytes and is padded to 40, since BMP rows end on a
    // four-byte boundary.
    const Image image = pattern(13, 7); // odd width: rows need padding
    struct Variant {
        const char* what;
        BmpOptions options;
        // The format each variant must report: 2 for 24-bit pixels and 0 for 32-bit ones.
        pf::Format preferred;
    } variants[] = {
        {"24-bit", {.bpp = 24}, 2},
        {"24-bit top-down", {.bpp = 24, .top_down = true}, 2},
        {"24-bit with a 108-byte header", {.bpp = 24, .header = 108}, 2},
        {"24-bit with a 124-byte header", {.bpp = 24, .header = 124}, 2},
        {"32-bit", {.bpp = 32}, 0},
        {"32-bit top-down", {.bpp = 32, .top_down = true}, 0},
        {"32-bit without alpha", {.bpp = 32, .zero_alpha = true}, 0},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        auto d = make(pf::Kind::bmp, bmp(image, v.options));
        // The failure message prints error() so a refused variant shows why.
        ASSERT_EQ(d->get_levels(), 1) << d->error();
        EXPECT_EQ(d->get_format(), v.preferred);
        EXPECT_EQ(decode_level(*d, 0).pixels, image.pixels);
    }
}

TEST(Bmp, SixteenBitPixelsExpandToFullRange) {
    Image image = pattern(5, 3);
    for (auto& p : image.pixels) { // keep only what 5 bits hold
        p.r &= 0xf8, p.g &= 0xf8, p.b &= 0xf8;
    }
    // expand5 copies the top three bits into the low three left empty by the 5-bit field: 0xf8
    // becomes 0xff and 0x80 becomes 0x84, so full and zero stay exact.
    auto expand5 = [](std::uint8_t v) { return std::uint8_t(v | v >> 5); };
    Image expected = image;
    for (auto& p : expected.pixels)
        p = {expand5(p.r), expand5(p.g), expand5(p.b), 255};
    auto d = make(pf::Kind::bmp, bmp(image, {.bpp = 16}));
    ASSERT_EQ(d->get_levels(), 1) << d->error();
    EXPECT_EQ(d->get_format(), 2);
    EXPECT_EQ(decode_level(*d, 0).pixels, expected.pixels);

    // With 5-6-5 fields, green keeps six bits, so only its top six are compared; red and blue are
    // expanded as before. Only the first pixel is checked.
    d = make(pf::Kind::bmp, bmp(image, {.bpp = 16, .fields_565 = true}));
    ASSERT_EQ(d->get_levels(), 1) << d->error();
    Image got = decode_level(*d, 0);
    EXPECT_EQ(got.pixels[0].r, expected.pixels[0].r);
    EXPECT_EQ(got.pixels[0].b, expected.pixels[0].b);
    EXPECT_EQ(got.pixels[0].g & 0xfc, image.pixels[0].g & 0xfc); // 6 bits of green
}

TEST(Bmp, ConsecutiveFilesAreLevels) {
    Bytes data;
    for (int size : {64, 32, 16}) {
        // Each level uses its size as the pattern seed, so a level read from the wrong file would
        // not match.
        Bytes one = bmp(pattern(size, size, unsigned(size)));
        data.insert(data.end(), one.begin(), one.end());
    }
    auto d = make(pf::Kind::bmp, data);
    ASSERT_EQ(d->get_levels(), 3);
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        const int size = 64 >> l;
        EXPECT_EQ(d->get_width(l), size);
        EXPECT_EQ(d->get_height(l), size);
        EXPECT_EQ(decode_level(*d, l).pixels, pattern(size, size, unsigned(size)).pixels);
    }
    // With three levels, level 3 is refused.
    expect_reset_fails(*d, 3, "kesto::pictureformat::DecompressorBmp::reset", "frame does not exist");
}

TEST(Bmp, ALevelWithAnotherDepthEndsTheList) {
    Bytes data = bmp(pattern(4, 4));
    Bytes other = bmp(pattern(2, 2), {.bpp = 32});
    data.insert(data.end(), other.begin(), other.end());
    auto d = make(pf::Kind::bmp, data);
    EXPECT_EQ(d->get_levels(), 1);
    // The level list stops at the 32-bit file, and the error points at byte 28 of that file, its
    // bits-per-pixel field, counted from the start of the whole data.
    EXPECT_NE(d->error().find("byte " + std::to_string(bmp(pattern(4, 4)).size() + 28)),
              std::string::npos)
        << d->error();
}

TEST(Bmp, BadFilesGiveNoLevelsAndSayWhere) {
    Bytes good = bmp(pattern(8, 8));
    struct Bad {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    Bytes no_magic = good;
    no_magic[0] = 'X';
    Bytes cut = good;
    cut.resize(good.size() - 1);
    Bytes paletted = good;
    // Offset 28 is the bits-per-pixel field, 21 is the top byte of the width that starts at 18,
    // and 30 is the compression field.
    paletted[28] = 8;
    Bytes huge = good;
    huge[21] = 0x7f; // width near 2^31
    Bytes rle = good;
    rle[30] = 1;
    // An 8 by 8 picture at 24 bits has 24-byte rows that need no padding, so its pixel data after
    // the 54 header bytes is 192 bytes; the cut file has 191.
    const Bad cases[] = {
        {"empty", {}, "too short"},
        {"no BM", no_magic, "byte 0: not a BMP file"},
        {"cut off", cut, "byte 54: pixel data needs 192 bytes, 191 remain"},
        {"8-bit", paletted, "byte 28: 8 bits per pixel"},
        {"huge", huge, "byte 18: size"},
        {"compressed", rle, "byte 30: compression 1"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = make(pf::Kind::bmp, c.bytes);
        // A refused file has no levels, reports width 0 for level 0, and still throws the usual
        // message on reset.
        EXPECT_EQ(d->get_levels(), 0);
        EXPECT_EQ(d->get_width(0), 0);
        EXPECT_NE(d->error().find(c.error), std::string::npos) << d->error();
        expect_reset_fails(*d, 0, "kesto::pictureformat::DecompressorBmp::reset",
                           "frame does not exist");
    }
}

// ---- PPM -----------------------------------------------------------------

TEST(Ppm, ImagesWithCommentsAreLevelsDeliveredBottomUp) {
    // The first file carries a header comment and a maximum of 255; the second is appended after
    // it and becomes level 1.
    Bytes data = ppm(pattern(6, 5, 1), 255, "made by hand");
    Bytes second = ppm(pattern(3, 2, 2));
    data.insert(data.end(), second.begin(), second.end());
    auto d = make(pf::Kind::ppm, data);
    ASSERT_EQ(d->get_levels(), 2) << d->error();
    EXPECT_EQ(d->get_format(), 2);
    EXPECT_EQ(decode_level(*d, 0).pixels, pattern(6, 5, 1).pixels);
    EXPECT_EQ(decode_level(*d, 1).pixels, pattern(3, 2, 2).pixels);
    // The first row delivered is the last of the image.
    std::uint8_t row[6 * 3];
    // Format 2 gives three bytes per pixel, hence the 18-byte row for width 6; row 4 is the bottom
    // of the five rows.
    d->reset(2, 0);
    d->unpack(row);
    EXPECT_EQ(row[0], pattern(6, 5, 1).at(0, 4).r);
    expect_reset_fails(*d, 2, "kesto::pictureformat::DecompressorPPM::reset", "frame does not exist");
}

TEST(Ppm, SmallMaximumScalesToFullRange) {
    // Only components 0 and 255 are used, and these survive exactly when stored against a maximum
    // of 15 and scaled back.
    Image image{2, 1, {{255, 0, 255, 255}, {0, 255, 0, 255}}};
    auto d = make(pf::Kind::ppm, ppm(image, 15));
    ASSERT_EQ(d->get_levels(), 1) << d->error();
    EXPECT_EQ(decode_level(*d, 0).pixels, image.pixels);
}

TEST(Ppm, BadFilesSayWhere) {
    // Removing one byte leaves 47 of the 48 bytes that 4 by 4 three-byte pixels need.
    Bytes cut = ppm(pattern(4, 4));
    cut.pop_back();
    // P3 is the text form of PPM and is refused. The 65535 case supplies six pixel bytes, one
    // pixel at two bytes per component, so only the maximum can be blamed.
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes{'P', '3', '\n'}, "byte 0: not a binary PPM"},
        {cut, "pixel data needs 48 bytes, 47 remain"},
        {Bytes{'P', '6', ' ', '1', ' ', '1', ' ', '6', '5', '5', '3', '5', '\n', 0, 0, 0, 0, 0, 0},
         "maximum value 65535"},
        {Bytes{'P', '6', ' ', 'x'}, "byte 3: expected the width"},
        {Bytes{'P', '6', ' ', '9', '9', '9', '9', '9', ' ', '9', '9', '9', '9', '9', ' ', '2', '5', '5', ' '}, "size 99999 x 99999"},
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(error);
        auto d = make(pf::Kind::ppm, bytes);
        EXPECT_EQ(d->get_levels(), 0);
        EXPECT_NE(d->error().find(error), std::string::npos) << d->error();
    }
}

// ---- GIF -----------------------------------------------------------------

TEST(Gif, ComponentsAbove250BecomeFull) {
    // Palette components above 250 (251, 252 and 255) come out as 255, while 250 itself is kept.
    const std::vector<std::array<std::uint8_t, 3>> palette = {{251, 250, 0}, {255, 10, 252}};
    auto d = make(pf::Kind::gif, gif(2, 1, palette, {0, 1}));
    ASSERT_EQ(d->get_levels(), 1) << d->error();
    EXPECT_EQ(d->get_format(), 2);
    const Image got = decode_level(*d, 0);
    EXPECT_EQ(got.at(0, 0), (Rgba{255, 250, 0, 255}));
    EXPECT_EQ(got.at(1, 0), (Rgba{255, 10, 255, 255}));
    // A GIF has one level here, and its out-of-range message differs from the BMP and PPM one.
    expect_reset_fails(*d, 1, "kesto::pictureformat::DecompressorGif::reset", "Frame is out of range");
}

TEST(Gif, LzwDecodesLargePicturesAndInterlacing) {
    // 256 colours and enough pixels that the code table fills and clears.
    std::vector<std::array<std::uint8_t, 3>> palette(256);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7 % 250)};
    const int w = 97, h = 61;
    std::vector<std::uint8_t> indices(std::size_t(w * h));
    std::uint32_t s = 7;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // A fixed linear congruential sequence puts noise at every fifth index. The rest are i /
        // 300, giving long runs of 0 to 19 over the 5917 pixels.
        s = s * 1103515245u + 12345u;
        indices[i] = (i % 5 == 0) ? std::uint8_t(s >> 16) : std::uint8_t(i / 300); // runs and noise
    }
    Image expected{w, h, {}};
    // Mirrors the decoder's rule for components above 250.
    auto shown = [](std::uint8_t v) { return v > 250 ? std::uint8_t(255) : v; };
    for (std::uint8_t i : indices)
        expected.pixels.push_back(
            {shown(palette[i][0]), shown(palette[i][1]), shown(palette[i][2]), 255});
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "progressive");
        auto d = make(pf::Kind::gif, gif(w, h, palette, indices, interlaced));
        ASSERT_EQ(d->get_levels(), 1) << d->error();
        // Both row orders of the GIF must decode to the same top-first picture.
        EXPECT_EQ(decode_level(*d, 0).pixels, expected.pixels);
    }
}

// Only the number of pixels is limited, not either side alone.
TEST(Gif, LongStripsLoadWhenSmallInTotal) {
    const std::vector<std::array<std::uint8_t, 3>> palette = {{10, 20, 30}, {40, 50, 60}};
    // Each strip is 65535 pixels, with one side at its 16-bit maximum.
    for (auto [w, h] : {std::pair{65535, 1}, std::pair{1, 65535}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::vector<std::uint8_t> indices(std::size_t(w) * std::size_t(h));
        // Only the last pixel uses colour 1, so reading it checks that the far corner was reached.
        indices.back() = 1;
        auto d = make(pf::Kind::gif, gif(w, h, palette, indices));
        ASSERT_EQ(d->get_levels(), 1) << d->error();
        EXPECT_EQ(d->get_width(0), w);
        EXPECT_EQ(d->get_height(0), h);
        const Image got = decode_level(*d, 0);
        EXPECT_EQ(got.at(0, 0), (Rgba{10, 20, 30, 255}));
        EXPECT_EQ(got.at(w - 1, h - 1), (Rgba{40, 50, 60, 255}));
    }
}

TEST(Gif, BadFilesSayWhere) {
    const std::vector<std::array<std::uint8_t, 3>> palette = {{1, 2, 3}, {4, 5, 6}};
    std::vector<std::uint8_t> indices(64 * 64);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint8_t(i * 31 % 7 % 2);
    Bytes good = gif(64, 64, palette, indices);
    Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    Bytes huge = good;
    // Bytes 6 to 9 are the GIF screen width and height, little-endian, so both become 65535.
    huge[6] = huge[7] = huge[8] = huge[9] = 0xff;
    // GIF88a matches neither GIF87a nor GIF89a. The last case keeps the 13-byte header and screen
    // block plus 5 bytes, one short of the 6 bytes a two-entry table needs.
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes{'G', 'I', 'F', '8', '8', 'a'}, "byte 0: not a GIF file"},
        {cut, "image data ends after"},
        {huge, "byte 6: size 65535 x 65535"},
        {Bytes(good.begin(), good.begin() + 13 + 5), "colour table of 2 entries is cut off"},
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(error);
        auto d = make(pf::Kind::gif, bytes);
        EXPECT_EQ(d->get_levels(), 0);
        EXPECT_NE(d->error().find(error), std::string::npos) << d->error();
    }
}

// ---- JPEG ----------------------------------------------------------------

// What libjpeg itself makes of the bytes, as RGBA top row first.
Image libjpeg_decode(const Bytes& bytes) {
    // The reference decoding reads straight from the buffer and asks libjpeg for RGB output even
    // for grey files. Each scanline is widened to Rgba with alpha 255.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Image image{int(info.output_width), int(info.output_height), {}};
    std::vector<std::uint8_t> row(info.output_width * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&info, &r, 1);
        for (std::size_t x = 0; x < info.output_width; ++x)
            image.pixels.push_back({row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255});
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

TEST(Jpeg, PixelsEqualTheLibrarysOwnDecoding) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        // Larger than one 4096-byte piece, so the data arrives in several.
        const Bytes bytes = jpeg(pattern(150, 120), 95, grey);
        ASSERT_GT(bytes.size(), 3 * 4096u);
        auto d = make(pf::Kind::jpeg, bytes);
        ASSERT_EQ(d->get_levels(), 1) << d->error();
        EXPECT_EQ(d->get_format(), 2);
        // Pixels must match libjpeg's own RGB output exactly, grey files included.
        EXPECT_EQ(decode_level(*d, 0).pixels, libjpeg_decode(bytes).pixels);
        if (grey) {
            const Image got = decode_level(*d, 0);
            // A grey file gives equal red and blue.
            EXPECT_EQ(got.at(5, 5).r, got.at(5, 5).b);
        }
        expect_reset_fails(*d, 1, "kesto::pictureformat::DecompressorJpeg::reset",
                           "Frame is out of range");
    }
}

TEST(Jpeg, BrokenFilesAreRefusedWithTheLibrarysReason) {
    const Bytes good = jpeg(gradient(64, 64));
    // The two-thirds cut ends inside the compressed data, and the message for empty input must
    // contain the word byte.
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes{1, 2, 3, 4}, "Not a JPEG file"},
        {Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() * 2 / 3)),
         "the file ends before the picture does"},
        {Bytes{}, "byte"},
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(error);
        auto d = make(pf::Kind::jpeg, bytes);
        EXPECT_EQ(d->get_levels(), 0);
        EXPECT_NE(d->error().find(error), std::string::npos) << d->error();
    }
}

// ---- PVR -----------------------------------------------------------------

// A PVR file of PVRTC blocks; block(x, y) gives the modulation and colour words.
template <typename BlockFn>
Bytes pvr(int width, int height, int type, int nx, int ny, BlockFn block) {
    // A 52-byte header holds the header size 52 at byte 0, height at 4, width at 8, pixel type at
    // 16 and the PVR! tag at 44, with all words little-endian. Eight bytes per block follow: the
    // modulation word, then the colour word.
    Bytes b(52, 0);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put(0, 52);
    put(4, std::uint32_t(height));
    put(8, std::uint32_t(width));
    b[16] = std::uint8_t(type);
    std::memcpy(&b[44], "PVR!", 4);
    b.resize(52 + std::size_t(nx * ny) * 8);
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            // Morton order: y on even bits, x on odd bits (square block grids).
            std::size_t index = 0;
            // Eight bits per coordinate allow grids of up to 256 blocks a side.
            for (int bit = 0; bit < 8; ++bit)
                index |= std::size_t((y >> bit) & 1) << (2 * bit) |
                         std::size_t((x >> bit) & 1) << (2 * bit + 1);
            auto [modulation, colour] = block(x, y);
            put(52 + index * 8, modulation);
            put(52 + index * 8 + 4, colour);
        }
    return b;
}

// Opaque colour A (5-5-4 bits) and colour B (5-5-5 bits) of a colour word.
std::uint32_t colours(int ar, int ag, int ab4, int br, int bg, int bb, bool punch = false) {
    // Bits 31 and 15 mark both colours opaque. B's red, green and blue sit at bits 26, 21 and 16,
    // A's at bits 10, 5 and 1, and bit 0 is the punch flag.
    return 0x80000000u | std::uint32_t(br) << 26 | std::uint32_t(bg) << 21 | std::uint32_t(bb) << 16 |
           0x8000u | std::uint32_t(ar) << 10 | std::uint32_t(ag) << 5 | std::uint32_t(ab4) << 1 |
           (punch ? 1u : 0u);
}

TEST(Pvr, UniformBlocksGiveTheirColours) {
    struct Case {
        const char* what;
        int type;
        std::uint32_t modulation;
        bool punch;
        Rgba expected;
    } cases[] = {
        {"4 bpp all A", 25, 0x00000000u, false, {255, 0, 0, 255}},
        {"4 bpp all B", 13, 0xffffffffu, false, {0, 0, 255, 255}},
        {"4 bpp punch-through", 25, 0xaaaaaaaau, true, {128, 0, 128, 0}},
        {"2 bpp all B", 24, 0xffffffffu, false, {0, 0, 255, 255}},
        {"2 bpp all A", 24, 0x00000000u, false, {255, 0, 0, 255}},
    };
    // Colour A is full red and B is full blue. A modulation of zero selects A everywhere, and all
    // ones selects B. In punch-through mode, 0xaaaaaaaa gives half of each with alpha 0, rounding
    // to 128. Types 25 and 13 are 4 bpp, and 24 is 2 bpp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A block covers 8 by 4 pixels at 2 bpp and 4 by 4 at 4 bpp, so the 4 by 4 grid spans 4 *
        // bw by 16 pixels.
        const int bw = c.type == 24 ? 8 : 4;
        auto d = make(pf::Kind::pvr, pvr(4 * bw, 16, c.type, 4, 4, [&](int, int) {
                          return std::pair{c.modulation, colours(31, 0, 0, 0, 0, 31, c.punch)};
                      }));
        ASSERT_EQ(d->get_levels(), 1) << d->error();
        // PVR decodes natively to format 0, top row first.
        EXPECT_EQ(d->get_format(), 0);
        EXPECT_FALSE(d->bottom_up());
        const Image got = decode_level(*d, 0);
        EXPECT_EQ(got.width, 4 * bw);
        EXPECT_EQ(got.at(0, 0), c.expected);
        // With every block the same, interpolation between neighbours cannot change the colour,
        // even at the corners.
        EXPECT_EQ(got.at(got.width - 1, got.height - 1), c.expected);
    }
}

TEST(Pvr, BlockCentresTakeTheirOwnBlocksColour) {
    // Each block a different red; at a block's centre the interpolation
    // weighs only that block, so this also checks the block order.
    auto red = [](int x, int y) { return (x * 4 + y) * 2 + 1; }; // 5-bit values, all distinct
    auto d = make(pf::Kind::pvr, pvr(16, 16, 25, 4, 4, [&](int x, int y) {
                      return std::pair{0u, colours(red(x, y), 0, 0, 0, 0, 0)};
                  }));
    ASSERT_EQ(d->get_levels(), 1) << d->error();
    const Image got = decode_level(*d, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "block " << x << "," << y);
            const int r5 = red(x, y);
            // Pixel (x*4+2, y*4+2) is the centre of block (x, y). Five bits widen with rounding:
            // 31 gives (7905 + 15) / 31 = 255, and 1 gives 270 / 31 = 8.
            EXPECT_EQ(got.at(x * 4 + 2, y * 4 + 2).r, (r5 * 255 + 15) / 31);
        }
}

TEST(Pvr, BadFilesHaveNoSize) {
    Bytes good = pvr(16, 16, 25, 4, 4, [](int, int) { return std::pair{0u, 0u}; });
    Bytes other_type = good;
    // 0x12 appears in the error as pixel type 18.
    other_type[16] = 0x12;
    Bytes cut = good;
    // Sixteen blocks of 8 bytes need 128 bytes, and one is removed.
    cut.pop_back();
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes(10, 0), "byte 44: not a PVR file"},
        {other_type, "byte 16: pixel type 18"},
        {cut, "byte 52: compressed data needs 128 bytes, 127 remain"},
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(error);
        auto d = make(pf::Kind::pvr, bytes);
        // Bad PVR files are judged by a zero size rather than by the level count.
        EXPECT_EQ(d->get_width(0), 0);
        EXPECT_EQ(d->get_height(0), 0);
        EXPECT_NE(d->error().find(error), std::string::npos) << d->error();
    }
}

} // namespace
