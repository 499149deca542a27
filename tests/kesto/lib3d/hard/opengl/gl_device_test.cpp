// Draws known render lists with software GL and reads the pixels back.

#include "gl_internal.h"

#include "kesto/lib3d/hard/opengl/gl_hardware.h"
#include "kesto/lib3d/hard/sprite_batch.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace hard = kesto::lib3d::hard;
namespace gl = kesto::lib3d::hard::opengl;
using kesto::Matrix4;
using kesto::Vector2f;
using kesto::Vector3f;

// The software GL driver keeps a few allocations until exit that the leak
// checker cannot tell from ours.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Unless the caller chose otherwise: no X server, software GL, one thread.
const bool environment_ready = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    return true;
}();

constexpr int screen_w = 64, screen_h = 48;

using Rgb = std::array<int, 3>;

class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto context = gl::Context::create(screen_w, screen_h, &error);
        if (!context)
            GTEST_SKIP() << "no GL context: " << error;
        hw_ = std::make_unique<gl::GlHardware>(std::move(context));
        ASSERT_TRUE(hw_->set_mode({{"Fullscreen", "No (Window mode)"}, {"ResolutionX", "0"},
                                   {"ResolutionY", "0"}, {"Antialiasing", "None"}}));
        hw_->set_vsync(false);
    }
    void TearDown() override {
        batch_.reset();
        hw_.reset();
    }

    // World units are pixels, y up, origin at the bottom left; clip z = z.
    static Matrix4 projection(int w, int h) {
        Matrix4 p = Matrix4::identity();
        p.m[0][0] = 2.0f / w;
        p.m[1][1] = 2.0f / h;
        p.m[0][3] = -1;
        p.m[1][3] = -1;
        return p;
    }

    // A texture of format 0 from RGBA values, row 0 the top.
    std::unique_ptr<hard::Texture> make_texture(int w, int h, const std::vector<std::array<int, 4>>& rgba) {
        auto t = hw_->create_texture(w, h, 0, 1);
        fill_texture(*t, rgba);
        return t;
    }
    static void fill_texture(hard::Texture& t, const std::vector<std::array<int, 4>>& rgba) {
        hard::LockedRect r = t.lock(0);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const auto& p = rgba[static_cast<std::size_t>(y * r.width + x)];
                std::uint8_t* out = r.bits + y * r.pitch + x * 4;
                out[0] = static_cast<std::uint8_t>(p[2]);
                out[1] = static_cast<std::uint8_t>(p[1]);
                out[2] = static_cast<std::uint8_t>(p[0]);
                out[3] = static_cast<std::uint8_t>(p[3]);
            }
        t.unlock(0);
    }

    // An axis-aligned quad from (x0, y0) to (x1, y1), texture top at y1.
    static hard::SpriteQuad quad(float x0, float y0, float x1, float y1, float z = 0) {
        hard::SpriteQuad q;
        q.corners = {Vector3f{x0, y1, z}, Vector3f{x1, y1, z}, Vector3f{x0, y0, z}, Vector3f{x1, y0, z}};
        q.uv = {Vector2f{0, 0}, Vector2f{1, 0}, Vector2f{0, 1}, Vector2f{1, 1}};
        return q;
    }

    struct Sprite {
        hard::Texture* texture = nullptr;
        hard::SpriteQuad quad;
        hard::RenderItem item;
    };

    // Draws the sprites (in list order) into the target and answers true
    // when the frame was drawn.
    bool draw(const std::vector<Sprite>& sprites, hard::RenderTarget* target = nullptr) {
        if (!hw_->start_frame())
            return false;
        draw_scene(sprites, target);
        return true;
    }
    void draw_scene(const std::vector<Sprite>& sprites, hard::RenderTarget* target) {
        const int w = target ? target->width() : hw_->get_width();
        const int h = target ? target->height() : hw_->get_height();
        hw_->start_scene(target);
        list_.clear();
        set_camera(w, h);
        list_.mode_2d = true;
        batches_.clear();
        for (const Sprite& s : sprites) {
            auto& b = batches_.emplace_back(std::make_unique<hard::RenderSpriteBatch>());
            b->add_quad(s.texture, s.quad);
            b->PrepareVB(*hw_);
            b->append_items(list_, s.item);
        }
        ASSERT_TRUE(hw_->render(list_));
    }

    // Either the plain projection or a camera in the middle of the screen
    // looking at the same world (as a parallel camera of the screen's size).
    void set_camera(int w, int h) {
        if (!centred_camera_) {
            list_.set_camera(Matrix4::identity(), projection(w, h));
            return;
        }
        Matrix4 p = projection(w, h);
        p.m[0][3] = p.m[1][3] = 0;
        list_.set_camera(Matrix4::translation({w / 2.0f, h / 2.0f, 0}), p);
    }

    Rgb pixel(const gl::Screenshot& shot, int x, int y) const {
        const std::uint8_t* p = shot.rgb.data() + (static_cast<std::size_t>(y) * shot.width + x) * 3;
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<gl::GlHardware> hw_;
    std::unique_ptr<hard::RenderSpriteBatch> batch_;
    std::vector<std::unique_ptr<hard::RenderSpriteBatch>> batches_;
    hard::RenderList list_;
    bool centred_camera_ = false;
};

