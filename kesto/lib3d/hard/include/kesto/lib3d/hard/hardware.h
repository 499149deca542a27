#pragma once
// The rendering hardware interface, the hardware manager and per-hardware
// data.
//
// The scene graph never talks to a graphics API: it fills a RenderList and
// the current Hardware draws it. Buffers and textures a node or material
// owns are made by a Hardware and kept per hardware in a
// HardwareDependentObject, so a second device (or a rebuilt one) gets its
// own copies. Everything here runs on the main thread.
//
// The frame protocol: start_frame() answers false when nothing may be drawn
// this frame (window minimised, device lost or being reset after a resize);
// otherwise the caller fills a list, calls render(list), then stop_frame().
// The device-independent steps of start_frame live in this base class; a
// device answers the questions it asks (is_minimized, device_status, ...).

#include "kesto/atom.h"
#include "kesto/gluck.h"
#include "kesto/lib3d/hard/render_list.h"
#include "kesto/lib3d/hard/resources.h"
#include "kesto/math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesto::lib3d::hard {

// A video mode: the values of the device's attribute columns by name
// ("Fullscreen", "ResolutionX", "ResolutionY", "Antialiasing").
using Mode = std::map<std::string, std::string>;

class Hardware {
public:
    Hardware();
    // 1. destroy
    virtual ~Hardware();
    Hardware(const Hardware&) = delete;
    Hardware& operator=(const Hardware&) = delete;

    // 2., 3. Current resolution in pixels.
    virtual int get_width() const = 0;
    virtual int get_height() const = 0;
    // 4. Makes the target current (nullptr: the screen) and begins a scene.
    virtual void start_scene(RenderTarget* target) = 0;
    // 5.
    virtual bool set_mode(const Mode& mode) = 0;
    // 6., 7.
    virtual std::string get_adapter_description() const = 0;
    virtual std::string get_driver_description() const = 0;
    // The device's name: its number counted from 1, the kind of device and
    // the adapter, for example "1: OpenGL on <renderer>". A stored video mode
    // names its device by this, never by the description alone.
    virtual std::string get_name() const = 0;
    // 8., 9.
    virtual void stop_mode() = 0;
    virtual bool is_mode_set() const = 0;
    // 10.
    virtual bool render(RenderList& list) = 0;
    // 11., 12.
    virtual std::unique_ptr<Texture> create_texture(int width, int height, PixelFormat format,
                                                    int levels) = 0;
    virtual std::unique_ptr<TextureCubic> create_texture_cubic(int edge, PixelFormat format) = 0;
    // The pixel format a texture for pictures of this format is made in: the
    // device's first choice among the layouts it can sample. A texture filler
    // converts the picture's rows to it. By default the picture's own format.
    virtual PixelFormat texture_format_for(PixelFormat picture_format) const { return picture_format; }
    // 13. to 15.
    virtual std::unique_ptr<VertexBuffer> create_vertex_buffer() = 0;
    virtual std::unique_ptr<IndexBuffer> create_index_buffer() = 0;
    virtual std::unique_ptr<PointBuffer> create_point_buffer() = 0;
    // 16., 17. Render targets belong to the hardware.
    virtual RenderTarget* create_render_target(Atom name, int width, int height) = 0;
    virtual RenderTarget* find_render_target(Atom name) = 0;
    // 18., 19. See the frame protocol above.
    virtual bool start_frame();
    virtual void stop_frame() = 0;
    // 20. to 23. The world-transform stack (starts with the identity).
    virtual void push_transform(const Matrix4& matrix);
    virtual void multiply_transform(const Matrix4& matrix);
    virtual const Matrix4& get_transform() const;
    virtual void pop_transform();

    // Drops (lose) and rebuilds (restore) the device-side storage of every
    // resource and render target this hardware made, and logs it.
    virtual void lose_resources();
    virtual void restore_resources();

