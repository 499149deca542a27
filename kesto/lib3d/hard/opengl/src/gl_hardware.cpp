// The OpenGL device: context, mode setting, frame protocol, render targets
// and screenshots.

#include "gl_internal.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>

namespace kesto::lib3d::hard::opengl {

namespace {
void log(const std::string& text) { logs::log_if_exists(text); }
// A 62-dash rule printed under each heading of the capability log.
const std::string dashes(62, '-');
} // namespace

// ---- context ---------------------------------------------------------------

std::unique_ptr<Context> Context::create(int width, int height, std::string* error) {
    // Copies SDL's last error into the caller's string when one is given, so each failure reports
    // SDL's own message.
    auto fail = [&]() -> std::unique_ptr<Context> {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail();
    // From here an early return destroys the partly built Context, whose destructor frees what
    // exists and balances the SDL_InitSubSystem above.
    std::unique_ptr<Context> context(new Context);
    // Asks for a 3.3 core, double-buffered context with 24-bit depth, 8-bit stencil and no alpha
    // in the window's framebuffer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // Antialiasing goes through a multisampled framebuffer of our own.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    // The hidden window, at least 1 by 1, gives the context a surface, so GL can be queried before
    // any visible window is set.
    context->own_window_ = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                            std::max(width, 1), std::max(height, 1),
                                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!context->own_window_)
        return fail();
    context->context_ = SDL_GL_CreateContext(context->own_window_);
    if (!context->context_)
        return fail();
    if (SDL_GL_MakeCurrent(context->own_window_, context->context_) != 0)
        return fail();
    return context;
}

Context::~Context() {
    // The context goes before the window it was made on, and the video subsystem last.
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (own_window_)
        SDL_DestroyWindow(own_window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Reuses the context on the new window when SDL can make it current there; otherwise it makes a
// context for that window and deletes the old one, and replaced tells the caller that every GL
// name made before is gone. False means no context could be made current; if creating the fresh
// one failed, the old context stays.
bool Context::attach(SDL_Window* window, bool& replaced) {
    replaced = false;
    if (SDL_GL_MakeCurrent(window, context_) == 0)
        return true;
    SDL_GLContext fresh = SDL_GL_CreateContext(window);
    if (!fresh)
        return false;
    SDL_GL_DeleteContext(context_);
    context_ = fresh;
    replaced = true;
    return SDL_GL_MakeCurrent(window, context_) == 0;
}

// ---- render targets --------------------------------------------------------

class GlHardware::GlRenderTarget : public RenderTarget, public GlObject {
public:
    // A screen target owns no GL objects and draws into the screen framebuffer; others get a
    // texture wrapper now and their framebuffer on first use. shared_ can outlive the hardware, so
    // alive tells later calls whether GL may still be touched.
    GlRenderTarget(GlHardware& hardware, Atom name, int width, int height, bool screen)
        : RenderTarget(hardware, name, width, height), shared_(hardware.shared()), screen_(screen) {
        if (!screen_)
            colour_ = std::make_unique<GlTexture>(hardware, width, height);
    }
    ~GlRenderTarget() override {
        if (shared_->alive)
            delete_objects();
    }
    bool screen() const { return screen_; }
    // Drawing into it fills it again.
    void mark_drawn() { mark_filled(); }
    Texture* texture() override { return colour_.get(); }
    // The first bind from start_scene builds texture, depth buffer and framebuffer; a screen
    // target gives 0.
    GLuint framebuffer() {
        if (!screen_ && !fbo_)
            create();
        return fbo_;
    }

    void lose() override {
        if (shared_->alive)
            delete_objects();
        HardwareResource::lose();
    }
    void restore() override {
        if (!screen_ && shared_->alive && !fbo_)
            create();
    }
    void delete_objects() override {
        if (fbo_)
            glDeleteFramebuffers(1, &fbo_);
        if (texture_)
            glDeleteTextures(1, &texture_);
        if (depth_)
            glDeleteRenderbuffers(1, &depth_);
        fbo_ = texture_ = depth_ = 0;
        // The wrapper is pointed back to name 0, so it never refers to the texture just deleted.
        if (colour_)
            colour_->set_name(0);
        HardwareResource::lose();
    }

private:
    void create() {
        const char* place = "kesto::lib3d::hard::opengl::RenderTarget::start_scene";
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // A single mip level makes the texture complete without mipmaps, so it can be sampled
        // after drawing.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // 10-bit colour channels with a 2-bit alpha.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB10_A2, width(), height(), 0, GL_RGBA,
                     GL_UNSIGNED_INT_2_10_10_10_REV, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width(), height());
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        // Allocation errors are checked before the framebuffer is made; partial objects are
        // deleted before the throw, so a later framebuffer() call tries again from nothing.
        if (glGetError() != GL_NO_ERROR) {
            delete_objects();
            throw Gluck(place, "hardware->get_device()->CreateTexture() failed");
        }
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            delete_objects();
            throw Gluck(place, "texture->GetSurfaceLevel() failed");
        }
        // Only a complete target hands its texture name to the wrapper.
        colour_->set_name(texture_);
    }

    std::shared_ptr<GlHardware::Shared> shared_;
    bool screen_;
    std::unique_ptr<GlTexture> colour_;
    GLuint fbo_ = 0, texture_ = 0, depth_ = 0;
};

// ---- the device ------------------------------------------------------------

GlHardware::GlHardware(std::unique_ptr<Context> context)
    : context_(std::move(context)), shared_(std::make_shared<Shared>()) {
    // The context from Context::create is current, so GL is queried first; caps, settings and the
    // log all build on these limits.
    read_limits();
    caps_ = caps_from_gl(limits_);
    std::string text = "Examining device capabilities\n" + dashes + "\n";
    for (const auto& [key, value] : caps_)
        text += key + " = " + std::to_string(value) + "\n";
    text += "\nSummary for device: " + name_ + "\n" + dashes + "\n";
    settings_ = derive_settings(caps_, renderer_, &text);

    std::vector<std::pair<int, int>> modes;
    // Sizes of display 0's modes feed the attribute table.
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.emplace_back(mode.w, mode.h);
    }
    fill_attribute_table(attributes_, settings_.default_width, settings_.default_height, modes,
                         limits_.max_samples, &text);
    log(text);
    // Each picture format gets its texture format once here; cube textures use the same choice.
    for (int p = 0; p < 9; ++p) {
        texture_formats_[p] = choose_texture_format(p, settings_.old_style, usable_as_texture);
        cube_formats_[p] = texture_formats_[p];
    }
    create_pipeline();
}

