/*
 * Tests UTF-8 and UTF-16 conversion both ways, including surrogate pairs and the error raised for
 * bad input, and shows that ascii_lower changes ASCII letters only.
 */
#include "kesto/gluck.h"
#include "kesto/text.h"

#include <gtest/gtest.h>

TEST(Text, Utf8AndUtf16RoundTrip) {
    const std::string s = "caf\xC3\xA9 \xF0\x9F\x90\x9F"; // e-acute and a fish outside the BMP
    std::u16string w = kesto::to_wide(s);
    // "café " takes 5 code units and the fish takes 2, giving 7.
    EXPECT_EQ(w.size(), 7u); // the fish takes a surrogate pair
    EXPECT_EQ(kesto::to_narrow(w), s);
}

TEST(Text, InvalidUtf8NamesTheByte) {
    try {
        kesto::to_wide("ab\xC3(", "test::place");
        FAIL();
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.where(), "test::place");
        // Bytes are counted from 0, so byte 2 is the lead byte that '(' fails to continue.
        EXPECT_EQ(e.description(), "invalid UTF-8 at byte 2");
    }
}

TEST(Text, AsciiLowerLeavesUtf8Alone) {
    // Only ASCII letters are lowered; the multi-byte É and é pass through byte for byte.
    EXPECT_EQ(kesto::ascii_lower("DATA/Levels/\xC3\x89t\xC3\xA9.XML"), "data/levels/\xC3\x89t\xC3\xA9.xml");
}
