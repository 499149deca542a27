// A frame of 2,000 sprites from one atlas: our sprite batch, render list and
// GL device, against raw GL drawing the same quads with one draw call per
// quad and with one draw call for all. Every iteration ends with glFinish,
// so the driver's work is counted. Runs on SDL's offscreen driver unless
// SDL_VIDEODRIVER says otherwise.

#include "kesto/lib3d/hard/opengl/gl_hardware.h"
#include "kesto/lib3d/hard/sprite_batch.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace hard = kesto::lib3d::hard;
namespace gl = kesto::lib3d::hard::opengl;
using kesto::Matrix4;
using kesto::Vector2f;
using kesto::Vector3f;

namespace {

// The sprite positions stay inside the screen: x is drawn from 0 to 495 and y from 0 to 367, so a
// 16-pixel sprite placed at the largest value still ends at 511 or 383.
constexpr int screen_w = 512, screen_h = 384, sprite_count = 2000, sprite_edge = 16;

// The captured frame: sprite positions and atlas cells, deterministic.
struct Frame {
    std::vector<hard::SpriteQuad> quads;
};

// The generator starts from a fixed seed, so every run builds the same 2,000 quads. Each sprite
// draws three numbers: its x, its y and its cell. The cell picks one of 16 atlas cells in a 4 by 4
// grid, each 0.25 wide in UV; for example, cell 6 gives u = 2 × 0.25 = 0.5 and v = 1 × 0.25 =
// 0.25.
Frame make_frame() {
    Frame f;
    std::uint32_t seed = 12345;
    // This is a linear congruential step on uint32_t, so the multiply and add wrap modulo 2^32,
    // which is defined behaviour for unsigned types.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < sprite_count; ++i) {
        const float x = static_cast<float>(next() % (screen_w - sprite_edge));
        const float y = static_cast<float>(next() % (screen_h - sprite_edge));
        const int cell = static_cast<int>(next() % 16);
        const float u = (cell % 4) * 0.25f, v = (cell / 4) * 0.25f;
        hard::SpriteQuad q;
        // Corner i pairs with uv[i]: 0 is (x, y+16), 1 is (x+16, y+16), 2 is (x, y) and 3 is
        // (x+16, y). The raw baseline relies on this numbering when it expands each quad into two
        // triangles.
        q.corners = {Vector3f{x, y + sprite_edge, 0}, Vector3f{x + sprite_edge, y + sprite_edge, 0},
                     Vector3f{x, y, 0}, Vector3f{x + sprite_edge, y, 0}};
        q.uv = {Vector2f{u, v}, Vector2f{u + 0.25f, v}, Vector2f{u, v + 0.25f}, Vector2f{u + 0.25f, v + 0.25f}};
        f.quads.push_back(q);
    }
    return f;
}

// The projection maps pixels to clip space, using the scales in m[0][0] and m[1][1] and the
// offsets in m[0][3] and m[1][3]. For example, x = 0 maps to -1, x = 256 to 0 and x = 512 to 1.
Matrix4 projection() {
    Matrix4 p = Matrix4::identity();
    p.m[0][0] = 2.0f / screen_w;
    p.m[1][1] = 2.0f / screen_h;
    p.m[0][3] = -1;
    p.m[1][3] = -1;
    return p;
}

// Everything the three variants share: one device, one atlas texture.
struct Scene {
    std::unique_ptr<gl::GlHardware> hw;
    std::unique_ptr<hard::Texture> atlas;
    Frame frame = make_frame();
    // This is a copy of the atlas texels exactly as they were written, kept so that the raw
    // baseline uploads the same pixels as the device texture.
    std::vector<std::uint8_t> atlas_bgra;

    // The lambda runs once, on the first call, and its result is cached in a function-local
    // static. If no context can be made, the cached nullptr makes every benchmark skip. The Scene
    // is never deleted, so its GL objects and context last until the process exits.
    static Scene* get() {
        static Scene* scene = [] {
            // With a third argument of 0, setenv keeps any value already in the environment, so a
            // user's SDL_VIDEODRIVER or LP_NUM_THREADS takes precedence.
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            setenv("LP_NUM_THREADS", "1", 0);
            auto context = gl::Context::create(screen_w, screen_h);
            if (!context)
                return static_cast<Scene*>(nullptr);
            auto* s = new Scene;
            s->hw = std::make_unique<gl::GlHardware>(std::move(context));
            // Vsync is turned off so that frames are not paced to a display refresh, and only
            // drawing work is timed.
            s->hw->set_vsync(false);
            s->hw->set_mode({{"Fullscreen", "No (Window mode)"}, {"ResolutionX", "0"},
                             {"ResolutionY", "0"}, {"Antialiasing", "None"}});
            s->atlas = s->hw->create_texture(64, 64, 0, 1);
            hard::LockedRect r = s->atlas->lock(0);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Rows are addressed by r.pitch rather than 64 × 4, because the locked rows
                    // may be wider than the texel data. Bytes are written in B, G, R, A order to
                    // match the GL_BGRA upload in Raw.
                    std::uint8_t* p = r.bits + y * r.pitch + x * 4;
                    // The first row and column of each 16-pixel cell are fully transparent. For
                    // example, x = 16 is the border between cells 0 and 1.
                    const bool edge = x % 16 == 0 || y % 16 == 0;
                    p[0] = static_cast<std::uint8_t>(x * 4);
                    p[1] = static_cast<std::uint8_t>(y * 4);
                    p[2] = 200;
                    p[3] = edge ? 0 : 220;
                }
            // All 64 rows are copied, pitch included, while the texture is still locked.
            s->atlas_bgra.assign(r.bits, r.bits + 64 * r.pitch);
            s->atlas->unlock(0);
            return s;
        }();
        return scene;
    }
};