GlHardware::~GlHardware() {
    // Targets go first, while alive is still true, so they delete their GL objects; objects that
    // check alive skip GL calls after it turns false.
    targets_.clear();
    destroy_pipeline();
    resize_multisample({0, 0});
    shared_->alive = false;
}

void GlHardware::read_limits() {
    auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        // glGetString can return null, which becomes an empty string.
        return std::string(s ? s : "");
    };
    renderer_ = text(GL_RENDERER);
    driver_ = text(GL_VENDOR) + " " + text(GL_VERSION);
    name_ = "1: OpenGL on " + renderer_;
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    limits_.max_point_size = range[1];
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &limits_.max_texture_units);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits_.max_texture_size);
    glGetIntegerv(GL_MAX_SAMPLES, &limits_.max_samples);
    // Without either anisotropy extension, max_anisotropy keeps the value it had.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat anisotropy = 0;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        limits_.max_anisotropy = static_cast<int>(anisotropy);
    }
}

void GlHardware::create_pipeline() {
    // A new Drawer builds its 2D program and samplers at once, so a failing driver throws here.
    drawer_ = std::make_unique<Drawer>();
    // Vertex buffers without colours draw white; points without sizes are 1.
    glVertexAttrib4f(loc_colour, 1, 1, 1, 1);
    glVertexAttrib1f(loc_size, 1);
}

void GlHardware::destroy_pipeline() { drawer_.reset(); }

TextureFormat GlHardware::texture_format(PixelFormat picture_format) const {
    // Picture formats outside the table's nine entries give unknown.
    return picture_format >= 0 && picture_format < 9 ? texture_formats_[picture_format] : TextureFormat::unknown;
}

PixelFormat GlHardware::texture_format_for(PixelFormat picture_format) const {
    const TextureFormat chosen = texture_format(picture_format);
    // Without a chosen texture format the picture format comes back unchanged.
    return chosen == TextureFormat::unknown ? picture_format : remap_pictureformat(chosen);
}

void GlHardware::set_window(SDL_Window* window) { window_ = window; }

// Until set_window gives a window, the hidden one from the context is used.
SDL_Window* GlHardware::window() const { return window_ ? window_ : context_->own_window(); }