// Sixteen distinct opaque colours, row-major, row 0 the top.
std::vector<std::array<int, 4>> checker16() {
    std::vector<std::array<int, 4>> texels;
    for (int i = 0; i < 16; ++i)
        texels.push_back({16 * i, 255 - 16 * i, (i * 73) % 256, 255});
    return texels;
}

TEST_F(GlDeviceTest, OneToOneSpriteCoversExactlyItsPixels) {
    auto texels = checker16();
    auto texture = make_texture(4, 4, texels);
    // Filtering does not matter when each pixel centre hits a texel centre;
    // corners a little off the grid snap to the same pixels.
    struct Case {
        bool filtering;
        float x0, y0;
    } cases[] = {{false, 10, 20}, {true, 10, 20}, {false, 10.4f, 19.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filtering " << c.filtering << " at " << c.x0);
        Sprite s{texture.get(), quad(c.x0, c.y0, c.x0 + 4, c.y0 + 4)};
        s.item.filtering = c.filtering;
        ASSERT_TRUE(draw({s}));
        gl::Screenshot shot = hw_->read_screen();
        ASSERT_EQ(shot.width, screen_w);
        // World y 20..24 is screen rows 48-24 .. 48-21.
        const int left = 10, top = screen_h - 24;
        for (int y = top - 1; y <= top + 4; ++y)
            for (int x = left - 1; x <= left + 4; ++x) {
                const bool inside = x >= left && x < left + 4 && y >= top && y < top + 4;
                Rgb expected{0, 0, 0};
                if (inside) {
                    const auto& t = texels[static_cast<std::size_t>((y - top) * 4 + (x - left))];
                    expected = {t[0], t[1], t[2]};
                }
                EXPECT_EQ(pixel(shot, x, y), expected) << "pixel " << x << "," << y;
            }
    }
}

// Corners off the grid: a batched sprite snaps each corner (x to the pixel
// edge left of trunc(x + 0.5), y to the edge above trunc(y + 0.5) in world
// units, y up), a sprite drawn alone covers the pixel centres inside its
// corners. Fractions just below and above one half, in x and in y, seen
// through a camera centred on the screen as the game's cameras are.
TEST_F(GlDeviceTest, SpriteCornersOffTheGridCoverTheSnappedPixels) {
    auto texture = make_texture(1, 1, {{255, 255, 255, 255}});
    centred_camera_ = true;
    struct Case {
        float x0, y0;
        bool batched;
        int left, top; // first column and row (from the top) covered
    } cases[] = {
        {10.4f, 20.0f, true, 10, 24}, {10.6f, 20.0f, true, 11, 24}, {10.0f, 20.4f, true, 10, 24},
        {10.0f, 20.6f, true, 10, 23}, {10.4f, 20.2f, false, 11, 24}, {10.6f, 20.2f, false, 11, 24},
        {10.2f, 20.4f, false, 11, 24}, {10.2f, 20.6f, false, 11, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.batched ? "batched" : "alone") << " at " << c.x0 << ", " << c.y0);
        if (c.batched) {
            ASSERT_TRUE(draw({Sprite{texture.get(), quad(c.x0, c.y0, c.x0 + 4, c.y0 + 4)}}));
        } else {
            ASSERT_TRUE(hw_->start_frame());
            hw_->start_scene(nullptr);
            list_.clear();
            set_camera(screen_w, screen_h);
            list_.mode_2d = true;
            const hard::SpriteQuad q = quad(c.x0, c.y0, c.x0 + 4, c.y0 + 4);
            std::vector<float> positions, uvs;
            for (int corner : {0, 1, 2, 2, 1, 3}) {
                positions.insert(positions.end(), {q.corners[corner].x, q.corners[corner].y, q.corners[corner].z});
                uvs.insert(uvs.end(), {q.uv[corner].x, q.uv[corner].y});
            }
            auto vb = hw_->create_vertex_buffer();
            hard::VertexArrays arrays;
            arrays.positions = positions;
            arrays.uv0 = uvs;
            ASSERT_TRUE(vb->update(arrays));
            hard::RenderItem item;
            item.stages[0].texture = texture.get();
            item.vertex_buffer = vb.get();
            item.primitive_count = 2;
            item.vertex_count = 6;
            list_.add_item(item);
            ASSERT_TRUE(hw_->render(list_));
        }
        gl::Screenshot shot = hw_->read_screen();
        int left = screen_w, right = -1, top = screen_h, bottom = -1;
        for (int y = 0; y < screen_h; ++y)
            for (int x = 0; x < screen_w; ++x)
                if (pixel(shot, x, y)[0] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.left + 3);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.top + 3);
    }
}

