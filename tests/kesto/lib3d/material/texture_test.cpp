/*
 * Checks how texture reps turn pictures into device textures. TextureSimpleRep::share loads a
 * named picture through the installed factory and pads it to powers of two by repeating its last
 * column and row. Texture rows start at the picture's bottom row, bytes are converted to the
 * format the device asks for, and one rep is shared per normalised name until released.
 * Asynchronous reps wait in a pending list that finish_pending_textures works through. get_texture
 * fills the device texture and refills it after device loss; cube maps, other rep kinds and
 * materials are checked too.
 */
#include "fake_pictures.h"

#include "kesto/lib3d/hard/null/null_hardware.h"
#include "kesto/lib3d/material/material.h"
#include "kesto/lib3d/material/texture.h"
#include "kesto/resource/loader.h"
#include "kesto/xml/stream_resource.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace material = kesto::lib3d::material;
using kesto::lib3d::hard::null::NullHardware;
using kesto::lib3d::hard::null::NullTexture;
using material::TextureRep;
using material::TextureSimpleRep;
using tarbell::test::LogCapture;

namespace {

// Each test gets fake pictures installed, a log capture for warnings, and a null device to create
// textures on.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override { pictures.install(); }
    LogCapture log;
    material_test::FakePictures pictures;
    NullHardware hw;
};

// Each side rounds up to a power of two, and uv_scale is picture size over texture size: 100 / 128
// = 0.78125 and 60 / 64 = 0.9375. Only the cases that needed padding log the warning.
TEST_F(TextureTest, PicturesArePaddedToPowersOfTwo) {
    struct Case {
        int width, height, texture_width, texture_height;
        float u, v;
        bool warns;
    } cases[] = {
        {100, 60, 128, 64, 0.78125f, 0.9375f, true},
        {64, 32, 64, 32, 1, 1, false},
        {1, 1, 1, 1, 1, 1, false},
        {64, 33, 64, 64, 1, 33.0f / 64, true},
    };
    for (const Case& c : cases) {
        // The trace value packs both sizes; for example, 100 x 60 shows as 100060.
        SCOPED_TRACE(c.width * 1000 + c.height);
        std::string name = "pad/" + std::to_string(c.width) + "x" + std::to_string(c.height);
        pictures.add(name, c.width, c.height);
        log.clear();
        // Each case uses its own name, so every share loads a fresh picture.
        auto rep = TextureSimpleRep::share(name);
        ASSERT_TRUE(rep->is_ready());
        EXPECT_EQ(rep->texture_width(), c.texture_width);
        EXPECT_EQ(rep->texture_height(), c.texture_height);
        EXPECT_FLOAT_EQ(rep->uv_scale().x, c.u);
        EXPECT_FLOAT_EQ(rep->uv_scale().y, c.v);
        EXPECT_EQ(log.text(), c.warns ? "WARNING: used non power-of-two texture!\n" : "");
        auto* texture = rep->get_texture(hw);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), c.texture_width);
        EXPECT_EQ(texture->height(), c.texture_height);
    }
}

TEST_F(TextureTest, TextureRowsStartAtThePicturesBottomRow) {
    pictures.add("layout/a", 3, 5, 2);
    auto rep = TextureSimpleRep::share("layout/a");
    // Format 2 at 3 x 5 pads to a height of 8; texture row y holds picture row 4 - y from the top,
    // so row 0 is the picture's bottom row.
    auto* texture = static_cast<NullTexture*>(rep->get_texture(hw));
    ASSERT_NE(texture, nullptr);
    const auto& level = texture->level_data()[0];
    ASSERT_EQ(level.height, 8);
    // The fake marks each row with its distance from the picture's top.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(level.bytes[std::size_t(y) * level.pitch], 4 - y) << "row " << y;
    // Format 2 carries no alpha, neither in the rep nor in the texture.
    EXPECT_FALSE(rep->has_alpha());
    EXPECT_FALSE(texture->has_alpha());
}