bool GlHardware::set_mode(const Mode& mode) {
    // stoi must consume the whole string and the value must not be negative: "800" gives 800,
    // while "800x", "-1", an empty value or a missing key make set_mode return false, as do stoi's
    // exceptions for text or overflow.
    auto number = [&](const char* key, int& out) {
        auto it = mode.find(key);
        if (it == mode.end() || it->second.empty())
            return false;
        std::size_t used = 0;
        try {
            out = std::stoi(it->second, &used);
        } catch (const std::exception&) {
            return false;
        }
        return used == it->second.size() && out >= 0;
    };
    int x = 0, y = 0;
    if (!number("ResolutionX", x) || !number("ResolutionY", y))
        return false;
    auto value = [&](const char* key) {
        auto it = mode.find(key);
        return it == mode.end() ? std::string() : it->second;
    };
    // samples_ is chosen before attach, so reset_device below builds the multisample buffer with
    // it.
    samples_ = samples_for(value("Antialiasing"), limits_.max_samples);

    // The log lists the formats decided in the constructor; the render target and depth formats
    // are fixed.
    std::string text;
    for (int p = 0; p < 9; ++p)
        text += std::to_string(p) + ": " + format_name(texture_formats_[p]) + "\n";
    text += "format_for_cubic_texture:\n";
    for (int p = 0; p < 9; ++p)
        text += std::to_string(p) + ": " + format_name(cube_formats_[p]) + "\n";
    text += "is_fullscreen: " + std::string(value("Fullscreen") == fullscreen_yes ? "1" : "0") + "\n";
    text += "render_target_format: " + std::string(format_name(TextureFormat::a2b10g10r10)) + "\n";
    text += "resolution_x: " + std::to_string(x) + "\n";
    text += "resolution_y: " + std::to_string(y) + "\n";
    text += "z_buffer_format: " + std::string(format_name(TextureFormat::d24s8)) + "\n";
    text += "Hardware::set_mode_internal() dependent parameters are ok\n";
    log(text);

    bool replaced = false;
    if (!context_->attach(window(), replaced)) {
        log("Hardware::set_mode_internal() CreateDevice failed\n");
        return false;
    }
    if (replaced) {
        // Every name belonged to the old context and went with it.
        for (HardwareResource* resource : resources())
            if (auto* object = dynamic_cast<GlObject*>(resource))
                object->delete_objects();
        // forget() zeroes the old Drawer's names first, so when create_pipeline replaces it, its
        // destructor deletes nothing in the new context.
        if (drawer_)
            drawer_->forget();
        // These names died with the old context; zeroing them keeps reset_device from deleting
        // them.
        msaa_fbo_ = msaa_colour_ = msaa_depth_ = 0;
        create_pipeline();
    }
    log("Hardware::set_mode_internal() try_hardware_vp\n");
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    size_ = client_size();
    reset_device(size_);
    reset_size_ = size_;

    // Memory is read only through the two vendor queries; otherwise 0 is logged.
    GLint available_kb = 0;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        glGetIntegerv(0x9049 /* current available video memory, KB */, &available_kb);
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint info[4] = {};
        glGetIntegerv(0x87FC /* free texture memory, KB */, info);
        available_kb = info[0];
    }
    // Kilobytes to megabytes, rounded down: 3145728 KB logs 3072Mb.
    log("Device (Video+AGP) Memory Available: " + std::to_string(available_kb / 1024) + "Mb\n");
    // The flag is set before resources are restored, so restoring already sees a set mode.
    mode_set_ = true;
    restore_resources();
    log("Mode set\n");
    return true;
}

void GlHardware::stop_mode() {
    // With the flag off, render returns false until the next set_mode.
    mode_set_ = false;
    resize_multisample({0, 0});
}

void GlHardware::set_vsync(bool on) {
    vsync_ = on;
    // While no mode is set the value is only stored; set_mode applies it.
    if (mode_set_)
        SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void GlHardware::resize_multisample(Vector2i size) {
    // Old buffers are always released first; new ones are made only for more than one sample and a
    // positive size, so size {0, 0} just frees them.
    if (msaa_fbo_) {
        glDeleteFramebuffers(1, &msaa_fbo_);
        glDeleteRenderbuffers(1, &msaa_colour_);
        glDeleteRenderbuffers(1, &msaa_depth_);
        msaa_fbo_ = msaa_colour_ = msaa_depth_ = 0;
    }
    if (samples_ <= 1 || size.x <= 0 || size.y <= 0)
        return;
    glGenRenderbuffers(1, &msaa_colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, size.x, size.y);
    glGenRenderbuffers(1, &msaa_depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &msaa_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // Draw without antialiasing rather than not at all.
        samples_ = 1;
        // With samples_ now 1 the second call only frees the incomplete buffers and returns, so
        // the recursion stops there.
        resize_multisample(size);
    }
}

// 0 is the default framebuffer, used whenever no multisample buffer exists.
unsigned GlHardware::screen_framebuffer() const { return msaa_fbo_; }

void GlHardware::start_scene(RenderTarget* target) {
    auto* gl_target = dynamic_cast<GlRenderTarget*>(target);
    // Render targets are drawn flipped so their top row lands in texture row 0; the screen and any
    // non-GL target use the screen framebuffer at the window size.
    if (gl_target && !gl_target->screen()) {
        glBindFramebuffer(GL_FRAMEBUFFER, gl_target->framebuffer());
        glViewport(0, 0, target->width(), target->height());
        if (drawer_)
            drawer_->set_target(target->width(), target->height(), true);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, screen_framebuffer());
        glViewport(0, 0, size_.x, size_.y);
        if (drawer_)
            drawer_->set_target(size_.x, size_.y, false);
    }
    // glClear obeys the write masks, and a pass may have left depth writes off, so every mask is
    // opened before clearing colour to transparent black, depth to 1 and stencil to 0.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (gl_target && !gl_target->screen())
        gl_target->mark_drawn();
}

