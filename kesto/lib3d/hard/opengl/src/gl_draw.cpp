// Drawing a render list: one program does what the fixed-function texture
// stages did (texture colour times item colour, alpha times opacity, alpha
// test, fog), with blend and depth states per pass.

#include "gl_internal.h"

#include "kesto/gluck.h"

#include <cmath>
#include <string>

namespace kesto::lib3d::hard::opengl {

namespace {

// GLSL body without a #version line; use() puts the version and the feature defines in front of
// it. Attribute locations 0 and 2 to 5 are fixed here, so vertex layouts built elsewhere must use
// the same numbers. v_depth is the vertex's view-space z: u_view_z holds row 2 of view times
// world, and its dot with (position, 1) gives that row's result.
constexpr const char* vertex_source = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_colour;
layout(location = 3) in vec2 a_uv0;
layout(location = 4) in vec2 a_uv1;
layout(location = 5) in float a_size;
uniform mat4 u_mvp;
uniform vec4 u_view_z;
out vec4 v_colour;
out vec2 v_uv0;
out vec2 v_uv1;
out float v_depth;
void main() {
    vec4 p = vec4(a_position, 1.0);
    gl_Position = u_mvp * p;
    gl_PointSize = a_size;
    v_colour = a_colour;
    v_uv0 = a_uv0;
    v_uv1 = a_uv1;
    v_depth = dot(u_view_z, p);
}
)";

// Each feature bit of use() switches one #if block on, so this one source yields every program
// variant. Vertex colour and item colour multiply first, then each enabled texture, then the alpha
// test, then fog. With POINTS both stages read gl_PointCoord, so a sprite spans its whole texture.
// Fog example: range (10, 50) and depth 30 give f = 0.5, an even mix of fog and surface colour;
// depth 10 or nearer keeps the surface, and 50 or further is all fog.
constexpr const char* fragment_source = R"(
in vec4 v_colour;
in vec2 v_uv0;
in vec2 v_uv1;
in float v_depth;
uniform vec4 u_colour;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform int u_alpha_ref;
uniform vec3 u_fog_colour;
uniform vec2 u_fog_range;
out vec4 o_colour;
#if POINTS
#define UV0 gl_PointCoord
#define UV1 gl_PointCoord
#else
#define UV0 v_uv0
#define UV1 v_uv1
#endif
void main() {
    vec4 c = v_colour * u_colour;
#if STAGE0
    c *= texture(u_texture0, UV0);
#endif
#if STAGE1
    c *= texture(u_texture1, UV1);
#endif
#if ALPHA_TEST
    // An 8-bit "alpha >= reference" compare, as fixed-function hardware does.
    if (int(floor(c.a * 255.0 + 0.5)) < u_alpha_ref)
        discard;
#endif
#if FOG
    float f = clamp((u_fog_range.y - v_depth) / (u_fog_range.y - u_fog_range.x), 0.0, 1.0);
    c.rgb = mix(u_fog_colour, c.rgb, f);
#endif
    o_colour = c;
}
)";

// The header goes in as its own first string because #version must open the shader. On a failed
// compile this shader is deleted and its log, cut to 1023 characters, goes into the thrown Gluck;
// the caller deletes any shader it made earlier.
GLuint compile(GLenum kind, const std::string& header, const char* source) {
    GLuint shader = glCreateShader(kind);
    const char* parts[] = {header.c_str(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw Gluck("kesto::lib3d::hard::opengl::Hardware::Hardware",
                    std::string("Could not compile the drawing program: ") + log);
    }
    return shader;
}

GLenum gl_primitive(PrimitiveKind kind) {
    switch (kind) {
    case PrimitiveKind::triangle_list: return GL_TRIANGLES;
    case PrimitiveKind::triangle_strip: return GL_TRIANGLE_STRIP;
    case PrimitiveKind::triangle_fan: return GL_TRIANGLE_FAN;
    case PrimitiveKind::line_list: return GL_LINES;
    case PrimitiveKind::line_strip: return GL_LINE_STRIP;
    case PrimitiveKind::point_list: return GL_POINTS;
    }
    // Reached only by a value outside the six named kinds.
    return GL_TRIANGLES;
}

// Vertices (or indices) that primitive_count primitives of a kind use.
int element_count(PrimitiveKind kind, int primitives) {
    // Zero or negative counts give 0, which makes draw_item skip the item.
    if (primitives <= 0)
        return 0;
    // Strips and fans share vertices: 4 triangles in a strip or fan need 6 vertices, 4 separate
    // triangles need 12, and a 3-segment line strip needs 4.
    switch (kind) {
    case PrimitiveKind::triangle_list: return 3 * primitives;
    case PrimitiveKind::triangle_strip:
    case PrimitiveKind::triangle_fan: return primitives + 2;
    case PrimitiveKind::line_list: return 2 * primitives;
    case PrimitiveKind::line_strip: return primitives + 1;
    case PrimitiveKind::point_list: return primitives;
    }
    return 0;
}

// A null texture, or one from another back end, gives name 0, so the unit is bound to no texture.
GLuint texture_name(Texture* texture) {
    auto* gl = dynamic_cast<GlTexture*>(texture);
    return gl ? gl->name() : 0;
}

} // namespace

