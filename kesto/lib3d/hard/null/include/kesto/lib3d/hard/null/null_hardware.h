#pragma once
// A rendering device that draws nothing.
//
// Everything lives in memory: textures are byte arrays, buffers keep the
// arrays they were given. render() orders the list exactly as a real device
// does and appends one DrawRecord per drawn item to the frame log, so tests
// can check order and states. Minimised windows, lost devices, resets and
// refused buffer updates can be simulated.

#include "kesto/lib3d/hard/hardware.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kesto::lib3d::hard::null {

class NullTexture : public Texture {
public:
    NullTexture(Hardware& hardware, int width, int height, PixelFormat format, int levels);
    LockedRect lock(int level) override;
    void unlock(int level) override;
    void lose() override;

    struct Level {
        int width = 0, height = 0, pitch = 0;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Level>& level_data() const { return levels_; }
    int lock_count() const { return lock_count_; }

private:
    std::vector<Level> levels_;
    int locked_ = -1;
    int lock_count_ = 0;
};

class NullTextureCubic : public TextureCubic {
public:
    NullTextureCubic(Hardware& hardware, int edge, PixelFormat format);
    LockedRect lock(int face) override;
    void unlock(int face) override;
    const std::vector<std::uint8_t>& face(int f) const { return faces_[f]; }
    int pitch() const { return pitch_; }

private:
    std::vector<std::uint8_t> faces_[6];
    int pitch_ = 0;
};

class NullVertexBuffer : public VertexBuffer {
public:
    using VertexBuffer::VertexBuffer;
    bool update(const VertexArrays& arrays) override;
    std::size_t vertex_count() const override { return positions.size() / 3; }
    void lose() override;

    std::vector<float> positions, normals, colours, uv0, uv1;
    int colour_size = 4;
    int update_count = 0;
};

class NullIndexBuffer : public IndexBuffer {
public:
    using IndexBuffer::IndexBuffer;
    bool update(std::span<const std::uint16_t> indices) override;
    std::size_t index_count() const override { return indices.size(); }
    std::vector<std::uint16_t> indices;
};

class NullPointBuffer : public PointBuffer {
public:
    using PointBuffer::PointBuffer;
    bool update(std::span<const float> positions, std::span<const float> sizes) override;
    std::size_t point_count() const override { return sizes.size(); }
    std::vector<float> positions, sizes;
};

class NullRenderTarget : public RenderTarget {
public:
    using RenderTarget::RenderTarget;
    void lose() override { ++lose_count; HardwareResource::lose(); }
    void restore() override { ++restore_count; }
    int lose_count = 0, restore_count = 0;
};

// One drawn item.
struct DrawRecord {
    PassState state;
    SortEntry::Kind kind = SortEntry::render_item;
    std::uint32_t index = 0; // into the list's items or point sprites
    float key = -1;
    std::array<const Texture*, 4> textures{};
    std::array<bool, 4> wrap{};
    bool filtering = true;
    BlendMode blend = BM_ALPHA;
    bool alpha_test = false;
    float alpha_reference = 0;
    Vector3f colour{1, 1, 1};
    double transparency = 0;
    const VertexBuffer* vertex_buffer = nullptr;
    std::uint32_t vertex_buffer_id = 0;
    int first_vertex = 0, primitive_count = 0, vertex_count = 0;
    Matrix4 world;
};

class NullHardware : public Hardware {
public:
    NullHardware();
    ~NullHardware() override;

    int get_width() const override { return size_.x; }
    int get_height() const override { return size_.y; }
    void start_scene(RenderTarget* target) override;
    bool set_mode(const Mode& mode) override;
    std::string get_adapter_description() const override { return "Null adapter"; }
    std::string get_driver_description() const override { return "Null driver"; }
    std::string get_name() const override { return "1: Null device"; }
    void stop_mode() override { mode_set_ = false; }
    bool is_mode_set() const override { return mode_set_; }
    bool render(RenderList& list) override;
    std::unique_ptr<Texture> create_texture(int width, int height, PixelFormat format,
                                            int levels) override;
    std::unique_ptr<TextureCubic> create_texture_cubic(int edge, PixelFormat format) override;
    // Every picture format keeps its own layout until a test says otherwise.
    PixelFormat texture_format_for(PixelFormat picture_format) const override {
        return picture_format >= 0 && picture_format < 9 ? texture_formats_[picture_format] : picture_format;
    }
    void set_texture_format(PixelFormat picture_format, PixelFormat texture_format) {
        texture_formats_.at(picture_format) = texture_format;
    }
    std::unique_ptr<VertexBuffer> create_vertex_buffer() override;
    std::unique_ptr<IndexBuffer> create_index_buffer() override;
    std::unique_ptr<PointBuffer> create_point_buffer() override;
    RenderTarget* create_render_target(Atom name, int width, int height) override;
    RenderTarget* find_render_target(Atom name) override;
    // Counts frames; a simulated loss is reported once, then the device
    // can be reset.
    bool start_frame() override;
    void stop_frame() override;

    // The records of the last render().
    const std::vector<DrawRecord>& draws() const { return draws_; }
    // The pass states in the order they were set during the last render().
    const std::vector<PassState>& pass_log() const { return pass_log_; }
    int frames_started() const { return frames_started_; }
    int frames_stopped() const { return frames_stopped_; }
    int scenes_started() const { return scenes_started_; }
    RenderTarget* current_target() const { return current_target_; }

    // Simulation switches.
    void set_minimized(bool on) { minimized_ = on; }
    // The next start_frame sees a lost device (then one that can be reset).
    void simulate_device_loss() { status_ = DeviceStatus::lost; }
    void set_device_can_reset() { status_ = DeviceStatus::can_reset; }
    // The window's drawable area changes (a resize).
    void set_client_size(Vector2i size) { client_ = size; }
    void set_reset_fails(bool on) { reset_fails_ = on; }
    // Vertex-buffer updates answer false while on.
    void set_refuse_updates(bool on) { refuse_updates_ = on; }
    bool refuse_updates() const { return refuse_updates_; }

protected:
    bool is_minimized() const override { return minimized_ || client_.x == 0 || client_.y == 0; }
    DeviceStatus device_status() const override { return status_; }
    Vector2i client_size() const override { return client_; }
    bool reset_device(Vector2i size) override;
    const char* start_frame_place() const override {
        return "kesto::lib3d::hard::null::Hardware::start_frame";
    }
    std::vector<RenderTarget*> render_targets() override;
    void unbind_all() override { current_target_ = nullptr; }

private:
    class Recorder;

    Vector2i size_{1024, 768};
    std::array<PixelFormat, 9> texture_formats_{0, 1, 2, 3, 4, 5, 6, 7, 8};
    Vector2i client_{1024, 768};
    bool mode_set_ = false;
    bool minimized_ = false;
    bool reset_fails_ = false;
    bool refuse_updates_ = false;
    DeviceStatus status_ = DeviceStatus::ok;
    std::vector<std::unique_ptr<NullRenderTarget>> targets_;
    RenderTarget* current_target_ = nullptr;
    std::vector<DrawRecord> draws_;
    std::vector<PassState> pass_log_;
    int frames_started_ = 0, frames_stopped_ = 0, scenes_started_ = 0;
};

} // namespace kesto::lib3d::hard::null