bool GlHardware::render(RenderList& list) {
    // Nothing is drawn before set_mode or after stop_mode.
    if (!mode_set_ || !drawer_)
        return false;
    walk_render_list(list, *drawer_);
    return true;
}

std::unique_ptr<Texture> GlHardware::create_texture(int width, int height, PixelFormat format, int levels) {
    if (width <= 0 || height <= 0)
        throw Gluck("kesto::lib3d::hard::opengl::Texture::Texture", "create_internal_texture() failed");
    // Textures larger than the settings allow are halved shift times, and each edge keeps at least
    // 1: 1024 by 2 with shift 2 becomes 256 by 1.
    const int shift = texture_shift(std::max(width, height), settings_.largest_texture_edge);
    const int w = std::max(1, width >> shift), h = std::max(1, height >> shift);
    return std::make_unique<GlTexture>(*this, w, h, format, levels, shift);
}

std::unique_ptr<TextureCubic> GlHardware::create_texture_cubic(int edge, PixelFormat format) {
    return std::make_unique<GlTextureCubic>(*this, edge, format);
}

std::unique_ptr<VertexBuffer> GlHardware::create_vertex_buffer() {
    return std::make_unique<GlVertexBuffer>(*this);
}

std::unique_ptr<IndexBuffer> GlHardware::create_index_buffer() { return std::make_unique<GlIndexBuffer>(*this); }

std::unique_ptr<PointBuffer> GlHardware::create_point_buffer() { return std::make_unique<GlPointBuffer>(*this); }

RenderTarget* GlHardware::create_render_target(Atom name, int width, int height) {
    // An existing name returns that target and ignores the new size.
    if (RenderTarget* existing = find_render_target(name))
        return existing;
    // Only the screen target may have a zero size.
    const bool screen = name == Atom(default_render_target_name);
    if (!screen && (width <= 0 || height <= 0))
        throw Gluck("kesto::lib3d::hard::opengl::RenderTarget::start_scene",
                    "hardware->get_device()->CreateTexture() failed");
    targets_.push_back(std::make_unique<GlRenderTarget>(*this, name, width, height, screen));
    return targets_.back().get();
}

RenderTarget* GlHardware::find_render_target(Atom name) {
    for (auto& target : targets_)
        if (target->name() == name)
            return target.get();
    return nullptr;
}

std::vector<RenderTarget*> GlHardware::render_targets() {
    std::vector<RenderTarget*> all;
    for (auto& target : targets_)
        all.push_back(target.get());
    return all;
}