Matrix4 clip_adjustment(int width, int height, bool flip) {
    // Pixel centres sit half a pixel further right and down than the
    // camera's matrices assume; depth goes from [0, 1] to [-1, 1]; a render
    // target keeps its top row at texture row 0.
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    Matrix4 c = Matrix4::identity();
    // With width 640, x gains w/640 in clip space; after the divide that is 1/640 of the
    // 2-unit-wide screen, half of a 2/640-unit pixel.
    c.m[0][3] = 1.0f / w;
    if (flip) {
        // For a render target y is mirrored, and the half-pixel shift changes sign along with it.
        c.m[1][1] = -1.0f;
        c.m[1][3] = 1.0f / h;
    } else {
        c.m[1][3] = -1.0f / h;
    }
    // The result is z' = 2z - w, so a z/w of 0 becomes -1 and 1 stays 1.
    c.m[2][2] = 2.0f;
    c.m[2][3] = -1.0f;
    return c;
}

GlHardware::Drawer::Drawer() {
    // The plain textured program is what 2D drawing uses; build it now so a
    // broken driver shows up when the device is made.
    use(stage0);
    // use() leaves its program bound; unbinding it and setting current_ to -1 keeps the cache in
    // step, so the next use() binds again.
    glUseProgram(0);
    current_ = -1;
    // Four samplers cover every pair of filtering and wrap, at index filtering * 2 + wrap, the
    // layout bind_stage reads: filtered and clamped is 2, filtered and repeating is 3.
    glGenSamplers(4, samplers_);
    for (int filtering = 0; filtering < 2; ++filtering)
        for (int wrap = 0; wrap < 2; ++wrap) {
            GLuint s = samplers_[filtering * 2 + wrap];
            // Without filtering only the top level is sampled.
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filtering ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filtering ? GL_LINEAR : GL_NEAREST);
            const GLint mode = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, mode);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, mode);
        }
}

GlHardware::Drawer::~Drawer() {
    // A zero name marks a program never built or dropped by forget(), so it is skipped;
    // samplers_[0] of 0 means forget() ran and the samplers are left alone.
    for (Program& program : programs_)
        if (program.id)
            glDeleteProgram(program.id);
    if (samplers_[0])
        glDeleteSamplers(4, samplers_);
}

// Drops every name without a GL call, for when the context that owned them is gone, so the
// destructor has nothing left to delete. Programs come back through use(); samplers come back only
// with a new Drawer.
void GlHardware::Drawer::forget() {
    for (Program& program : programs_)
        program = Program{};
    std::fill(std::begin(samplers_), std::end(samplers_), 0u);
    current_ = -1;
}

