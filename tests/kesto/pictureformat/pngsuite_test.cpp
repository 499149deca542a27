// Real-world PNG files: every valid file of the suite decodes to its oracle
// pixels, and every corrupt one is refused with a reason.

#include "kesto/pictureformat/picture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

namespace pf = kesto::pictureformat;
namespace fs = std::filesystem;

namespace {

// The suite lives under the shared test data directory, with png and json subfolders.
fs::path suite() { return tarbell::test::test_data() / "pictureformat" / "pngsuite"; }

// read_file returns the whole file as a string, which is copied into bytes.
std::vector<std::uint8_t> bytes_of(const fs::path& path) {
    std::string text = tarbell::test::read_file(path);
    return {text.begin(), text.end()};
}

// The oracle: a JSON array of RGBA values, top row first; 16-bit pictures
// list 16-bit values, of which the decoder keeps the high byte.
std::vector<std::uint8_t> oracle(const fs::path& path, bool sixteen_bit) {
    // Every run of digits becomes one value and everything else is a separator. 16-bit values keep
    // their high byte, so 65535 gives 255 and 300 gives 1.
    const std::string text = tarbell::test::read_file(path);
    std::vector<std::uint8_t> values;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        int v = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            v = v * 10 + (text[i++] - '0');
        values.push_back(std::uint8_t(sixteen_bit ? v >> 8 : v));
    }
    return values;
}

// Files whose name begins with 'x' are the corrupt ones. Sorting gives a fixed order, since
// directory iteration order is unspecified.
std::vector<fs::path> suite_files(bool corrupt) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(suite() / "png"))
        if ((entry.path().filename().string()[0] == 'x') == corrupt)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(PngSuite, ValidFilesMatchTheirOracle) {
    const auto files = suite_files(false);
    // Guards against a missing or partial suite directory passing with nothing checked.
    ASSERT_GT(files.size(), 150u);
    // Captures stdout so that any printing during decoding fails the test at the end.
    testing::internal::CaptureStdout();
    for (const fs::path& file : files) {
        const std::string stem = file.stem().string();
        SCOPED_TRACE(stem);
        const fs::path json = suite() / "json" / (stem + ".json");
        ASSERT_TRUE(fs::exists(json));
        auto d = pf::make_decompressor(pf::Kind::png, bytes_of(file), stem);
        // A successful decode has exactly one level; otherwise error() explains the failure.
        ASSERT_EQ(d->get_levels(), 1) << d->error();
        const int w = d->get_width(0), h = d->get_height(0);
        std::vector<std::uint8_t> top_first(std::size_t(w * h * 4));
        // After reset(1, 0), unpack delivers rows bottom first, so y counts down to fill a
        // top-first buffer that matches the oracle.
        d->reset(1, 0);
        for (int y = h - 1; y >= 0; --y) // bottom row first
            d->unpack(&top_first[std::size_t(y * w * 4)]);
        // Stems ending in "16" are the 16-bit pictures.
        const auto expected = oracle(json, stem.ends_with("16"));
        ASSERT_EQ(top_first.size(), expected.size());
        EXPECT_EQ(top_first, expected);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PngSuite, CorruptFilesAreRefusedWithAReason) {
    const auto files = suite_files(true);
    // Each corrupt file must leave no levels, zero size and a message, and libpng prints exactly
    // one of two lines.
    ASSERT_EQ(files.size(), 14u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        testing::internal::CaptureStdout();
        auto d = pf::make_decompressor(pf::Kind::png, bytes_of(file), file.filename().string());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(d->get_levels(), 0);
        EXPECT_EQ(d->get_width(0), 0);
        EXPECT_EQ(d->get_height(0), 0);
        EXPECT_FALSE(d->error().empty());
        EXPECT_TRUE(out == "libpng error: unable to read PNG file.\n" ||
                    out == "libpng error: specified image if to an PNG file.\n")
            << out;
    }
}

// Each case pairs a suite file with the format number the decoder should prefer for its channel
// layout.
TEST(PngSuite, PreferredFormatFollowsTheChannels) {
    struct Case {
        const char* file;
        pf::Format format;
    } cases[] = {{"basn2c08", 2}, {"basn6a08", 0}, {"basn0g08", 2}, {"basn4a08", 0},
                 {"tbbn3p08", 0}, {"basn3p08", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = pf::make_decompressor(pf::Kind::png,
                                       bytes_of(suite() / "png" / (std::string(c.file) + ".png")),
                                       c.file);
        EXPECT_EQ(d->get_format(), c.format);
    }
}

} // namespace