void GlHardware::stop_frame() {
    // The multisample image is resolved into the default framebuffer before the screenshot and the
    // swap, so both see the finished frame.
    if (msaa_fbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (screenshot_) {
        // The request is cleared before the callback runs, so a request made inside it waits for
        // the next frame; the explicit nullptr leaves no doubt about the moved-from function.
        auto callback = std::move(screenshot_);
        screenshot_ = nullptr;
        callback(read_pixels(0));
    }
    SDL_GL_SwapWindow(window());
}

Screenshot GlHardware::read_pixels(unsigned framebuffer) {
    Screenshot shot;
    shot.width = size_.x;
    shot.height = size_.y;
    if (shot.width <= 0 || shot.height <= 0)
        return shot;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(shot.width) * shot.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows are packed without padding, matching the buffer size computed above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    // GL's first row is the bottom one.
    for (int y = 0; y < shot.height; ++y) {
        // With height 480, output row 0 comes from GL row 479; the alpha byte of each pixel is
        // dropped.
        const std::uint8_t* in = rgba.data() + static_cast<std::size_t>(shot.height - 1 - y) * shot.width * 4;
        std::uint8_t* out = shot.rgb.data() + static_cast<std::size_t>(y) * shot.width * 3;
        for (int x = 0; x < shot.width; ++x) {
            out[3 * x] = in[4 * x];
            out[3 * x + 1] = in[4 * x + 1];
            out[3 * x + 2] = in[4 * x + 2];
        }
    }
    return shot;
}

Screenshot GlHardware::read_screen() {
    // Resolves the multisample image as stop_frame does, so a read between frames sees the current
    // drawing.
    if (msaa_fbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return read_pixels(0);
}

void GlHardware::request_screenshot(std::function<void(const Screenshot&)> callback) {
    // Only one request is kept; a second one before stop_frame replaces the first.
    screenshot_ = std::move(callback);
}

bool GlHardware::is_minimized() const {
    if (SDL_GetWindowFlags(window()) & SDL_WINDOW_MINIMIZED)
        return true;
    // A drawable of zero area counts as minimized too.
    Vector2i size = client_size();
    return size.x <= 0 || size.y <= 0;
}

Vector2i GlHardware::client_size() const {
    int w = 0, h = 0;
    // The drawable size is in pixels, which can differ from the window size on high-density
    // displays.
    SDL_GL_GetDrawableSize(window(), &w, &h);
    return {w, h};
}

bool GlHardware::reset_device(Vector2i size) {
    size_ = size;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    // The multisample buffer is rebuilt at the new size with the current samples_; the call always
    // reports success.
    resize_multisample(size);
    return true;
}

void GlHardware::prepare_frame() {
    if (drawer_)
        drawer_->reset_cache();
}

void GlHardware::unbind_all() {
    glBindFramebuffer(GL_FRAMEBUFFER, screen_framebuffer());
    glBindVertexArray(0);
    // Unit 1 is unbound before unit 0, so unit 0 ends as the active unit.
    for (int unit = 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(unit, 0);
    }
}

void GlHardware::simulate_device_loss() {
    // Runs the whole loss and recovery path on a live context: every GL object is deleted, the
    // drawer and multisample buffer are rebuilt, and resources are restored.
    unbind_all();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The list is copied before any object changes.
    std::vector<HardwareResource*> all = resources();
    for (HardwareResource* resource : all)
        if (auto* object = dynamic_cast<GlObject*>(resource))
            object->delete_objects();
    destroy_pipeline();
    resize_multisample({0, 0});
    create_pipeline();
    resize_multisample(size_);
    restore_resources();
}

// ---- screenshots -----------------------------------------------------------

bool write_png(const std::string& path, const Screenshot& shot) {
    if (shot.width <= 0 || shot.height <= 0)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng jumps back to this setjmp on any error, leaving ok false; the file is still closed
    // below.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(shot.width), static_cast<png_uint_32>(shot.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows go top to bottom, the order read_pixels writes them in.
        for (int y = 0; y < shot.height; ++y)
            png_write_row(png, const_cast<png_bytep>(shot.rgb.data() + static_cast<std::size_t>(y) * shot.width * 3));
        png_write_end(png, nullptr);
        ok = true;
    }
    // Null is passed for any struct that was never made.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // True only if the image was written and the file closed without error.
    return std::fclose(file) == 0 && ok;
}

// ---- creator ---------------------------------------------------------------

namespace {
// Allows one Creator at a time.
bool g_creator_exists = false;
}

Creator::Creator(Manager& manager) {
    if (g_creator_exists)
        throw Gluck("kesto::lib3d::hard::opengl::Creator::Creator", "Hardwares already exists");
    std::string error;
    auto context = Context::create(1, 1, &error);
    // A failed context or a Gluck from the GlHardware constructor is only logged, so the Creator
    // exists without a hardware; other exceptions propagate and leave the flag unset.
    if (!context) {
        log("In lib3d::hard::opengl::create(): " + error + "\n");
    } else {
        try {
            auto hardware = std::make_unique<GlHardware>(std::move(context));
            hardware_ = hardware.get();
            // The manager takes ownership; hardware_ keeps a plain pointer to it.
            manager.add(std::move(hardware));
        } catch (const Gluck& e) {
            log(std::string("In lib3d::hard::opengl::create(): ") + e.what() + "\n");
        }
    }
    // Set even after a failure, so a second Creator throws until this one is destroyed.
    g_creator_exists = true;
}

Creator::~Creator() {
    log("Deleting hardwares\n");
    g_creator_exists = false;
}

} // namespace kesto::lib3d::hard::opengl