// RGB pictures are made as 4-byte textures: the packed 24-bit layout is
// not offered, so the preference list's next choice is taken.
TEST_F(GlDeviceTest, TextureFormatsFollowThePreferenceList) {
    EXPECT_EQ(hw_->texture_format_for(2), 0);
    EXPECT_EQ(hw_->texture_format_for(0), 0);
    EXPECT_EQ(hw_->texture_format_for(5), 5);
    EXPECT_EQ(hw_->texture_format_for(7), 7);
}

TEST_F(GlDeviceTest, BlendModesAndTransparency) {
    // Background (0, 100, 200) opaque, then a (200, 100, 40) quad at
    // transparency 0.25 (alpha 0.75) in each mode.
    struct Case {
        hard::BlendMode mode;
        Rgb expected;
    } cases[] = {
        {hard::BM_ALPHA, {150, 100, 80}}, // src a + dst (1 - a)
        {hard::BM_ADD, {200, 200, 240}},  // src + dst
        {hard::BM_ADD_ALPHA, {150, 175, 230}}, // src a + dst
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hard::blend_mode_name(c.mode));
        Sprite back{nullptr, quad(0, 0, 32, 32, 0.5f)};
        back.item.colour = {0, 100 / 255.0f, 200 / 255.0f};
        Sprite front{nullptr, quad(8, 8, 24, 24, 0.25f)};
        front.item.colour = {200 / 255.0f, 100 / 255.0f, 40 / 255.0f};
        front.item.transparency = 0.25;
        front.item.blend = c.mode;
        front.item.world = Matrix4::translation({0, 0, 0.25f});
        ASSERT_TRUE(draw({back, front}));
        gl::Screenshot shot = hw_->read_screen();
        const Rgb got = pixel(shot, 16, screen_h - 16);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1) << "channel " << i; // 8-bit rounding
        EXPECT_EQ(pixel(shot, 2, screen_h - 2), (Rgb{0, 100, 200}));
    }
}

TEST_F(GlDeviceTest, AlphaTestDiscardsBelowTheReference) {
    auto texture = make_texture(4, 1, {{255, 255, 255, 0}, {255, 255, 255, 99}, {255, 255, 255, 100},
                                       {255, 255, 255, 255}});
    Sprite back{nullptr, quad(0, 0, 32, 32, 0.5f)};
    back.item.colour = {0, 0, 1};
    Sprite front{texture.get(), quad(4, 4, 8, 5)};
    front.item.stages[0].has_alpha = true;
    front.item.filtering = false;
    front.item.alpha_test = true;
    front.item.alpha_reference = 100 / 255.0f;
    ASSERT_TRUE(draw({back, front}));
    gl::Screenshot shot = hw_->read_screen();
    const int row = screen_h - 5;
    EXPECT_EQ(pixel(shot, 4, row), (Rgb{0, 0, 255}));
    EXPECT_EQ(pixel(shot, 5, row), (Rgb{0, 0, 255}));
    // Kept texels blend white over blue by their alpha.
    EXPECT_NEAR(pixel(shot, 6, row)[0], 100, 1);
    EXPECT_EQ(pixel(shot, 7, row), (Rgb{255, 255, 255}));
}

