/*
 * Tests text-to-value conversion and formatting for the XML layer. It covers convert for booleans,
 * integers, reals, vectors, rectangles, atoms and strings, from both narrow and UTF-16 text, and
 * format for the way back. read and read_wide wrap convert so that a failed parse shows as an
 * empty optional. The last test compares the float shortcut with detail::convert_extended bit for
 * bit, on fixed texts and on random floats and midpoints printed at many precisions.
 */
#include "kesto/xml/convert.h"

#include "convert_detail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <limits>

using namespace kesto;
using namespace kesto::xml;

namespace {

template <class T> std::optional<T> read(std::string_view text) {
    T value{};
    // On failure nullopt is returned instead of whatever convert left in value.
    if (!convert(text, value))
        return std::nullopt;
    return value;
}

template <class T> std::optional<T> read_wide(std::u16string_view text) {
    T value{};
    if (!convert(text, value))
        return std::nullopt;
    return value;
}

} // namespace

TEST(Convert, BooleansAcceptTheEightSpellingsOnly) {
    struct Case {
        const char* text;
        std::optional<bool> expected;
    } cases[] = {
        {"false", false}, {"true", true},   {"0", false},         {"1", true},
        {"False", false}, {"True", true},   {"FALSE", false},     {"TRUE", true},
        {"yes", {}},      {" true", {}},    {"true ", {}},        {"tRue", {}},
        {"TRue", {}},     {"fALSE", {}},    {"", {}},             {"01", {}},
        {"2", {}},        {"truex", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read<bool>(c.text), c.expected);
        // Widens byte by byte, which keeps the same characters because every case text is ASCII.
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(read_wide<bool>(wide), c.expected);
    }
}

TEST(Convert, Integers) {
    // Leading whitespace and one sign are accepted, and parsing stops at the first non-digit, so
    // "12abc" and "1.5" give 12 and 1. "-42" is refused as unsigned, and "- 5" is refused because
    // the sign must be followed by a digit.
    struct Case {
        const char* text;
        std::optional<int> as_int;
        std::optional<unsigned> as_unsigned;
    } cases[] = {
        {"42", 42, 42u},
        {"+42", 42, 42u},
        {"-42", -42, {}},
        {" \t\n\v\f\r7", 7, 7u},
        {"12abc", 12, 12u},
        {"1.5", 1, 1u},
        {"", {}, {}},
        {"-", {}, {}},
        {"+", {}, {}},
        {"abc", {}, {}},
        {"- 5", {}, {}},
        {"2147483647", 2147483647, 2147483647u},
        {"-2147483648", std::numeric_limits<int>::min(), {}},
        {"4294967295", {}, 4294967295u},
        // Out of range is refused rather than wrapped into another number.
        {"2147483648", {}, 2147483648u},
        {"4294967296", {}, {}},
        {"99999999999999999999999", {}, {}},
        // Long runs of digits: leading zeros cost nothing, and the largest
        // 64-bit magnitude and the one past it are both refused.
        {"0000000000000000000042", 42, 42u},
        {"000000000000000004294967295", {}, 4294967295u},
        {"18446744073709551615", {}, {}},
        {"18446744073709551616", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read<int>(c.text), c.as_int);
        EXPECT_EQ(read<unsigned>(c.text), c.as_unsigned);
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(read_wide<int>(wide), c.as_int);
        EXPECT_EQ(read_wide<unsigned>(wide), c.as_unsigned);
    }
    EXPECT_EQ(read<std::int16_t>("-32768"), std::int16_t(-32768));
    EXPECT_EQ(read<std::int16_t>("32767"), std::int16_t(32767));
    // The narrower type has its own range check: 32768 fits int but not int16_t.
    EXPECT_EQ(read<std::int16_t>("32768"), std::nullopt);
}

TEST(Convert, Reals) {
    // A mantissa needs at least one digit, and an 'e' with no digits after it fails the whole
    // read, as "2e" and "2east" show. Whitespace between 'e' and its digits is skipped, so "1.25e
    // 2" reads 125. Exponents too small underflow to 0.
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"-0.5", -0.5},   {".5", 0.5},       {"5.", 5.0},       {"2e3", 2000.0},
        {"2E3", 2000.0},  {"2e-1", 0.2},     {"2e+2", 200.0},   {"1.25e 2", 125.0},
        {"3.5abc", 3.5},  {" \n+7.25", 7.25}, {"0e4000", 0.0},  {"1e-4000", 0.0},
        {".", {}},        {"-", {}},         {"+", {}},         {"-.", {}},
        {"2e", {}},       {"2e+", {}},       {"2east", {}},     {"", {}},
        {"e5", {}},       {"x1", {}},
        {"12345678901234567890123.5", 12345678901234567890123.5},
        {"0.000001", 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = read<double>(c.text);
        // Presence must agree before values are compared, and the float read is checked only where
        // the double read succeeded.
        ASSERT_EQ(d.has_value(), c.expected.has_value());
        if (d) {
            EXPECT_DOUBLE_EQ(*d, *c.expected);
            auto f = read<float>(c.text);
            ASSERT_TRUE(f);
            EXPECT_FLOAT_EQ(*f, float(*c.expected));
        }
    }
    // Overflow gives infinity rather than a failure.
    EXPECT_TRUE(std::isinf(*read<float>("1e39")));
    EXPECT_TRUE(std::isinf(*read<double>("-1e99999")));
    EXPECT_DOUBLE_EQ(*read_wide<double>(u"-1.5e1"), -15.0);
}