// A picture whose every byte tells its pixel: x * 16 + y in each channel,
// y counted in delivered (bottom-first) rows.
kesto::pictureformat::Picture::Level marked_level(int width, int height, int bpp) {
    kesto::pictureformat::Picture::Level level{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bpp; ++b)
                level.rows.push_back(std::uint8_t(x * 16 + y));
    return level;
}

// The padding of a power-of-two texture repeats the picture's last column and
// row on every level, so the picture's edges never blend with black.
TEST_F(TextureTest, PaddingRepeatsTheLastColumnAndRowOnEveryLevel) {
    // The fake's own level is replaced by two marked levels, 5 x 3 and 2 x 1, to see each level
    // padded on its own.
    auto& entry = pictures.add("edge/a", 1, 1);
    entry.picture.levels = {marked_level(5, 3, 4), marked_level(2, 1, 4)};
    auto rep = TextureSimpleRep::share("edge/a");
    auto* texture = static_cast<NullTexture*>(rep->get_texture(hw));
    ASSERT_NE(texture, nullptr);
    struct Expect {
        int width, height, picture_width, picture_height;
    } levels[] = {{8, 4, 5, 3}, {4, 2, 2, 1}};
    ASSERT_EQ(texture->level_data().size(), 2u);
    for (int l = 0; l < 2; ++l) {
        const auto& e = levels[l];
        const auto& data = texture->level_data()[l];
        ASSERT_EQ(data.width, e.width);
        ASSERT_EQ(data.height, e.height);
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                // Clamping both coordinates gives the repeated edge: at level 0, x 7 and y 3 read
                // the pixel at x 4, y 2, which is 4 * 16 + 2 = 66.
                const int want = std::min(x, e.picture_width - 1) * 16 + std::min(y, e.picture_height - 1);
                for (int b = 0; b < 4; ++b)
                    ASSERT_EQ(data.bytes[std::size_t(y) * data.pitch + x * 4 + b], want)
                        << "level " << l << " x " << x << " y " << y;
            }
    }
}

// The device names the layout it wants for a picture format; RGB rows are
// converted to it and the texture still says it has no alpha.
TEST_F(TextureTest, PicturesAreConvertedToTheDevicesTextureFormat) {
    auto& entry = pictures.add("format/rgb", 1, 1, 2);
    // Picture format 2 holds three bytes per pixel here, so the 2 x 1 level is six bytes.
    entry.picture.levels[0] = {2, 1, {10, 20, 30, 40, 50, 60}};
    // The null device is told to store picture format 2 as texture format 0.
    hw.set_texture_format(2, 0);
    auto rep = TextureSimpleRep::share("format/rgb");
    auto* texture = static_cast<NullTexture*>(rep->get_texture(hw));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format(), 0);
    EXPECT_FALSE(texture->has_alpha());
    EXPECT_FALSE(rep->has_alpha());
    const auto& bytes = texture->level_data()[0].bytes;
    ASSERT_GE(bytes.size(), 8u);
    // Each pixel's three bytes come out in reverse order followed by 255: 10, 20, 30 becomes 30,
    // 20, 10, 255.
    EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + 8), (std::vector<int>{30, 20, 10, 255, 60, 50, 40, 255}));
}

// A device that keeps only the smaller levels of a large texture (level 0
// cannot be locked) gets the picture halved into level 1.
class TopLevelTooLargeHardware : public NullHardware {
public:
    class Texture : public NullTexture {
    public:
        using NullTexture::NullTexture;
        // Refuses level 0 by returning an empty rect, so the texture can only be filled from level
        // 1 down.
        kesto::lib3d::hard::LockedRect lock(int level) override {
            auto rect = NullTexture::lock(level);
            return level == 0 ? kesto::lib3d::hard::LockedRect{} : rect;
        }
    };
    std::unique_ptr<kesto::lib3d::hard::Texture> create_texture(int width, int height, int format,
                                                                int levels) override {
        // At least two levels are made, so there is a level 1 to fall back to.
        return std::make_unique<Texture>(*this, width, height, format, std::max(levels, 2));
    }
};