const GlHardware::Drawer::Program& GlHardware::Drawer::use(int features) {
    // programs_ is indexed by the feature bits themselves, so it needs one slot per combination.
    // Example: fog | stage0 builds a program with STAGE0 1 and FOG 1 and every other define 0;
    // later calls only rebind it when it is not current.
    Program& p = programs_[features];
    if (!p.id) {
        std::string header = "#version 330 core\n";
        header += "#define STAGE0 " + std::to_string((features & stage0) ? 1 : 0) + "\n";
        header += "#define STAGE1 " + std::to_string((features & stage1) ? 1 : 0) + "\n";
        header += "#define ALPHA_TEST " + std::to_string((features & alpha_test) ? 1 : 0) + "\n";
        header += "#define FOG " + std::to_string((features & fog) ? 1 : 0) + "\n";
        header += "#define POINTS " + std::to_string((features & points) ? 1 : 0) + "\n";
        GLuint vs = compile(GL_VERTEX_SHADER, header, vertex_source);
        GLuint fs = 0;
        try {
            fs = compile(GL_FRAGMENT_SHADER, header, fragment_source);
        } catch (...) {
            glDeleteShader(vs);
            throw;
        }
        GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        glLinkProgram(id);
        // Deleting the shaders after linking only marks them; the linked program keeps its code.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(id, sizeof log, nullptr, log);
            glDeleteProgram(id);
            throw Gluck("kesto::lib3d::hard::opengl::Hardware::Hardware",
                        std::string("Could not link the drawing program: ") + log);
        }
        auto at = [&](const char* name) { return glGetUniformLocation(id, name); };
        p.id = id;
        p.mvp = at("u_mvp");
        p.view_z = at("u_view_z");
        p.colour = at("u_colour");
        p.alpha_ref = at("u_alpha_ref");
        p.fog_colour = at("u_fog_colour");
        p.fog_range = at("u_fog_range");
        // Sampler uniforms can only be set on a bound program, so this binding also makes the new
        // program current.
        glUseProgram(id);
        glUniform1i(at("u_texture0"), 0);
        glUniform1i(at("u_texture1"), 1);
        current_ = features;
    }
    if (current_ != features) {
        glUseProgram(p.id);
        current_ = features;
    }
    // Each program keeps its own uniform values, so fog colour and range are sent on every use
    // with fog, picking up what begin_frame stored for this frame.
    if (features & fog) {
        glUniform3f(p.fog_colour, fog_.colour.x, fog_.colour.y, fog_.colour.z);
        glUniform2f(p.fog_range, fog_.start, fog_.end);
    }
    return p;
}

void GlHardware::Drawer::set_target(int width, int height, bool flip) {
    // Only stored; begin_frame reads these, so the call from start_scene has to come first.
    width_ = width;
    height_ = height;
    flip_ = flip;
}

void GlHardware::Drawer::begin_frame(const RenderList& list) {
    // Forces the first use() of the frame to bind its program, whatever changed the GL state
    // since.
    current_ = -1;
    // The adjustment goes after projection and view, so a vertex passes through world, view,
    // projection, then the adjustment.
    projection_view_ = clip_adjustment(width_, height_, flip_) * list.projection() * list.view();
    view_ = list.view();
    // Fog is on only for a positive range, so the shader's divide never meets a zero or negative
    // range.
    fog_on_ = list.fog.end > list.fog.start;
    fog_ = list.fog;
    // A render target is seen upside down by GL, which turns the winding.
    glFrontFace(flip_ ? GL_CCW : GL_CW);
    glCullFace(GL_BACK);
    glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_PROGRAM_POINT_SIZE);
}

