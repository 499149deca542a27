// Faces that FreeType cannot use, and the texts of FreeType errors.

#include "truetext_fixture.h"

using namespace truetext_test;

namespace {

// Builds the stream and face inside the try, so an Error from either is caught; returns its text,
// or "no error" when the face loads.
std::string FaceError(std::vector<std::uint8_t> bytes) {
    try {
        MemoryStream stream(std::move(bytes));
        FaceImpl face(stream);
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

// The code prints as two hex digits; 0x4242 matches no known FreeType code and falls back to
// "Unknown error".
TEST(Face, FreeTypeErrorsNameTheCodeTextModuleAndLine) {
    EXPECT_EQ(FreeTypeErrorMessage(0x06, "src\\FaceImpl.cpp", 42),
              "FreeType error: 0x06 - invalid argument at src\\FaceImpl.cpp:42");
    EXPECT_STREQ(FreeTypeErrorText(0x02), "unknown file format");
    EXPECT_STREQ(FreeTypeErrorText(0x4242), "Unknown error");
}

TEST(Face, BytesThatAreNoFaceAreRefused) {
    const std::string words(400, 'w');
    const std::string text = FaceError(std::vector<std::uint8_t>(words.begin(), words.end()));
    // rfind with position 0 tests only the prefix, since the line number in FaceImpl.cpp is not
    // pinned.
    EXPECT_EQ(text.rfind("FreeType error: 0x02 - unknown file format at src\\FaceImpl.cpp:", 0), 0u)
        << text;
    // Too short to be anything: FreeType cannot even read a header.
    EXPECT_EQ(FaceError({'n', 'o'}).rfind("FreeType error: 0x", 0), 0u);
}

TEST(Face, AFaceCutShortIsRefusedAtOnce) {
    std::vector<std::uint8_t> bytes = ReadFile(TRUETEXT_TEST_FACE);
    // Half of a real face keeps a valid header but truncates its tables.
    bytes.resize(bytes.size() / 2);
    const std::string text = FaceError(bytes);
    EXPECT_EQ(text.rfind("FreeType error: 0x08 - broken table at src\\FaceImpl.cpp:", 0), 0u)
        << text;
    // An empty byte vector must fail too, whatever the message.
    EXPECT_NE(FaceError({}), "no error");
}

TEST(Face, FacesReportKerningAndName) {
    EXPECT_TRUE(Regular()->HasKerning());
    EXPECT_EQ(Regular()->FamilyName(), "DejaVu Sans Book");
    EXPECT_EQ(Bold()->FamilyName(), "DejaVu Sans Bold");
}

TEST(Face, FontsOfOneFaceAtTwoSizesMeasureApart) {
    auto small = MakeFont(16), large = MakeFont(48);
    const std::u16string word = u"Tarbell";
    EXPECT_LT(MeasureWord(*small, word, {false, false, 0, word.size()}).width,
              MeasureWord(*large, word, {false, false, 0, word.size()}).width);
    Reference ref(TRUETEXT_TEST_FACE, 48);
    // max_advance is in 26.6 fixed point; dividing by 64 truncates to whole pixels.
    EXPECT_EQ(large->MaxAdvance(), int(ref.face()->size->metrics.max_advance / 64));
}

TEST(Face, ASizeFreeTypeRefusesIsAnError) {
    auto font = MakeFont(16);
    // Both zero and negative sizes throw.
    EXPECT_THROW(font->SetSize(0), Error);
    EXPECT_THROW(font->SetSize(-3), Error);
}
