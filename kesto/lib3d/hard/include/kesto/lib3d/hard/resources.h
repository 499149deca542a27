#pragma once
// Resources that live inside one rendering device.
//
// A node or material asks the hardware for a buffer or texture and owns what
// it gets back (std::unique_ptr). The hardware keeps a list of every resource
// it made, so that it can drop their device-side storage when the device goes
// away and rebuild it afterwards (lose / restore). A resource whose contents
// did not survive reports contents_lost() until its owner fills it again;
// owners check that flag whenever they are about to draw with it.
//
// Pixel formats are the picture formats (a small integer, see
// kesto/pictureformat/picture.h): 0 BGRA, 2 RGB, and so on.

#include "kesto/atom.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kesto::lib3d::hard {

class Hardware;

using PixelFormat = int;

class HardwareResource {
public:
    explicit HardwareResource(Hardware& hardware);
    virtual ~HardwareResource();
    HardwareResource(const HardwareResource&) = delete;
    HardwareResource& operator=(const HardwareResource&) = delete;

    Hardware& hardware() const { return *hardware_; }

    // The device went away: release device-side storage.
    virtual void lose() { lost_ = true; }
    // The device is back: recreate storage. Contents stay lost until the
    // owner fills the resource again.
    virtual void restore() {}

    // True from a lose() until the next successful fill (update, unlock).
    bool contents_lost() const { return lost_; }

protected:
    void mark_filled() { lost_ = false; }

private:
    friend class Hardware;
    Hardware* hardware_;
    bool lost_ = false;
};

// Separate float arrays for one batch of vertices; any may be empty. Counts
// are per vertex: positions 3, normals 3, colours colour_size (3 or 4),
// texture coordinates 2 per set.
struct VertexArrays {
    std::span<const float> positions;
    std::span<const float> normals;
    std::span<const float> colours;
    int colour_size = 4;
    std::span<const float> uv0;
    std::span<const float> uv1;

    std::size_t vertex_count() const { return positions.size() / 3; }
};

class VertexBuffer : public HardwareResource {
public:
    using HardwareResource::HardwareResource;
    // Replaces the contents. False when the device refuses.
    virtual bool update(const VertexArrays& arrays) = 0;
    virtual std::size_t vertex_count() const = 0;
    // Process-unique number, for logs and draw records.
    std::uint32_t id() const { return id_; }

private:
    std::uint32_t id_ = next_id();
    static std::uint32_t next_id();
};

class IndexBuffer : public HardwareResource {
public:
    using HardwareResource::HardwareResource;
    virtual bool update(std::span<const std::uint16_t> indices) = 0;
    virtual std::size_t index_count() const = 0;
};

// Point sprites: a position (3 floats) and a size (1 float) per point.
class PointBuffer : public HardwareResource {
public:
    using HardwareResource::HardwareResource;
    virtual bool update(std::span<const float> positions, std::span<const float> sizes) = 0;
    virtual std::size_t point_count() const = 0;
};

// A writable pixel area of one texture level or cube face. Rows run from
// the top of the texture (row 0) downwards, pitch bytes apart.
struct LockedRect {
    std::uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

class Texture : public HardwareResource {
public:
    Texture(Hardware& hardware, int width, int height, PixelFormat format, int levels)
        : HardwareResource(hardware), width_(width), height_(height), format_(format),
          levels_(levels), has_alpha_(format == 0 || format == 1 || format == 7) {}

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    int levels() const { return levels_; }
    // Formats 0, 1 and 7 carry alpha, unless the filler says the picture had
    // none (an RGB picture stored in the 4-byte layout, alpha always opaque).
    bool has_alpha() const { return has_alpha_; }
    void set_has_alpha(bool on) { has_alpha_ = on; }

    // Gluck when the level cannot be locked.
    virtual LockedRect lock(int level) = 0;
    virtual void unlock(int level) = 0;

private:
    int width_, height_;
    PixelFormat format_;
    int levels_;
    bool has_alpha_;
};

// Six square faces in the order +X, -X, +Y, -Y, +Z, -Z.
class TextureCubic : public HardwareResource {
public:
    TextureCubic(Hardware& hardware, int edge, PixelFormat format)
        : HardwareResource(hardware), edge_(edge), format_(format) {}
    int edge() const { return edge_; }
    PixelFormat format() const { return format_; }
    virtual LockedRect lock(int face) = 0;
    virtual void unlock(int face) = 0;

private:
    int edge_;
    PixelFormat format_;
};

// An off-screen target. The screen itself is the target named
// default_render_target_name.
class RenderTarget : public HardwareResource {
public:
    RenderTarget(Hardware& hardware, Atom name, int width, int height)
        : HardwareResource(hardware), name_(name), width_(width), height_(height) {}
    Atom name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // What a later pass samples (nullptr for the screen).
    virtual Texture* texture() { return nullptr; }

private:
    Atom name_;
    int width_, height_;
};

inline constexpr const char* default_render_target_name = "#DefaultRenderTarget#";

} // namespace kesto::lib3d::hard