void BM_OurDevice(benchmark::State& state) {
    Scene* s = Scene::get();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    // The batch, list and prototype live outside the timed loop and are cleared every frame, so
    // their storage is reused across iterations.
    hard::RenderSpriteBatch batch;
    hard::RenderList list;
    hard::RenderItem prototype;
    // Stage 0 with alpha matches the baseline's blending. Argument 1 selects filtered sampling and
    // argument 0 unfiltered, to compare against the baseline's trilinear setup.
    prototype.stages[0].has_alpha = true;
    prototype.filtering = state.range(0) != 0;
    for (auto _ : state) {
        if (!s->hw->start_frame())
            continue;
        s->hw->start_scene(nullptr);
        list.clear();
        list.set_camera(Matrix4::identity(), projection());
        list.mode_2d = true;
        batch.clear();
        for (const auto& q : s->frame.quads)
            batch.add_quad(s->atlas.get(), q);
        // The vertex data is prepared on the device before the batch appends its items to the list
        // that render consumes.
        batch.PrepareVB(*s->hw);
        batch.append_items(list, prototype);
        s->hw->render(list);
        // glFinish makes the timed iteration wait until the driver has finished the frame.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * sprite_count);
}

// The raw baselines: the smallest program that draws a textured, blended
// quad, and the same vertices the sprite batch makes.
struct Raw {
    GLuint program = 0, vao = 0, vbo = 0, texture = 0;
    std::vector<float> vertices; // x y u v per vertex, pixel-snapped clip space

    // Shader compile and link status are not checked. Each quad becomes 6 vertices of 4 floats, so
    // 2,000 quads give 48,000 floats, or 192,000 bytes.
    Raw(const Scene& s) {
        const char* vs = "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                         "out vec2 v; void main(){ v = t; gl_Position = vec4(p, 0.0, 1.0); }";
        const char* fs = "#version 330 core\nin vec2 v; uniform sampler2D s; out vec4 o;"
                         "void main(){ o = texture(s, v); }";
        auto compile = [](GLenum kind, const char* src) {
            GLuint sh = glCreateShader(kind);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            return sh;
        };
        GLuint a = compile(GL_VERTEX_SHADER, vs), b = compile(GL_FRAGMENT_SHADER, fs);
        program = glCreateProgram();
        glAttachShader(program, a);
        glAttachShader(program, b);
        glLinkProgram(program);
        glDeleteShader(a);
        glDeleteShader(b);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, s.atlas_bgra.data());
        // The same sampling as the device's filtered items: a full mip chain
        // read trilinearly, so both sides do the same texture work.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (const auto& q : s.frame.quads)
            for (int corner : {0, 1, 2, 2, 1, 3}) {
                // Each snapped corner is shifted half a pixel before being mapped to clip space.
                // For example, c.x = 100 gives 100.5 × 2 / 512 − 1 ≈ −0.6074.
                const Vector3f c = hard::snap_to_pixel(q.corners[corner]);
                vertices.insert(vertices.end(), {(c.x + 0.5f) * 2.0f / screen_w - 1.0f,
                                                 (c.y - 0.5f) * 2.0f / screen_h - 1.0f,
                                                 q.uv[corner].x, q.uv[corner].y});
            }
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        // The stride is 16 bytes (x, y, u, v). Attribute 1 starts at byte offset 8, after the two
        // position floats.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glBindVertexArray(0);
    }
    ~Raw() {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteTextures(1, &texture);
    }
    void begin() const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen_w, screen_h);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The states a transparent 2D pass must have: depth-tested against
        // what is drawn, without depth writes.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Unbinding any sampler object on unit 0 makes the texture's own min and mag filters
        // apply.
        glBindSampler(0, 0);
        glBindVertexArray(vao);
    }
    // Depth writes are restored here because glClear honours glDepthMask. Without this, the next
    // begin would leave the depth buffer uncleared.
    void end() const {
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
        glUseProgram(0);
    }
};

// The vertices are uploaded only once, in the constructor. Each frame then issues 2,000 draws of 6
// vertices, starting at vertex 6i.
void BM_RawDrawPerQuad(benchmark::State& state) {
    Scene* s = Scene::get();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    Raw raw(*s);
    for (auto _ : state) {
        raw.begin();
        for (int i = 0; i < sprite_count; ++i)
            glDrawArrays(GL_TRIANGLES, 6 * i, 6);
        raw.end();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * sprite_count);
}

// Each frame re-uploads all 192,000 bytes and then draws the 12,000 vertices in one call.
void BM_RawBatched(benchmark::State& state) {
    Scene* s = Scene::get();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    Raw raw(*s);
    for (auto _ : state) {
        raw.begin();
        // The vertices are sent every frame, as a moving scene needs.
        glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(raw.vertices.size() * 4), raw.vertices.data(),
                     GL_DYNAMIC_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6 * sprite_count);
        raw.end();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * sprite_count);
}

} // namespace

// UseRealTime reports wall-clock time, which includes the wait in glFinish that CPU time would
// leave out.
BENCHMARK(BM_OurDevice)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawDrawPerQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