TEST(Convert, VectorsTakeOneSeparatorCharacterAfterEachNumber) {
    const Vector3f want{1.0f, -2.5f, 3.0f};
    for (const char* text : {"1,-2.5,3", "1 -2.5 3", "1, -2.5, 3", "1\t \n-2.5 \r\n 3",
                             "1;-2.5;3 trailing"}) {
        SCOPED_TRACE(text);
        auto v = read<Vector3f>(text);
        ASSERT_TRUE(v);
        EXPECT_EQ(*v, want);
    }
    // Each number is followed by exactly one separator character, and a second comma is not a
    // number, so "1,,2,3" fails. Text after the last component is ignored, which is why "4,5,6"
    // reads as a Vector2f.
    EXPECT_FALSE(read<Vector3f>("1,,2,3"));
    EXPECT_FALSE(read<Vector3f>("1 2"));
    EXPECT_FALSE(read<Vector3f>("1,2,"));
    EXPECT_EQ(read<Vector2f>("4,5"), (Vector2f{4, 5}));
    EXPECT_EQ(read<Vector2f>("4,5,6"), (Vector2f{4, 5}));
    EXPECT_FALSE(read<Vector2f>("4"));
    EXPECT_EQ(read_wide<Vector3f>(u"1, -2.5, 3"), want);
}

TEST(Convert, RectanglesAreFourSignedInts) {
    EXPECT_EQ(read<Recti>("0 16 32 -8"), (Recti{0, 16, 32, -8}));
    EXPECT_EQ(read<Recti>("0,16,32,8"), (Recti{0, 16, 32, 8}));
    EXPECT_FALSE(read<Recti>("0 16 32"));
    EXPECT_FALSE(read<Recti>("0 16 32 x"));
    // The point ends 16 like any separator would.
    EXPECT_EQ(read<Recti>("0 16.5 32"), (Recti{0, 16, 5, 32}));
    EXPECT_EQ(read_wide<Recti>(u"1 2 3 4"), (Recti{1, 2, 3, 4}));
}

TEST(Convert, NamesAndStringsTakeTheWholeValue) {
    // An atom keeps the whole value, including the surrounding spaces.
    EXPECT_EQ(read<Atom>(" Node 1 ")->str(), " Node 1 ");
    EXPECT_EQ(read<Atom>("Cursor"), Atom("Cursor"));
    EXPECT_EQ(read<std::string>("a \"b\" c"), "a \"b\" c");
    EXPECT_EQ(read_wide<std::u16string>(u"\u00e9t\u00e9"), u"\u00e9t\u00e9");
}

TEST(Convert, FormatRoundTrips) {
    EXPECT_EQ(format(-12), "-12");
    EXPECT_EQ(format(4000000000u), "4000000000");
    EXPECT_EQ(format(0.5f), "0.5");
    EXPECT_EQ(format(1e20), "1e+20");
    EXPECT_EQ(format(true), "true");
    EXPECT_EQ(format(false), "false");
    EXPECT_EQ(format(Vector3f{1.5f, -2, 0}), "1.5 -2 0");
    // A formatted vector reads back to the same three components.
    EXPECT_EQ(read<Vector3f>(format(Vector3f{0.25f, 100, -3})), (Vector3f{0.25f, 100, -3}));
    EXPECT_EQ(read<bool>(format(true)), true);
}

// Short decimals read into floats take a shortcut; it must give the float the
// digit-by-digit extended reading gives, bit for bit, including next to the
// points where a float rounds up instead of down.
TEST(Convert, FloatsReadAlikeByShortcutAndExtendedReading) {
    // Requires both readers to agree on success and, when they succeed, on every bit. The memcmp
    // tells -0 from +0, which operator== would not.
    auto same = [](const std::string& text) {
        float fast = 0, slow = 0;
        bool fast_ok = convert(std::string_view(text), fast);
        bool slow_ok = detail::convert_extended(text, slow);
        if (fast_ok != slow_ok)
            return false;
        return !fast_ok || std::memcmp(&fast, &slow, sizeof fast) == 0;
    };
    for (const char* text :
         {"0", "-0", "-0.0", "0.1", "1.5707963", "832.125", "16777217", "33554433", "33554435.0",
          "1.000000059604645", "1.0000000596046448", "0.999999970197677612", "0.99999997",
          "3.4028235e38", "999999999999999.9", "1000000000000000.5", "000000000000000001.25",
          "1.000000000000000", "7.", ".75", "-2.5,", "  \t12.5 "}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(same(text));
    }
    // Random floats and the midpoints between neighbours, printed with 1 to
    // 17 significant digits: the short forms sit on both sides of a rounding
    // boundary and on it.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    // Shift-xor generator with a fixed seed, so every run tests the same sequence.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int mismatches = 0;
    // The loop stops after five mismatches, so that a systematic fault reports a handful of texts
    // rather than thousands.
    for (int i = 0; i < 200000 && mismatches < 5; ++i) {
        const std::uint64_t r = next();
        // Exponents from about 2^-20 to 2^40 cover data-file magnitudes.
        const std::uint32_t bits =
            (std::uint32_t(107 + r % 60) << 23) | std::uint32_t(r >> 40 & 0x7fffff);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        double value = double(f);
        // The top bit of r moves the value halfway to the next float away from zero, since
        // nextafter aims at 2f. Bit 62 picks the sign, and bits from 32 up pick between 1 and 17
        // significant digits.
        if (r >> 63)
            value += (double(std::nextafter(f, 2 * f)) - value) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", int(1 + (r >> 32) % 17),
                      (r >> 62 & 1) ? -value : value);
        if (!same(text)) {
            ADD_FAILURE() << "reads differently: " << text;
            ++mismatches;
        }
    }
}