TEST_F(TextureTest, PictureIsHalvedIntoTheFirstLevelTheDeviceKeeps) {
    auto& entry = pictures.add("large/a", 1, 1);
    entry.picture.levels = {marked_level(6, 2, 4)};
    TopLevelTooLargeHardware small;
    auto rep = TextureSimpleRep::share("large/a");
    auto* texture = static_cast<NullTexture*>(rep->get_texture(small));
    ASSERT_NE(texture, nullptr);
    const auto& level = texture->level_data()[1];
    // The 6 x 2 picture halves to 3 x 1, then pads to 4 wide.
    ASSERT_EQ(level.width, 4);
    // Columns 0-1, 2-3 and 4-5 of the picture averaged, both rows; the
    // fourth column repeats the third.
    const int want[] = {(0 + 16 + 1 + 17 + 2) / 4, (32 + 48 + 33 + 49 + 2) / 4, (64 + 80 + 65 + 81 + 2) / 4,
                        (64 + 80 + 65 + 81 + 2) / 4};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(level.bytes[x * 4], want[x]) << x;
}

TEST_F(TextureTest, SameNameIsSharedUntilReleased) {
    pictures.add("shared/a", 4, 4);
    auto first = TextureSimpleRep::share("shared/a");
    // Differences of case and backslash do not make a second rep: the picture is opened once, and
    // both holders get one device texture.
    auto second = TextureSimpleRep::share("Shared\\A"); // normalised to the same name
    EXPECT_EQ(first, second);
    EXPECT_EQ(pictures.opened, 1);
    EXPECT_EQ(first->get_texture(hw), second->get_texture(hw));
    // After both holders let go, the next share opens the picture again, so nothing else keeps the
    // rep alive.
    first.reset();
    second.reset();
    auto third = TextureSimpleRep::share("shared/a");
    EXPECT_EQ(pictures.opened, 2);
}

TEST_F(TextureTest, UndecodablePictureNamesPlaceAndPicture) {
    struct Case {
        std::function<void()> load;
        const char* place;
    } cases[] = {
        {[] { TextureSimpleRep::share("missing/one"); }, "kesto::lib3d::material::TextureSimpleRep::load"},
        {[] { material::TextureSequenceFrameRep::share("missing/one"); },
         "kesto::lib3d::material::TextureSequenceFrameRep::load"},
        {[] { material::TextureSequenceFrames::share("missing/one"); },
         "kesto::lib3d::material::TextureSequenceFrames::load"},
        {[] { material::TextureReflectionRep::share("missing/one"); },
         "kesto::lib3d::material::TextureReflectionRep::load"},
    };
    // Every kind of rep fails the same way on a name the fake does not know, with the exception
    // naming the loading method and the resource.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        try {
            c.load();
            FAIL() << "no exception";
        } catch (const kesto::GluckBadResource& e) {
            EXPECT_EQ(e.where(), c.place);
            EXPECT_EQ(e.description(), "pl is not valid");
            EXPECT_EQ(e.resource(), "missing/one");
        }
    }
}

TEST_F(TextureTest, AsynchronousTextureBecomesReadyOnPoll) {
    auto& entry = pictures.add("async/a", 8, 8);
    *entry.ready = false;
    auto rep = TextureSimpleRep::share("async/a", TextureRep::Loading::async);
    EXPECT_FALSE(rep->is_ready());
    // While the picture is not ready, get_texture returns null.
    EXPECT_EQ(rep->get_texture(hw), nullptr);
    *entry.ready = true;
    // Each get_texture call checks again, so it succeeds once the picture is ready.
    EXPECT_NE(rep->get_texture(hw), nullptr);
    EXPECT_TRUE(rep->is_ready());
}