    // Every live resource made by this hardware, in creation order.
    const std::vector<HardwareResource*>& resources() const { return resources_; }

protected:
    // What the device answers about itself each frame.
    enum class DeviceStatus { ok, lost, can_reset };
    virtual bool is_minimized() const = 0;
    virtual DeviceStatus device_status() const { return DeviceStatus::ok; }
    // Size of the window's drawable area now.
    virtual Vector2i client_size() const = 0;
    // Resets the device to a new back-buffer size; false when it failed.
    virtual bool reset_device(Vector2i size) = 0;
    // Everything a frame needs before the list is drawn.
    virtual void prepare_frame() {}
    // Place of the "no more operational" error (names the device class).
    virtual const char* start_frame_place() const = 0;
    // The render targets this hardware owns (lose / restore reach them too).
    virtual std::vector<RenderTarget*> render_targets() = 0;
    // Drops the current screen target and unbinds textures and buffers.
    virtual void unbind_all() {}

    // The client size at the last mode set or reset.
    Vector2i reset_size_{0, 0};

private:
    friend class HardwareResource;
    void add_resource(HardwareResource* resource);
    void remove_resource(HardwareResource* resource);

    std::vector<HardwareResource*> resources_;
    std::vector<Matrix4> transforms_;
};

// The list of hardware objects (in practice one) and the current one.
class Manager {
public:
    Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Adds a hardware; the first becomes current.
    Hardware& add(std::unique_ptr<Hardware> hardware);
    const std::vector<std::unique_ptr<Hardware>>& hardwares() const { return hardwares_; }
    Hardware* current() const { return current_; }
    void set_current(Hardware* hardware) { current_ = hardware; }

    // The manager of the running program; Gluck when none was created.
    static Manager& instance();
    static bool exists();

private:
    std::vector<std::unique_ptr<Hardware>> hardwares_;
    Hardware* current_ = nullptr;
};

// Builds the process-wide Manager once at start-up; a second creator while
// one lives is a Gluck ("hardwares already exist").
class ManagerCreator {
public:
    ManagerCreator();
    ~ManagerCreator();
    ManagerCreator(const ManagerCreator&) = delete;
    ManagerCreator& operator=(const ManagerCreator&) = delete;
    Manager& manager() { return *manager_; }

private:
    std::unique_ptr<Manager> manager_;
};

namespace detail {
// "kesto::lib3d::hard::VertexBuffer" for T = VertexBuffer.
template <class T> constexpr std::string_view type_name() {
    std::string_view f = __PRETTY_FUNCTION__;
    const std::string_view marker = "T = ";
    auto start = f.find(marker) + marker.size();
    auto end = f.find_first_of(";]", start);
    return f.substr(start, end - start);
}
} // namespace detail

// Per-hardware copies of something (a vertex buffer, a texture, a font's
// glyph textures). find_data answers the copy made for a hardware and raises
// Gluck "Data not found" when there is none; its place names M and T.
template <class M, class T> class HardwareDependentObject {
public:
    T* try_find_data(const Hardware* hardware) const {
        for (auto& [owner, data] : data_)
            if (owner == hardware)
                return data.get();
        return nullptr;
    }
    T& find_data(const Hardware* hardware) const {
        if (T* data = try_find_data(hardware))
            return *data;
        throw Gluck(find_data_place(), "Data not found");
    }
    // Stores (or replaces) the copy for a hardware.
    T& set_data(const Hardware* hardware, std::unique_ptr<T> data) {
        for (auto& entry : data_)
            if (entry.first == hardware) {
                entry.second = std::move(data);
                return *entry.second;
            }
        data_.emplace_back(hardware, std::move(data));
        return *data_.back().second;
    }
    void remove_data(const Hardware* hardware) {
        std::erase_if(data_, [&](const auto& e) { return e.first == hardware; });
    }
    void clear() { data_.clear(); }
    bool empty() const { return data_.empty(); }

    static std::string find_data_place() {
        return "kesto::HardwareDependentObject<class " + std::string(detail::type_name<M>()) +
               ",class " + std::string(detail::type_name<T>()) + ">::find_data";
    }

private:
    std::vector<std::pair<const Hardware*, std::unique_ptr<T>>> data_;
};

} // namespace kesto::lib3d::hard
