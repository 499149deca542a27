#pragma once
// Internals shared by the device's source files: the state resources check
// before they touch GL, and the resource classes.

#include "kesto/lib3d/hard/opengl/gl_hardware.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace kesto::lib3d::hard::opengl {

struct GlHardware::Shared {
    // False once the hardware (and its context) is gone: resources that
    // outlive it must not call GL any more.
    bool alive = true;
};

// Every GL-backed resource can drop its GL names without deleting them (the
// context that owned them is gone) or delete them (a simulated loss).
class GlObject {
public:
    virtual ~GlObject() = default;
    virtual void delete_objects() = 0;
};

class GlTexture : public Texture, public GlObject {
public:
    // shift: levels made smaller because the picture is too large.
    GlTexture(GlHardware& hardware, int width, int height, PixelFormat format, int levels, int shift);
    // A texture whose GL name belongs to a render target.
    GlTexture(GlHardware& hardware, int width, int height);
    ~GlTexture() override;

    LockedRect lock(int level) override;
    void unlock(int level) override;
    // The GL texture survives a reset; only a real loss empties it.
    void lose() override {}
    void restore() override;
    void delete_objects() override;

    GLuint name() const { return name_; }
    void set_name(GLuint name) { name_ = name; }

private:
    struct Level {
        int width = 0, height = 0, pitch = 0;
        std::vector<std::uint8_t> bytes;
    };
    void allocate();
    void upload_from(int level);

    std::shared_ptr<GlHardware::Shared> shared_;
    GlFormat format_{};
    bool target_owned_ = false;
    int shift_ = 0;
    int storage_width_ = 0, storage_height_ = 0, storage_levels_ = 1;
    std::vector<Level> levels_; // lockable levels, index = reported level
    int locked_ = -1;
    GLuint name_ = 0;
};

class GlTextureCubic : public TextureCubic, public GlObject {
public:
    GlTextureCubic(GlHardware& hardware, int edge, PixelFormat format);
    ~GlTextureCubic() override;
    LockedRect lock(int face) override;
    void unlock(int face) override;
    void lose() override {}
    void restore() override;
    void delete_objects() override;
    GLuint name() const { return name_; }

private:
    std::shared_ptr<GlHardware::Shared> shared_;
    GlFormat format_{};
    int pitch_ = 0;
    std::vector<std::uint8_t> faces_[6];
    GLuint name_ = 0;
};

class GlVertexBuffer : public VertexBuffer, public GlObject {
public:
    explicit GlVertexBuffer(GlHardware& hardware);
    ~GlVertexBuffer() override;
    bool update(const VertexArrays& arrays) override;
    std::size_t vertex_count() const override { return count_; }
    void lose() override {}
    void restore() override;
    void delete_objects() override;
    GLuint vao() const { return vao_; }

private:
    std::shared_ptr<GlHardware::Shared> shared_;
    GLuint buffer_ = 0, vao_ = 0;
    std::size_t count_ = 0;
    int updates_ = 0;
};

class GlIndexBuffer : public IndexBuffer, public GlObject {
public:
    explicit GlIndexBuffer(GlHardware& hardware);
    ~GlIndexBuffer() override;
    bool update(std::span<const std::uint16_t> indices) override;
    std::size_t index_count() const override { return count_; }
    void lose() override {}
    void restore() override;
    void delete_objects() override;
    GLuint buffer() const { return buffer_; }

private:
    std::shared_ptr<GlHardware::Shared> shared_;
    GLuint buffer_ = 0;
    std::size_t count_ = 0;
};

class GlPointBuffer : public PointBuffer, public GlObject {
public:
    explicit GlPointBuffer(GlHardware& hardware);
    ~GlPointBuffer() override;
    bool update(std::span<const float> positions, std::span<const float> sizes) override;
    std::size_t point_count() const override { return count_; }
    void lose() override {}
    void restore() override;
    void delete_objects() override;
    GLuint vao() const { return vao_; }

private:
    std::shared_ptr<GlHardware::Shared> shared_;
    GLuint buffer_ = 0, vao_ = 0;
    std::size_t count_ = 0;
};

// The one program standing in for the fixed-function pipeline, its
// samplers and the state cache; walks a render list.
class GlHardware::Drawer : public RenderVisitor {
public:
    // Gluck when the program does not build.
    Drawer();
    ~Drawer() override;
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // The target the next list is drawn into.
    void set_target(int width, int height, bool flip);
    // Forgets the cached blend mode (every frame start).
    void reset_cache() { blend_ = -1; }
    // Drops all GL names without deleting them (their context is gone).
    void forget();

    void begin_frame(const RenderList& list) override;
    void set_pass(const PassState& state) override;
    void draw_item(const RenderItem& item, std::uint32_t index, const PassState& state) override;
    void draw_point_sprite(const PointSpriteItem& item, std::uint32_t index) override;
    void end_frame() override;

private:
    // One program per combination of the switches an item can turn on, so
    // the shader never branches per pixel on what is off.
    enum Feature { stage0 = 1, stage1 = 2, alpha_test = 4, fog = 8, points = 16, feature_count = 32 };
    struct Program {
        GLuint id = 0;
        GLint mvp = -1, view_z = -1, colour = -1, alpha_ref = -1, fog_colour = -1, fog_range = -1;
    };
    const Program& use(int features);
    void set_blend(int mode);
    void bind_stage(int unit, Texture* texture, bool filtering, bool wrap);
    void set_matrix(const Program& program, const Matrix4& world);

    Program programs_[feature_count];
    int current_ = -1;
    bool fog_on_ = false;
    Fog fog_;
    GLuint samplers_[4]{}; // [filtering * 2 + wrap]
    int width_ = 1, height_ = 1;
    bool flip_ = false;
    Matrix4 projection_view_ = Matrix4::identity();
    Matrix4 view_ = Matrix4::identity();
    int blend_ = -1;
};

// Attribute locations of the one program.
enum AttributeLocation : GLuint { loc_position = 0, loc_normal = 1, loc_colour = 2, loc_uv0 = 3, loc_uv1 = 4, loc_size = 5 };

// A 2×2 box filter step over one level in a picture format's layout:
// (a + b + c + d + 2) >> 2 per channel. Odd edges reuse the last row/column.
void box_filter(const std::uint8_t* source, int width, int height, int pitch, PixelFormat format,
                std::uint8_t* target, int target_pitch);

} // namespace kesto::lib3d::hard::opengl