// Reps loading in the background wait in the pending list until their
// pictures are decoded; a sync caller of the same name waits for it.
TEST_F(TextureTest, PendingTexturesAreFinishedWithinTheTimeGiven) {
    auto& slow = pictures.add("pending/slow", 4, 4);
    auto& quick = pictures.add("pending/quick", 4, 4);
    *slow.ready = false;
    *quick.ready = false;
    auto a = TextureSimpleRep::share("pending/slow", TextureRep::Loading::async);
    auto b = TextureSimpleRep::share("pending/quick", TextureRep::Loading::async);
    EXPECT_EQ(material::pending_texture_count(), 2);
    // always stands for a caller with time to spare.
    auto always = [] { return true; };
    EXPECT_EQ(material::finish_pending_textures(always), 2);
    *quick.ready = true;
    EXPECT_EQ(material::finish_pending_textures([] { return false; }), 2); // no time: nothing done
    // This call finishes quick yet still returns 2, so the value returned is not the count still
    // pending afterwards.
    EXPECT_EQ(material::finish_pending_textures(always), 2);
    EXPECT_TRUE(b->is_ready());
    EXPECT_EQ(material::pending_texture_count(), 1);
    b.reset();
    *slow.ready = true;
    // A sync share of a name still pending finishes that rep and takes it off the list.
    auto now = TextureSimpleRep::share("pending/slow", TextureRep::Loading::sync);
    EXPECT_TRUE(now->is_ready());
    EXPECT_EQ(material::pending_texture_count(), 0);
    EXPECT_EQ(material::finish_pending_textures(always), 0);
    // A rep dropped while waiting leaves the list.
    pictures.add("pending/dropped", 4, 4).ready = std::make_shared<bool>(false);
    TextureSimpleRep::share("pending/dropped", TextureRep::Loading::async).reset();
    EXPECT_EQ(material::pending_texture_count(), 0);
}

TEST_F(TextureTest, DeviceLossRefillsOnNextUse) {
    pictures.add("loss/a", 4, 2, 2);
    auto rep = TextureSimpleRep::share("loss/a");
    // The mode is set before the first get_texture, which fills the texture with a single lock.
    ASSERT_TRUE(hw.set_mode({}));
    auto* texture = static_cast<NullTexture*>(rep->get_texture(hw));
    ASSERT_EQ(texture->lock_count(), 1);

    hw.simulate_device_loss();
    // The null device fails start_frame twice after the loss and recovers on the third call; by
    // then the contents are gone and the bytes read as zero.
    EXPECT_FALSE(hw.start_frame());
    EXPECT_FALSE(hw.start_frame());
    EXPECT_TRUE(hw.start_frame());
    EXPECT_TRUE(texture->contents_lost());
    EXPECT_EQ(texture->level_data()[0].bytes[0], 0);

    // get_texture returns the same texture object, sees that its contents were lost, and locks it
    // again to refill.
    EXPECT_EQ(rep->get_texture(hw), texture);
    EXPECT_EQ(texture->lock_count(), 2);
    EXPECT_FALSE(texture->contents_lost());
    // Row 1 of the texture is the picture's top row of two (marked 0 by the
    // fake); row 0 is its bottom row.
    EXPECT_EQ(texture->level_data()[0].bytes[0], 1);
    EXPECT_EQ(texture->level_data()[0].bytes[texture->level_data()[0].pitch], 0);
}

