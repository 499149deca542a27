// Pixel format conversion: every source layout into every format.

#include "kesto/pictureformat/picture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pf = kesto::pictureformat;

namespace {

// One colour as red, green, blue and alpha components; stored() lays it out in a source layout's
// byte order.
struct Colour {
    std::uint8_t r, g, b, a;
};

// The pixel stored in a source layout.
std::vector<std::uint8_t> stored(pf::Format layout, Colour c) {
    // Layouts 0 and 1 keep alpha as the fourth byte. Layout 2, and every other value (used here
    // for 4), gives three bytes and drops alpha.
    switch (layout) {
    case 0: return {c.b, c.g, c.r, c.a};
    case 1: return {c.r, c.g, c.b, c.a};
    case 2: return {c.r, c.g, c.b};
    default: return {c.b, c.g, c.r};
    }
}

// Two bytes in the host's byte order, the order convert_row is expected to write a 16-bit pixel
// in.
std::vector<std::uint8_t> bytes16(std::uint16_t v) {
    std::vector<std::uint8_t> out(2);
    std::memcpy(out.data(), &v, 2);
    return out;
}

struct Case {
    const char* what;
    Colour colour;
    pf::Format format;
    std::vector<std::uint8_t> expected; // for sources with alpha
};

TEST(Convert, EveryFormatFromSourcesWithAlpha) {
    // Worked values for some: 565 gives 25<<11 | 25<<5 | 6 = 0xcb26, and 4444 keeps the top nibble
    // of each component with alpha highest, giving 0x8c63. Alpha 0x80 counts as opaque for the
    // keyed and 1555 formats. Alpha 0 empties a keyed pixel or sets the 1555 top bit while keeping
    // the colour.
    const Colour some{0xc8, 0x64, 0x32, 0x80};
    const Colour black{0, 0, 0, 255}, clear_black{0, 0, 0, 0}, clear_red{0xff, 0, 0, 0};
    const Case cases[] = {
        {"bgra", some, 0, {0x32, 0x64, 0xc8, 0x80}},
        {"rgba", some, 1, {0xc8, 0x64, 0x32, 0x80}},
        {"rgb", some, 2, {0xc8, 0x64, 0x32}},
        {"keyed colour", some, 3, {0x32, 0x64, 0xc8}},
        {"keyed opaque black", black, 3, {0, 0, 1}},
        {"keyed transparent", clear_red, 3, {0, 0, 0}},
        {"bgr", some, 4, {0x32, 0x64, 0xc8}},
        {"565", some, 5, bytes16(std::uint16_t((0xc8 >> 3) << 11 | (0x64 >> 2) << 5 | (0x32 >> 3)))},
        {"1555 opaque", some, 6, bytes16(std::uint16_t((0xc8 >> 3) << 10 | (0x64 >> 3) << 5 | (0x32 >> 3)))},
        {"1555 transparent", clear_red, 6, bytes16(std::uint16_t(0x8000 | 31 << 10))},
        {"4444", some, 7, bytes16(std::uint16_t(0x8 << 12 | 0xc << 8 | 0x6 << 4 | 0x3))},
        {"565 keyed colour", some, 8, bytes16(std::uint16_t((0xc8 >> 3) << 11 | (0x64 >> 2) << 5 | (0x32 >> 3)))},
        {"565 keyed black", black, 8, bytes16(1)},
        {"565 keyed transparent", clear_red, 8, bytes16(0)},
        {"565 keyed transparent black", clear_black, 8, bytes16(0)},
    };
    // Both four-byte source orders must give the same result for every case.
    for (pf::Format layout : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " from layout " + std::to_string(layout));
            auto src = stored(layout, c.colour);
            // The buffer holds exactly format_size bytes for one pixel, and filling it with 0xee
            // exposes any byte convert_row leaves unwritten.
            std::vector<std::uint8_t> out(std::size_t(pf::format_size(c.format)), 0xee);
            pf::convert_row(layout, src.data(), c.format, out.data(), 1);
            EXPECT_EQ(out, c.expected);
        }
    }
}

TEST(Convert, SourcesWithoutAlphaAreOpaque) {
    const Colour c{0x10, 0x20, 0x30, 255};
    // Layouts 2 and 4 carry no alpha, so each pixel converts as alpha 255.
    for (pf::Format layout : {2, 4}) {
        SCOPED_TRACE(layout);
        auto src = stored(layout, c);
        std::uint8_t out[4];
        pf::convert_row(layout, src.data(), 0, out, 1);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4),
                  (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 255}));
        pf::convert_row(layout, src.data(), 7, out, 1);
        // The bytes are read low byte first. Alpha 255 gives nibble f, followed by the top nibbles
        // 1, 2 and 3 of 0x10, 0x20 and 0x30, so the value is 0xf123.
        EXPECT_EQ(bytes16(std::uint16_t(out[0] | out[1] << 8)), bytes16(0xf123));
        pf::convert_row(layout, src.data(), 6, out, 1);
        EXPECT_EQ(std::uint16_t(out[0] | out[1] << 8) & 0x8000, 0); // alpha bit stays clear
        const std::uint8_t black[3] = {0, 0, 0};
        // Opaque black in format 3 is nudged to 1 in its last, red, byte so it stays apart from
        // the all-zero output a transparent pixel gets.
        pf::convert_row(layout, black, 3, out, 1);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 3), (std::vector<std::uint8_t>{0, 0, 1}));
    }
}

TEST(Convert, WholeRowsKeepTheirOrder) {
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::uint8_t out[12];
    // Three RGB pixels become BGRA with alpha 255; each pixel is reversed in place and the pixels
    // stay in order.
    pf::convert_row(2, rgb, 0, out, 3);
    const std::uint8_t expected[] = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

// Between the two 4-byte orders red and blue trade places whole rows at a
// time; every row length up to a few vectors and a tail, both ways.
TEST(Convert, RedAndBlueTradePlacesInRowsOfAnyLength) {
    // Counts 1 to 19 meet every remainder modulo 2, 4, 8 and 16.
    for (std::size_t count = 1; count <= 19; ++count) {
        SCOPED_TRACE(count);
        // out has one spare byte, left at 0xee, to catch writes past the row.
        std::vector<std::uint8_t> row(count * 4), out(count * 4 + 1, 0xee);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = std::uint8_t(i * 37 + 11);
        for (int from : {0, 1}) {
            // 1 - from names the other four-byte order.
            pf::convert_row(from, row.data(), 1 - from, out.data(), count);
            for (std::size_t p = 0; p < count; ++p) {
                const std::uint8_t* in = &row[p * 4];
                EXPECT_EQ((std::vector<std::uint8_t>(&out[p * 4], &out[p * 4] + 4)),
                          (std::vector<std::uint8_t>{in[2], in[1], in[0], in[3]}));
            }
            EXPECT_EQ(out[count * 4], 0xee); // nothing past the row
        }
    }
}

} // namespace
