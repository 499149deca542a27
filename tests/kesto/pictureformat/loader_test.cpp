// The picture loader: which candidate files it uses, the alpha mask, and
// reading through the resource manager.

#include "picture_fixtures.h"
#include "test_support.h"

#include "kesto/gluck.h"
#include "kesto/pictureformat/picture.h"
#include "kesto/resource/filesystem_string.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pf = kesto::pictureformat;
using namespace tarbell::test::pictures;

namespace {

using Files = std::array<Bytes, 9>;

// Index of suffix in pf::candidate_suffixes, which is also its slot in Files.
std::size_t slot(std::string_view suffix) {
    return std::size_t(std::find(pf::candidate_suffixes.begin(), pf::candidate_suffixes.end(), suffix) -
                       pf::candidate_suffixes.begin());
}

// Builds the candidate files by suffix; slots not named stay empty.
Files with(std::initializer_list<std::pair<std::string_view, Bytes>> files) {
    Files out;
    for (const auto& [suffix, bytes] : files)
        out[slot(suffix)] = bytes;
    return out;
}

// A grey GIF whose red component is the wanted alpha of each pixel.
Bytes mask_gif(int w, int h) {
    // Palette entry i has red i, and indices i * 37 wrap at 256, so the mask's alpha changes from
    // pixel to pixel.
    std::vector<std::array<std::uint8_t, 3>> palette(256);
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i), 7, 9};
    std::vector<std::uint8_t> indices(std::size_t(w * h));
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint8_t(i * 37);
    return gif(w, h, palette, indices);
}

std::uint8_t mask_alpha(std::size_t top_first_index) {
    // Predicts the mask alpha of a pixel from its top-first index, applying the GIF rule that
    // turns components above 250 into 255. For example, index 7 gives 259, which wraps to 3.
    std::uint8_t v = std::uint8_t(top_first_index * 37);
    return v > 250 ? 255 : v;
}

TEST(PictureLoader, PngColoursTakeAlphaFromAGifMask) {
    const Image colours = pattern(8, 6, 3);
    // An opaque PNG for colour and a GIF mask, each named by its suffix after the base name pic.
    pf::PictureLoader pl("pic", with({{".png", png(colours, false)}, {"_a.gif", mask_gif(8, 6)}}));
    ASSERT_TRUE(pl.is_ready());
    ASSERT_TRUE(pl.is_valid()) << pl.error();
    EXPECT_TRUE(pl.has_mask());
    EXPECT_EQ(pl.colour_file(), "pic.png");
    EXPECT_EQ(pl.mask_file(), "pic_a.gif");
    // The PNG has no alpha of its own, yet the loader reports format 0, which carries alpha,
    // because of the mask.
    EXPECT_EQ(pl.get_format(), 0);
    for (pf::Format format : {1, 7}) {
        SCOPED_TRACE(format);
        pf::Picture picture = pf::decode_picture(pl, format);
        ASSERT_EQ(picture.levels.size(), 1u);
        // decode_picture delivers rows bottom first; flip_rows puts them top first to match the
        // pattern's index order.
        pf::flip_rows(picture.levels[0], format);
        for (std::size_t i = 0; i < colours.pixels.size(); ++i) {
            const Rgba& c = colours.pixels[i];
            if (format == 1) {
                const std::uint8_t* p = &picture.levels[0].rows[i * 4];
                ASSERT_EQ((Rgba{p[0], p[1], p[2], p[3]}), (Rgba{c.r, c.g, c.b, mask_alpha(i)})) << i;
            } else {
                std::uint16_t v = std::uint16_t(picture.levels[0].rows[i * 2] |
                                                 picture.levels[0].rows[i * 2 + 1] << 8);
                // In format 7 the top nibble is alpha, so only the mask's top four bits can be
                // compared.
                ASSERT_EQ(v >> 12, mask_alpha(i) >> 4) << i;
            }
        }
    }
}

TEST(PictureLoader, FirstColourFileWinsInCandidateOrder) {
    const Bytes a_bmp = bmp(pattern(2, 2, 1)), a_png = png(pattern(3, 3, 2), false);
    struct Case {
        Files files;
        const char* used;
    } cases[] = {
        {with({{".png", a_png}, {".bmp", a_bmp}}), "pic.bmp"},
        {with({{".pvr", Bytes(60, 0)}, {".gif", mask_gif(2, 2)}}), "pic.gif"},
        {with({{".jpg", jpeg(pattern(4, 4))}, {".png", a_png}}), "pic.jpg"},
        {with({{".ppm", ppm(pattern(2, 2))}, {".jpg", jpeg(pattern(4, 4))}}), "pic.ppm"},
        // A mask alone is no picture.
        {with({{"_a.bmp", a_bmp}}), ""},
    };
    // Each case offers two candidates and expects the one listed. An empty name means no colour
    // file was used, so the loader is invalid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.used);
        pf::PictureLoader pl("pic", c.files);
        EXPECT_EQ(pl.colour_file(), c.used);
        EXPECT_EQ(pl.is_valid(), *c.used != 0);
    }
}