TEST_F(GlDeviceTest, FilteringOffSamplesTheNearestTexel) {
    auto texture = make_texture(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}});
    for (bool filtering : {false, true}) {
        SCOPED_TRACE(filtering);
        Sprite s{texture.get(), quad(0, 0, 8, 1)};
        s.item.filtering = filtering;
        s.item.stages[0].wrap = false;
        ASSERT_TRUE(draw({s}));
        gl::Screenshot shot = hw_->read_screen();
        int in_between = 0;
        for (int x = 0; x < 8; ++x) {
            const int v = pixel(shot, x, screen_h - 1)[0];
            if (!filtering)
                EXPECT_EQ(v, x < 4 ? 0 : 255) << x;
            in_between += v != 0 && v != 255;
        }
        EXPECT_EQ(in_between > 0, filtering);
    }
}

TEST_F(GlDeviceTest, RenderTargetKeepsItsTopRowAtTheTop) {
    hard::RenderTarget* target = hw_->create_render_target(kesto::Atom("Mirror"), 16, 16);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(hw_->find_render_target(kesto::Atom("Mirror")), target);
    ASSERT_TRUE(hw_->start_frame());
    // Red over the top half of the target, green in its bottom-left corner.
    Sprite red{nullptr, quad(0, 8, 16, 16)};
    red.item.colour = {1, 0, 0};
    Sprite green{nullptr, quad(0, 0, 4, 4)};
    green.item.colour = {0, 1, 0};
    draw_scene({red, green}, target);
    // Drawn 1:1 onto the screen with the usual texture coordinates.
    Sprite show{target->texture(), quad(20, 20, 36, 36)};
    show.item.filtering = false;
    draw_scene({show}, nullptr);
    gl::Screenshot shot = hw_->read_screen();
    const int top = screen_h - 36;
    EXPECT_EQ(pixel(shot, 25, top), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(shot, 25, top + 7), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(shot, 25, top + 8), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(shot, 20, top + 15), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(shot, 24, top + 15), (Rgb{0, 0, 0}));
}

TEST_F(GlDeviceTest, ResizeSkipsOneFrameAndResets) {
    tarbell::test::LogCapture log;
    ASSERT_TRUE(hw_->start_frame());
    SDL_SetWindowSize(hw_->window(), 40, 30);
    log.clear();
    EXPECT_FALSE(hw_->start_frame());
    EXPECT_NE(log.text().find("Hardware::lose_resources()\n"), std::string::npos);
    EXPECT_NE(log.text().find("Hardware::restore_resources()\n"), std::string::npos);
    EXPECT_EQ(hw_->get_width(), 40);
    EXPECT_EQ(hw_->get_height(), 30);
    EXPECT_TRUE(hw_->start_frame());

    hw_->stop_mode();
    EXPECT_THROW(hw_->start_frame(), kesto::Gluck);
}

TEST_F(GlDeviceTest, DeviceLossIsRefilledByTheOwners) {
    auto texels = checker16();
    auto texture = make_texture(4, 4, texels);
    hard::RenderTarget* target = hw_->create_render_target(kesto::Atom("Loss"), 8, 8);
    Sprite s{texture.get(), quad(10, 20, 14, 24)};
    s.item.filtering = false;
    ASSERT_TRUE(draw({s}));
    const gl::Screenshot before = hw_->read_screen();

    hw_->simulate_device_loss();
    EXPECT_TRUE(texture->contents_lost());
    EXPECT_TRUE(target->contents_lost());
    // The owner fills it again, as a texture owner does on its next use.
    fill_texture(*texture, texels);
    EXPECT_FALSE(texture->contents_lost());
    ASSERT_TRUE(draw({s}));
    EXPECT_EQ(hw_->read_screen().rgb, before.rgb);
    // The target is usable again.
    ASSERT_TRUE(hw_->start_frame());
    draw_scene({s}, target);
    EXPECT_FALSE(target->contents_lost());
}

