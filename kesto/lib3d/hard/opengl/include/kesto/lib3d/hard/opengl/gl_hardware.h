#pragma once
// The rendering device on OpenGL 3.3 core.
//
// Ownership: a Context owns the SDL video subsystem reference, a window and
// the GL context; the GlHardware owns its Context (so GL objects are deleted
// while the context still lives) and the render targets. Textures and
// buffers belong to whoever asked for them; one that outlives its hardware
// only forgets its GL names.
//
// Drawing keeps the conventions of the rest of the engine: cameras build
// projections with clip z in [0, 1] and pixel centres on integers, texture
// row 0 is the top. The device adds a fixed clip adjustment so that a quad
// snapped by the sprite batch covers exactly the pixels it should and render
// targets keep row 0 at the top (see clip_adjustment).
//
// The window: by default the context lives on a small hidden window of its
// own; the application hands its real window over with set_window() before
// set_mode(). Main thread only.

#include "kesto/lib3d/hard/hardware.h"
#include "kesto/lib3d/hard/opengl/device_tables.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace kesto::lib3d::hard::opengl {

class Context {
public:
    // Initialises SDL video, makes a hidden window of the given client size
    // and a 3.3 core context on it. nullptr when any step fails; error then
    // holds SDL's message.
    static std::unique_ptr<Context> create(int width, int height, std::string* error = nullptr);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    SDL_Window* own_window() const { return own_window_; }
    void* gl_context() const { return context_; }
    // Makes the context current on a window; on failure a new context is
    // made there (answers true: everything made before must be rebuilt).
    bool attach(SDL_Window* window, bool& replaced);

private:
    Context() = default;
    SDL_Window* own_window_ = nullptr;
    void* context_ = nullptr;
};

// An upright RGB picture read back from the screen.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top first, 3 bytes a pixel
};
// Writes a screenshot as PNG; false when the file cannot be written.
bool write_png(const std::string& path, const Screenshot& shot);

// The clip-space adjustment applied after the camera's projection for a
// target of width × height pixels; flip for render targets.
Matrix4 clip_adjustment(int width, int height, bool flip);

class GlHardware : public Hardware {
public:
    explicit GlHardware(std::unique_ptr<Context> context);
    ~GlHardware() override;

    // "1: OpenGL on " + the renderer.
    const std::string& name() const { return name_; }
    const Caps& caps() const { return caps_; }
    const DerivedSettings& settings() const { return settings_; }
    AttributeTable& attributes() { return attributes_; }
    TextureFormat texture_format(PixelFormat picture_format) const;

    // The window to present into (nullptr: the context's own window).
    void set_window(SDL_Window* window);
    SDL_Window* window() const;

    int get_width() const override { return size_.x; }
    int get_height() const override { return size_.y; }
    void start_scene(RenderTarget* target) override;
    bool set_mode(const Mode& mode) override;
    std::string get_adapter_description() const override { return renderer_; }
    std::string get_driver_description() const override { return driver_; }
    std::string get_name() const override { return name_; }
    void stop_mode() override;
    bool is_mode_set() const override { return mode_set_; }
    bool render(RenderList& list) override;
    std::unique_ptr<Texture> create_texture(int width, int height, PixelFormat format,
                                            int levels) override;
    std::unique_ptr<TextureCubic> create_texture_cubic(int edge, PixelFormat format) override;
    // The picture format of texture_format(picture_format): RGB pictures are
    // made as 4-byte BGRX textures, since packed 24-bit is not offered.
    PixelFormat texture_format_for(PixelFormat picture_format) const override;
    std::unique_ptr<VertexBuffer> create_vertex_buffer() override;
    std::unique_ptr<IndexBuffer> create_index_buffer() override;
    std::unique_ptr<PointBuffer> create_point_buffer() override;
    RenderTarget* create_render_target(Atom name, int width, int height) override;
    RenderTarget* find_render_target(Atom name) override;
    void stop_frame() override;

    // Reads the screen as it is now (after any resolve), upright.
    Screenshot read_screen();
    // The next stop_frame hands the finished frame to the callback before
    // presenting it.
    void request_screenshot(std::function<void(const Screenshot&)> callback);
    // Presenting waits for vertical sync unless switched off (benchmarks).
    void set_vsync(bool on);

    // Deletes every GL object, as a lost context would, marks every
    // resource lost and restores, so owners must refill. For tests.
    void simulate_device_loss();

    // The largest texture edge textures are made against (tests lower it).
    void set_largest_texture_edge(int edge) { settings_.largest_texture_edge = edge; }

    // Internal: shared state resources consult before touching GL.
    struct Shared;
    const std::shared_ptr<Shared>& shared() const { return shared_; }

protected:
    bool is_minimized() const override;
    Vector2i client_size() const override;
    bool reset_device(Vector2i size) override;
    void prepare_frame() override;
    const char* start_frame_place() const override {
        return "kesto::lib3d::hard::opengl::Hardware::start_frame";
    }
    std::vector<RenderTarget*> render_targets() override;
    void unbind_all() override;

private:
    class Drawer;
    class GlRenderTarget;

    void read_limits();
    void create_pipeline();
    void destroy_pipeline();
    void resize_multisample(Vector2i size);
    unsigned screen_framebuffer() const;
    Screenshot read_pixels(unsigned framebuffer);

    std::unique_ptr<Context> context_;
    std::shared_ptr<Shared> shared_;
    SDL_Window* window_ = nullptr;
    std::string name_, renderer_, driver_;
    GlLimits limits_;
    Caps caps_;
    DerivedSettings settings_;
    AttributeTable attributes_;
    TextureFormat texture_formats_[9]{};
    TextureFormat cube_formats_[9]{};
    bool mode_set_ = false;
    bool vsync_ = true;
    Vector2i size_{0, 0};
    int samples_ = 1;
    unsigned msaa_fbo_ = 0, msaa_colour_ = 0, msaa_depth_ = 0;
    std::vector<std::unique_ptr<GlRenderTarget>> targets_;
    std::unique_ptr<Drawer> drawer_;
    std::function<void(const Screenshot&)> screenshot_;
};

// Builds the hardware list once at start-up: probes GL on a hidden window,
// logs the capability table and the summary, and adds the device to the
// manager. Without GL or a display it logs why and adds nothing. A second
// creator while one lives raises Gluck "Hardwares already exists".
class Creator {
public:
    explicit Creator(Manager& manager);
    ~Creator();
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;
    // The device made, or nullptr.
    GlHardware* hardware() const { return hardware_; }

private:
    GlHardware* hardware_ = nullptr;
};

} // namespace kesto::lib3d::hard::opengl