TEST(PictureLoader, MaskOfAnotherSizeIsIgnored) {
    // The 8 by 5 mask does not fit the 8 by 6 picture, so it is dropped with a warning in error()
    // while the loader stays valid.
    pf::PictureLoader pl("pic", with({{".png", png(pattern(8, 6), true)}, {"_a.gif", mask_gif(8, 5)}}));
    ASSERT_TRUE(pl.is_valid());
    EXPECT_FALSE(pl.has_mask());
    EXPECT_EQ(pl.get_format(), 0); // the PNG's own alpha
    EXPECT_NE(pl.error().find("pic_a.gif: alpha mask ignored"), std::string::npos) << pl.error();
}

TEST(PictureLoader, MultiLevelBmpWithMultiLevelMask) {
    Bytes colours, mask;
    for (int size : {16, 8, 4}) {
        Bytes c = bmp(pattern(size, size, 1)), m = bmp(pattern(size, size, 2));
        colours.insert(colours.end(), c.begin(), c.end());
        mask.insert(mask.end(), m.begin(), m.end());
    }
    pf::PictureLoader pl("pic", with({{".bmp", colours}, {"_a.bmp", mask}}));
    ASSERT_TRUE(pl.has_mask());
    ASSERT_EQ(pl.get_levels(), 3);
    const pf::Picture picture = pf::decode_picture(pl, 1);
    const Image alpha = pattern(4, 4, 2), colour = pattern(4, 4, 1);
    // Level 2 is 4 by 4 at 4 bytes a pixel. Rows come bottom first, so the image's top row is the
    // fourth and starts at byte 48. Its alpha comes from the red of the mask's pattern.
    const std::uint8_t* last_row = &picture.levels[2].rows[3 * 4 * 4]; // top row, delivered last
    EXPECT_EQ(last_row[0], colour.at(0, 0).r);
    EXPECT_EQ(last_row[3], alpha.at(0, 0).r);
    try {
        // Only levels 0 to 2 exist.
        pl.reset(0, 3);
        ADD_FAILURE();
    } catch (const kesto::Gluck& e) {
        EXPECT_EQ(e.description(), "frame does not exist");
    }
}

TEST(PictureLoader, NothingFoundIsNotValid) {
    pf::PictureLoader pl("data/none", Files{});
    EXPECT_TRUE(pl.is_ready());
    EXPECT_FALSE(pl.is_valid());
    EXPECT_EQ(pl.get_levels(), 0);
    // The error names a tried path: the base name plus .png.
    EXPECT_NE(pl.error().find("data/none.png"), std::string::npos) << pl.error();
}

TEST(PictureLoader, ReadsCandidatesThroughTheResourceManager) {
    tarbell::test::TempDir app, home;
    // Points the resource manager's application and home paths at the two temporary directories
    // for this scope.
    tarbell::test::PathScope scope(app.path(), home.path());
    const Image colours = pattern(8, 6, 3);
    // broken is the PNG without its last 30 bytes.
    const Bytes p = png(colours, false), m = mask_gif(8, 6), broken = Bytes(p.begin(), p.end() - 30);
    app.write("data/pics/ball.png", std::string(p.begin(), p.end()));
    app.write("data/pics/ball_a.gif", std::string(m.begin(), m.end()));
    app.write("data/pics/broken.png", std::string(broken.begin(), broken.end()));

    pf::PictureLoader pl(kesto::FilesystemString("data/pics/ball"));
    // Loading through the resource manager finishes later, so the test spins until is_ready.
    while (!pl.is_ready()) {
    }
    ASSERT_TRUE(pl.is_valid()) << pl.error();
    EXPECT_TRUE(pl.has_mask());
    EXPECT_EQ(pl.get_width(0), 8);

    const pf::Picture picture = pf::load_picture(kesto::FilesystemString("data/pics/ball"), 2);
    ASSERT_EQ(picture.levels.size(), 1u);
    // Format 2 is RGB and rows come bottom first, so the first byte is the red of (0, 5), the
    // bottom-left pixel.
    EXPECT_EQ(picture.levels[0].rows[0], colours.at(0, 5).r); // bottom row first

    // The broken PNG also prints one line to standard output, which is captured here and checked
    // below.
    testing::internal::CaptureStdout();
    try {
        pf::load_picture(kesto::FilesystemString("data/pics/broken"));
        ADD_FAILURE() << "a broken picture loaded";
    } catch (const kesto::GluckBadResource& e) {
        EXPECT_EQ(e.resource(), "data/pics/broken");
        EXPECT_NE(e.description().find("pl is not valid: data/pics/broken.png: near byte"),
                  std::string::npos)
            << e.description();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "libpng error: unable to read PNG file.\n");
}

} // namespace
