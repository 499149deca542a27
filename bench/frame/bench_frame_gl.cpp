// One frame of a full level drawn through the GL device (the stage of
// frame_stage.h): the level's update, the walk into the render list, the
// device's drawing of the list and glFinish, so the driver's work is
// counted. Beside it, raw GL draws as many textured, blended quads as the
// frame's render list holds, from one vertex buffer sent every frame, with
// one shader and one glDrawArrays, then glFinish. The raw side's first quad
// covers the screen, as the level's background does, and the rest are
// 64-pixel squares spread over it; the level's own pictures are flat
// 64x64 stand-ins, so texel work is alike on both sides.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise;
// with LIBGL_ALWAYS_SOFTWARE=1 the driver rasterises on the CPU, with one
// thread unless LP_NUM_THREADS says otherwise. CPU time is the whole
// process's, so the driver's threads are counted.

#include "kesto/lib3d/hard/opengl/gl_hardware.h"

#include "frame_stage.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using frame_bench::Stage;
using namespace kesto::lib3d;
namespace gl = kesto::lib3d::hard::opengl;

constexpr int kScreenW = 1024, kScreenH = 768;

Stage& stage() {
    static Stage s(
        [] {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            setenv("LP_NUM_THREADS", "1", 0);
            std::string error;
            auto context = gl::Context::create(kScreenW, kScreenH, &error);
            if (!context) {
                std::fprintf(stderr, "bench_frame_gl: no GL context: %s\n", error.c_str());
                return std::unique_ptr<hard::Hardware>();
            }
            auto device = std::make_unique<gl::GlHardware>(std::move(context));
            device->set_vsync(false);
            device->set_mode({{"Fullscreen", "No (Window mode)"}, {"ResolutionX", "0"},
                              {"ResolutionY", "0"}, {"Antialiasing", "None"}});
            return std::unique_ptr<hard::Hardware>(std::move(device));
        },
        true);
    // The settling frames were only queued: the driver draws them here, not
    // in the first timed frame.
    static const bool settled = (glFinish(), true);
    (void)settled;
    return s;
}

void BM_GameFrameGl(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state) {
        if (!s.Frame()) {
            state.SkipWithError("the GL device opened no frame");
            break;
        }
        glFinish();
    }
    state.counters["items"] = double(s.list.items().size());
}
BENCHMARK(BM_GameFrameGl)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The smallest program that draws textured, blended quads.
struct RawQuads {
    GLuint program = 0, vao = 0, vbo = 0, texture = 0;
    std::vector<float> vertices; // x y u v per vertex, in clip space

    explicit RawQuads(int quads) {
        const char* vs = "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                         "out vec2 v; void main(){ v = t; gl_Position = vec4(p, 0.0, 1.0); }";
        const char* fs = "#version 330 core\nin vec2 v; uniform sampler2D s; out vec4 o;"
                         "void main(){ o = texture(s, v); }";
        auto compile = [](GLenum kind, const char* text) {
            GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            return shader;
        };
        GLuint a = compile(GL_VERTEX_SHADER, vs), b = compile(GL_FRAGMENT_SHADER, fs);
        program = glCreateProgram();
        glAttachShader(program, a);
        glAttachShader(program, b);
        glLinkProgram(program);
        glDeleteShader(a);
        glDeleteShader(b);

        std::vector<std::uint8_t> texels(64 * 64 * 4, 0x7f);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        auto add_quad = [&](float x, float y, float w, float h) {
            const float corners[4][4] = {{x, y, 0, 0}, {x + w, y, 1, 0}, {x, y + h, 0, 1}, {x + w, y + h, 1, 1}};
            for (int corner : {0, 1, 2, 2, 1, 3})
                vertices.insert(vertices.end(), {corners[corner][0] * 2.0f / kScreenW - 1.0f,
                                                 corners[corner][1] * 2.0f / kScreenH - 1.0f,
                                                 corners[corner][2], corners[corner][3]});
        };
        add_quad(0, 0, kScreenW, kScreenH);
        for (int i = 1; i < quads; ++i)
            add_quad(float(i * 37 % (kScreenW - 64)), float(i * 53 % (kScreenH - 64)), 64, 64);

        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), vertices.data(), GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glBindVertexArray(0);
    }
    ~RawQuads() {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteTextures(1, &texture);
    }

    void Draw() const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kScreenW, kScreenH);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, 0);
        glBindVertexArray(vao);
        // Sent every frame, as a moving scene needs.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * 4), vertices.data(), GL_DYNAMIC_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 4));
        glBindVertexArray(0);
        glUseProgram(0);
    }
};

void BM_RawQuadsGl(benchmark::State& state) {
    const int quads = std::max<int>(1, int(stage().list.items().size()));
    RawQuads raw(quads);
    for (auto _ : state) {
        raw.Draw();
        glFinish();
    }
    state.counters["quads"] = quads;
}
BENCHMARK(BM_RawQuadsGl)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::run_with_ratios(
        argc, argv, {{"game frame on GL / raw GL quads", "BM_GameFrameGl/process_time/real_time",
                    "BM_RawQuadsGl/process_time/real_time"}});
}