TEST_F(TextureTest, CubeMapNeedsSixSquareFaces) {
    // 4 x 24 is six stacked 4 x 4 faces; 4 x 25 cannot split into six rows of faces, and 8 x 24
    // splits into 8 x 4 faces, which are not square.
    pictures.add("cube/good", 4, 24);
    pictures.add("cube/tall", 4, 25);
    pictures.add("cube/wide", 8, 24);
    auto good = material::TextureReflectionRep::share("cube/good");
    // The edge is the side of one face.
    EXPECT_EQ(good->edge(), 4);
    auto& cube = static_cast<kesto::lib3d::hard::null::NullTextureCubic&>(good->get_texture(hw));
    // Face 1 holds picture rows 4..7 from the top.
    EXPECT_EQ(cube.face(1)[0], 4);
    for (auto [name, text] : {std::pair{"cube/tall", "pl->get_height() is not multiply of 6"},
                              std::pair{"cube/wide", "Non-square textures are unsupported"}}) {
        try {
            material::TextureReflectionRep::share(name);
            FAIL() << name;
        } catch (const kesto::Gluck& e) {
            EXPECT_EQ(e.description(), text);
        }
    }
}

TEST_F(TextureTest, MaterialReadsItsAttributesAndSlots) {
    pictures.add("mat/diffuse", 16, 16);
    material::MaterialDef def;
    kesto::xml::TableObject<material::MaterialDef> reader(def, material::material_fields());
    // Diffuse as an attribute sets the colour, and as a child element it fills the diffuse texture
    // slot with its own Wrap setting.
    ASSERT_TRUE(kesto::xml::parse_memory(
        R"(<Material Diffuse="0.5 0.5 1" Transparency="0.25" SpecularPower="8">)"
        R"(<Diffuse Image="mat/diffuse" Wrap="false"/></Material>)",
        "Material", reader));
    material::Material m(def);
    kesto::lib3d::hard::RenderItem item;
    ASSERT_TRUE(m.apply(item, hw));
    EXPECT_EQ(item.colour, (kesto::Vector3f{0.5f, 0.5f, 1}));
    EXPECT_DOUBLE_EQ(item.transparency, 0.25);
    EXPECT_FALSE(item.stages[0].wrap);
    // The fake picture has format 0, and the item's stage reports it as having alpha.
    EXPECT_TRUE(item.stages[0].has_alpha);
    EXPECT_NE(item.stages[0].texture, nullptr);

    material::MaterialDef bad;
    kesto::xml::TableObject<material::MaterialDef> bad_reader(bad, material::material_fields());
    // An attribute that the table does not know fails the parse.
    EXPECT_FALSE(kesto::xml::parse_memory(R"(<Material Shine="1"/>)", "Material", bad_reader));
}

// The real picture loader behind the background thread: a small BMP file.
TEST(TextureFromFile, AsynchronousLoadThroughTheLoaderBecomesReady) {
    // A temporary app directory and data directory hold the BMP, and the multithreaded loader
    // decodes it in the background.
    tarbell::test::TempDir app, data;
    tarbell::test::PathScope paths(app.path(), data.path());
    LogCapture log;
    // 2 x 1, 24 bits: a 54-byte header, one row of 6 bytes padded to 8.
    std::string bmp(62, '\0');
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xff);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 62);
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    bmp[26] = 1;
    bmp[28] = 24;
    bmp[54] = char(0x10); // first pixel: blue 0x10
    app.write("pics/tiny.bmp", bmp);

    // The loader is created before the async share and lives to the end of the test, while the
    // loop below waits for the result.
    kesto::resource::ActiveMultithreaded loader;
    NullHardware hw;
    auto rep = TextureSimpleRep::share("pics/tiny", TextureRep::Loading::async);
    kesto::lib3d::hard::Texture* texture = nullptr;
    // Polls get_texture, yielding between tries, until the background load delivers a texture or a
    // million tries have passed.
    for (int i = 0; i < 1000000 && !texture; ++i) {
        texture = rep->get_texture(hw);
        std::this_thread::yield();
    }
    ASSERT_NE(texture, nullptr);
    // The picture stays 2 wide and the texture keeps its single row, since both sizes are already
    // powers of two.
    EXPECT_EQ(rep->picture_width(), 2);
    EXPECT_EQ(rep->texture_height(), 1);
}

} // namespace