TEST_F(GlDeviceTest, ScreenshotAtStopFrameIsUprightPng) {
    Sprite s{nullptr, quad(0, screen_h - 1, 1, screen_h)}; // the top-left pixel
    s.item.colour = {1, 1, 0};
    ASSERT_TRUE(draw({s}));
    gl::Screenshot shot;
    hw_->request_screenshot([&](const gl::Screenshot& taken) { shot = taken; });
    hw_->stop_frame();
    ASSERT_EQ(shot.width, screen_w);
    EXPECT_EQ(pixel(shot, 0, 0), (Rgb{255, 255, 0}));
    EXPECT_EQ(pixel(shot, 0, 1), (Rgb{0, 0, 0}));
    tarbell::test::TempDir dir;
    const auto path = (dir.path() / "shot.png").string();
    ASSERT_TRUE(gl::write_png(path, shot));
    EXPECT_EQ(tarbell::test::read_file(path).substr(1, 3), "PNG");
    EXPECT_FALSE(gl::write_png((dir.path() / "no" / "such" / "x.png").string(), shot));
}

TEST_F(GlDeviceTest, ModeAndResourceErrors) {
    EXPECT_FALSE(hw_->set_mode({{"ResolutionX", "12a"}, {"ResolutionY", "0"}}));
    EXPECT_FALSE(hw_->set_mode({{"ResolutionY", "0"}}));
    EXPECT_THROW(hw_->create_texture(0, 4, 0, 1), kesto::Gluck);
    EXPECT_THROW(hw_->create_texture(4, 4, 12, 1), kesto::Gluck);
    auto texture = hw_->create_texture(4, 4, 0, 1);
    EXPECT_THROW(texture->lock(1), kesto::Gluck);
    texture->lock(0);
    EXPECT_THROW(texture->lock(0), kesto::Gluck); // already locked
    texture->unlock(0);

    // Short arrays are refused rather than read past their end.
    auto vb = hw_->create_vertex_buffer();
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uv[] = {0, 0, 1, 0};
    hard::VertexArrays arrays;
    arrays.positions = positions;
    arrays.uv0 = uv;
    EXPECT_FALSE(vb->update(arrays));
    arrays.uv0 = {};
    EXPECT_TRUE(vb->update(arrays));
    EXPECT_EQ(vb->vertex_count(), 3u);
}

TEST_F(GlDeviceTest, OversizedPicturesAreMadeSmaller) {
    hw_->set_largest_texture_edge(1024);
    auto texture = hw_->create_texture(2048, 512, 0, 1);
    EXPECT_EQ(texture->width(), 1024);
    EXPECT_EQ(texture->height(), 256);
    EXPECT_EQ(texture->levels(), 2);
    EXPECT_EQ(texture->lock(0).bits, nullptr);
    hard::LockedRect r = texture->lock(1);
    EXPECT_NE(r.bits, nullptr);
    EXPECT_EQ(r.width, 1024);
    texture->unlock(1);
}

TEST(BoxFilterTest, AveragesEveryChannelWithRounding) {
    // Format 0, 2 × 2 to 1 × 1, and an odd 3 × 1 edge reusing its last column.
    const std::uint8_t four[] = {0, 10, 20, 255, 1, 11, 21, 255, 2, 12, 22, 0, 4, 13, 23, 0};
    std::uint8_t out[4] = {};
    gl::box_filter(four, 2, 2, 8, 0, out, 4);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{2, 12, 22, 128}));
    // Format 5: one full red and one full green pixel among four.
    const std::uint16_t packed[] = {0xF800, 0x0000, 0x07E0, 0x0000};
    std::uint16_t result = 0;
    gl::box_filter(reinterpret_cast<const std::uint8_t*>(packed), 2, 2, 4, 5,
                   reinterpret_cast<std::uint8_t*>(&result), 4);
    EXPECT_EQ(result >> 11, 8);
    EXPECT_EQ((result >> 5) & 63, 16);
}

} // namespace