void GlHardware::Drawer::set_pass(const PassState& state) {
    if (state.blending)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // Every depth test other than less maps to less-or-equal.
    glDepthFunc(state.depth_test == DepthTest::less ? GL_LESS : GL_LEQUAL);
    glDepthMask(state.depth_write ? GL_TRUE : GL_FALSE);
    // Any cull mode other than none only turns culling on; the culled face stays the back one that
    // begin_frame set.
    if (state.cull == CullMode::none)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

void GlHardware::Drawer::set_blend(int mode) {
    // blend_ caches the last mode, so runs of items with one mode make a single GL call; modes
    // other than the two additive ones get ordinary source-alpha blending.
    if (mode == blend_)
        return;
    blend_ = mode;
    switch (mode) {
    case BM_ADD: glBlendFunc(GL_ONE, GL_ONE); break;
    case BM_ADD_ALPHA: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

void GlHardware::Drawer::bind_stage(int unit, Texture* texture, bool filtering, bool wrap) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture_name(texture));
    // Sampler units match texture units, so stage 0 uses unit 0 and sampler index 0 to 3 as the
    // constructor laid out.
    glBindSampler(unit, samplers_[(filtering ? 2 : 0) + (wrap ? 1 : 0)]);
}

void GlHardware::Drawer::set_matrix(const Program& program, const Matrix4& world) {
    const Matrix4 mvp = projection_view_ * world;
    // Rows of our matrices are GL's columns: let GL transpose.
    glUniformMatrix4fv(program.mvp, 1, GL_TRUE, &mvp.m[0][0]);
    // A location of -1 means the linked program has no active u_view_z, as when fog is off and the
    // unused depth is dropped; the second product is then skipped.
    if (program.view_z < 0)
        return;
    const Matrix4 view_world = view_ * world;
    // Row 2 of view times world is what the vertex shader dots with each position.
    glUniform4f(program.view_z, view_world.m[2][0], view_world.m[2][1], view_world.m[2][2], view_world.m[2][3]);
}

void GlHardware::Drawer::draw_item(const RenderItem& item, std::uint32_t, const PassState& state) {
    auto* vb = dynamic_cast<GlVertexBuffer*>(item.vertex_buffer);
    // Items without a GL vertex buffer or vertex array are skipped without a message.
    if (!vb || !vb->vao())
        return;
    int count = element_count(item.primitive, item.primitive_count);
    auto* ib = dynamic_cast<GlIndexBuffer*>(item.index_buffer);
    if (ib) {
        // With indices, first_vertex is a base added to each index, so only the index count bounds
        // the draw.
        count = std::min<int>(count, static_cast<int>(ib->index_count()));
    } else {
        // Never read past the end of the buffer.
        const int available = static_cast<int>(vb->vertex_count()) - item.first_vertex;
        // Example: 100 vertices and first_vertex 90 leave 10, so a 10-triangle list that asks for
        // 30 draws 10 vertices.
        count = std::min(count, available);
    }
    // A negative first vertex or nothing left to draw skips the item.
    if (count <= 0 || item.first_vertex < 0)
        return;

    int features = (fog_on_ ? fog : 0) | (item.alpha_test ? alpha_test : 0);
    // Only stages holding a texture are bound and switched on; an empty stage leaves its unit as
    // it was, and the shader never samples it.
    for (int unit = 0; unit < 2; ++unit) {
        const TextureStage& stage = item.stages[unit];
        if (stage.texture) {
            features |= unit == 0 ? stage0 : stage1;
            bind_stage(unit, stage.texture, item.filtering, stage.wrap);
        }
    }
    const Program& program = use(features);
    set_matrix(program, item.world);
    // Opacity is 1 - transparency, so transparency 0.25 gives alpha 0.75.
    glUniform4f(program.colour, item.colour.x, item.colour.y, item.colour.z,
                static_cast<float>(1.0 - item.transparency));
    if (item.alpha_test)
        glUniform1i(program.alpha_ref, static_cast<int>(std::lround(item.alpha_reference * 255.0f)));
    // The item's blend mode counts only in blending passes; other passes keep the cached mode.
    if (state.blending)
        set_blend(item.blend);

    glBindVertexArray(vb->vao());
    const GLenum mode = gl_primitive(item.primitive);
    // An index buffer without a GL buffer draws nothing; it does not fall back to unindexed
    // drawing.
    if (ib && ib->buffer()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->buffer());
        // Indices are read as 16-bit values.
        glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, nullptr, item.first_vertex);
    } else if (!ib) {
        glDrawArrays(mode, item.first_vertex, count);
    }
}

void GlHardware::Drawer::draw_point_sprite(const PointSpriteItem& item, std::uint32_t) {
    auto* pb = dynamic_cast<GlPointBuffer*>(item.point_buffer);
    if (!pb || !pb->vao())
        return;
    const int available = static_cast<int>(pb->point_count()) - item.first_point;
    // Example: 500 points with first_point 480 leave 20, so asking for 50 draws 20.
    const int count = std::min(item.point_count, available);
    if (count <= 0 || item.first_point < 0)
        return;
    // Sprites always sample filtered and clamped.
    if (item.texture)
        bind_stage(0, item.texture, true, false);
    const Program& program = use(points | (item.texture ? stage0 : 0) | (fog_on_ ? fog : 0));
    set_matrix(program, item.world);
    // White leaves texture and vertex colours unchanged; sprites always use alpha blending and
    // never the alpha test.
    glUniform4f(program.colour, 1, 1, 1, 1);
    set_blend(BM_ALPHA);
    glBindVertexArray(pb->vao());
    glDrawArrays(GL_POINTS, item.first_point, count);
}

void GlHardware::Drawer::end_frame() {
    glBindVertexArray(0);
    glUseProgram(0);
    // The program was just unbound, so the cache must not claim one is current.
    current_ = -1;
    // glClear clears depth only while the depth mask allows writes, and a pass may have turned
    // writes off.
    glDepthMask(GL_TRUE);
}

} // namespace kesto::lib3d::hard::opengl
