// Textures and buffers of the OpenGL device.

#include "gl_internal.h"

#include "kesto/gluck.h"

#include <algorithm>
#include <cstring>

namespace kesto::lib3d::hard::opengl {

namespace {
// Rounds up to the next multiple of 4 (5 → 8, 8 → 8), so each row pitch matches the
// GL_UNPACK_ALIGNMENT of 4 set before every upload.
int align4(int n) { return (n + 3) & ~3; }

// Counts the levels down to 1×1 along the larger edge: 256×64 halves 256 eight times to 1, giving
// 9 levels.
int full_chain(int width, int height) {
    int levels = 1;
    for (int edge = std::max(width, height); edge > 1; edge /= 2)
        ++levels;
    return levels;
}

// Bit fields of the 16-bit formats: (shift, width) pairs.
struct Field {
    int shift, bits;
};
// Only the packed 16-bit formats listed here return channel fields; any other format gets an empty
// span, which box_filter takes as a cue to average byte by byte.
std::span<const Field> fields_of(PixelFormat format) {
    static constexpr Field rgb565[] = {{11, 5}, {5, 6}, {0, 5}};
    static constexpr Field x1555[] = {{15, 1}, {10, 5}, {5, 5}, {0, 5}};
    static constexpr Field argb4444[] = {{12, 4}, {8, 4}, {4, 4}, {0, 4}};
    switch (format) {
    case 5:
    case 8: return rgb565;
    case 6: return x1555;
    case 7: return argb4444;
    default: return {};
    }
}
} // namespace

// The output is half the size in each direction, never below 1. Row y reads source rows 2y and
// 2y+1 and column x reads columns 2x and 2x+1, each clamped to the last one; a 1×4 source gives tw
// = 1 with both columns clamped to 0.
void box_filter(const std::uint8_t* source, int width, int height, int pitch, PixelFormat format,
                std::uint8_t* target, int target_pitch) {
    const int tw = std::max(1, width / 2), th = std::max(1, height / 2);
    const auto fields = fields_of(format);
    // Packed formats are always 2 bytes a pixel; every other format takes its size from gl_format.
    const int bpp = fields.empty() ? gl_format(format)->bytes_per_pixel : 2;
    for (int y = 0; y < th; ++y) {
        const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        const std::uint8_t* r0 = source + static_cast<std::size_t>(y0) * pitch;
        const std::uint8_t* r1 = source + static_cast<std::size_t>(y1) * pitch;
        std::uint8_t* out = target + static_cast<std::size_t>(y) * target_pitch;
        for (int x = 0; x < tw; ++x) {
            // x0 and x1 are byte offsets into a row, not pixel indices.
            const int x0 = std::min(2 * x, width - 1) * bpp, x1 = std::min(2 * x + 1, width - 1) * bpp;
            if (fields.empty()) {
                // Each byte is rounded to nearest: (10 + 11 + 12 + 13 + 2) >> 2 = 12.
                for (int b = 0; b < bpp; ++b)
                    out[x * bpp + b] = static_cast<std::uint8_t>(
                        (r0[x0 + b] + r0[x1 + b] + r1[x0 + b] + r1[x1 + b] + 2) >> 2);
                continue;
            }
            // memcpy reads the 16-bit pixels from the byte buffer without alignment assumptions,
            // in native byte order.
            std::uint16_t p[4];
            std::memcpy(&p[0], r0 + x0, 2);
            std::memcpy(&p[1], r0 + x1, 2);
            std::memcpy(&p[2], r1 + x0, 2);
            std::memcpy(&p[3], r1 + x1, 2);
            std::uint16_t value = 0;
            // Each channel is pulled out of all four pixels, summed with 2 for rounding, and
            // shifted back into place. A 5-bit field holding 31, 31, 30 and 30 sums to 124, and
            // 124 >> 2 = 31.
            for (const Field& f : fields) {
                const unsigned mask = (1u << f.bits) - 1;
                unsigned sum = 2;
                for (std::uint16_t v : p)
                    sum += (v >> f.shift) & mask;
                // The largest sum is 4 × mask + 2, so sum >> 2 never exceeds mask and cannot spill
                // into the next field.
                value = static_cast<std::uint16_t>(value | ((sum >> 2) & mask) << f.shift);
            }
            std::memcpy(out + x * 2, &value, 2);
        }
    }
}

// ---- textures --------------------------------------------------------------

GlTexture::GlTexture(GlHardware& hardware, int width, int height, PixelFormat format, int levels,
                     int shift)
    : Texture(hardware, width, height, format, shift > 0 ? shift + 1 : std::max(levels, 1)),
      shared_(hardware.shared()), shift_(shift), storage_width_(width), storage_height_(height) {
    // Reported levels are shift + 1 when shift > 0, so with shift 2 levels 0 and 1 lock as empty
    // and level 2 maps to levels_[0], the full stored size. The GL storage is always the whole
    // chain at the given size.
    auto gl = gl_format(format);
    if (!gl || width <= 0 || height <= 0)
        throw Gluck("kesto::lib3d::hard::opengl::Texture::Texture", "create_internal_texture() failed");
    format_ = *gl;
    // Storage always gets the full chain, whatever the caller asked for, because upload_from fills
    // every smaller level.
    storage_levels_ = full_chain(width, height);
    // Levels below the shift are not lockable; the rest map onto storage.
    const int lockable = std::min(this->levels() - shift_, storage_levels_);
    int w = width, h = height;
    for (int i = 0; i < lockable; ++i) {
        // Only size and pitch are recorded here; the bytes are allocated on the first lock.
        levels_.push_back(Level{w, h, align4(w * format_.bytes_per_pixel), {}});
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    allocate();
}

// A render target supplies the name later through set_name. This texture never generates, deletes
// or re-creates it, and lock always throws.
GlTexture::GlTexture(GlHardware& hardware, int width, int height)
    : Texture(hardware, width, height, 0, 1), shared_(hardware.shared()), target_owned_(true),
      storage_width_(width), storage_height_(height) {}

// Once the hardware is gone the context is gone too, so the name is simply dropped.
GlTexture::~GlTexture() {
    if (!target_owned_ && shared_->alive && name_)
        glDeleteTextures(1, &name_);
}

// Every level is defined with null data before any upload, and MAX_LEVEL is the last one, so the
// texture is complete and later glTexSubImage2D calls have storage to write into.
void GlTexture::allocate() {
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, storage_levels_ - 1);
    int w = storage_width_, h = storage_height_;
    for (int level = 0; level < storage_levels_; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format_.internal_format), w, h, 0,
                     format_.format, format_.type, nullptr);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR)
        throw Gluck("kesto::lib3d::hard::opengl::Texture::Texture", "create_internal_texture() failed");
}

// Only one level can be locked at a time. A second lock before unlock, or any lock on a target
// texture, throws.
LockedRect GlTexture::lock(int level) {
    if (target_owned_ || locked_ >= 0 || level < 0 || level >= levels())
        throw Gluck("kesto::lib3d::hard::opengl::Texture::lock", "texture->LockRect() failed");
    if (level < shift_)
        return {}; // too large for this device: only smaller levels are kept
    Level& l = levels_[level - shift_];
    // Bytes are zeroed only on the first lock and then kept, so a later lock starts from what was
    // written before.
    if (l.bytes.empty())
        l.bytes.assign(static_cast<std::size_t>(l.pitch) * l.height, 0);
    locked_ = level;
    return {l.bytes.data(), l.pitch, l.width, l.height};
}

// Unlocking a level that is not the locked one does nothing. While the hardware is dead the upload
// is skipped, but the texture is still marked filled.
void GlTexture::unlock(int level) {
    if (level != locked_)
        return;
    locked_ = -1;
    if (shared_->alive)
        upload_from(level - shift_);
    mark_filled();
}

// index is both the levels_ index and the GL storage level, because levels_[0] is storage level 0.
// A row length of 0 makes GL take the row length from the width, and the pitch comes from align4.
void GlTexture::upload_from(int index) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, name_);
    const Level& start = levels_[index];
    glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, start.width, start.height, format_.format,
                    format_.type, start.bytes.data());
    // Every smaller level comes from this one, box-filtered on the CPU so
    // the result is the same on every driver.
    std::vector<std::uint8_t> source = start.bytes, target;
    int w = start.width, h = start.height, pitch = start.pitch;
    // Each level is filtered from the one just made, not from the original: 8×8 → 4×4 → 2×2 → 1×1.
    for (int storage = index + 1; storage < storage_levels_; ++storage) {
        const int tw = std::max(1, w / 2), th = std::max(1, h / 2);
        const int tpitch = align4(tw * format_.bytes_per_pixel);
        target.assign(static_cast<std::size_t>(tpitch) * th, 0);
        box_filter(source.data(), w, h, pitch, format(), target.data(), tpitch);
        glTexSubImage2D(GL_TEXTURE_2D, storage, 0, 0, tw, th, format_.format, format_.type,
                        target.data());
        // A lockable smaller level sees what was generated into it.
        if (storage < static_cast<int>(levels_.size()))
            levels_[storage].bytes = target;
        // After the swap, target holds the old buffer, which assign reuses as scratch for the next
        // level.
        source.swap(target);
        w = tw;
        h = th;
        pitch = tpitch;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// This makes fresh, empty storage only. No pixels are uploaded here; the content comes back
// through lock and unlock.
void GlTexture::restore() {
    if (!target_owned_ && name_ == 0 && shared_->alive)
        allocate();
}

// The CPU copies are cleared too, so after a simulated loss a lock starts from zeros.
void GlTexture::delete_objects() {
    if (target_owned_)
        return;
    if (name_)
        glDeleteTextures(1, &name_);
    name_ = 0;
    for (Level& level : levels_)
        level.bytes.clear();
    HardwareResource::lose();
}

GlTextureCubic::GlTextureCubic(GlHardware& hardware, int edge, PixelFormat format)
    : TextureCubic(hardware, edge, format), shared_(hardware.shared()) {
    auto gl = gl_format(format);
    if (!gl || edge <= 0)
        throw Gluck("kesto::lib3d::hard::opengl::TextureCubic::TextureCubic", "create_internal_texture() failed");
    format_ = *gl;
    // All six faces share this pitch, rounded by align4 to match the unpack alignment of 4.
    pitch_ = align4(edge * format_.bytes_per_pixel);
    restore();
}

GlTextureCubic::~GlTextureCubic() {
    if (shared_->alive && name_)
        glDeleteTextures(1, &name_);
}

// Unlike the 2D texture, faces are not tracked as locked, so several can be open at once.
LockedRect GlTextureCubic::lock(int face) {
    if (face < 0 || face >= 6)
        throw Gluck("kesto::lib3d::hard::opengl::TextureCubic::lock", "cube_face_surface->LockRect() failed");
    auto& bytes = faces_[face];
    if (bytes.empty())
        bytes.assign(static_cast<std::size_t>(pitch_) * edge(), 0);
    return {bytes.data(), pitch_, edge(), edge()};
}

// A face that was never locked has no bytes and is skipped. Face numbers follow the consecutive GL
// targets starting at POSITIVE_X.
void GlTextureCubic::unlock(int face) {
    if (face < 0 || face >= 6 || faces_[face].empty() || !shared_->alive)
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name_);
    glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, edge(), edge(), format_.format,
                    format_.type, faces_[face].data());
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    mark_filled();
}

// Only level 0 is defined, so MAX_LEVEL 0 keeps the cube map complete without mipmaps.
void GlTextureCubic::restore() {
    if (name_ || !shared_->alive)
        return;
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name_);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(format_.internal_format),
                     edge(), edge(), 0, format_.format, format_.type, nullptr);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void GlTextureCubic::delete_objects() {
    if (name_)
        glDeleteTextures(1, &name_);
    name_ = 0;
    HardwareResource::lose();
}

// ---- buffers ---------------------------------------------------------------

GlVertexBuffer::GlVertexBuffer(GlHardware& hardware)
    : VertexBuffer(hardware), shared_(hardware.shared()) {}

// Deleting only while the hardware is alive keeps GL calls off a dead context.
GlVertexBuffer::~GlVertexBuffer() {
    if (shared_->alive)
        delete_objects();
}

// Positions must hold exactly 3 floats per vertex. Every other array must be empty or exactly
// sized, and colours must have 3 or 4 components. With n = 4: 12 position floats, and either 0 or
// 8 uv0 floats.
bool GlVertexBuffer::update(const VertexArrays& a) {
    if (!shared_->alive)
        return false;
    const std::size_t n = a.vertex_count();
    auto fits = [n](std::span<const float> array, std::size_t per_vertex) {
        return array.empty() || array.size() == n * per_vertex;
    };
    // A short array would make GL read past the buffer.
    if (a.positions.size() != n * 3 || !fits(a.normals, 3) ||
        (a.colour_size != 3 && a.colour_size != 4) || !fits(a.colours, a.colour_size) ||
        !fits(a.uv0, 2) || !fits(a.uv1, 2))
        return false;
    // Names are created lazily, so a buffer emptied by delete_objects gets new ones on its next
    // update.
    if (!buffer_)
        glGenBuffers(1, &buffer_);
    if (!vao_)
        glGenVertexArrays(1, &vao_);
    // All parts go back to back in one buffer. Take n = 4, 4-component colours, no normals and
    // uv0: positions sit at 0 (48 bytes), colours at 48 (64 bytes), uv0 at 112 (32 bytes), and the
    // empty normals and uv1 parts take up no space.
    const std::span<const float> parts[] = {a.positions, a.normals, a.colours, a.uv0, a.uv1};
    std::size_t total = 0;
    for (auto part : parts)
        total += part.size_bytes();
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The size is at least 4 bytes, so n = 0 still allocates. The first upload is hinted static
    // and any later one dynamic, since the buffer is being rewritten.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(total, 4)), nullptr,
                 updates_ > 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    // Offsets are recorded for empty parts too, so that part indices stay fixed.
    std::size_t offsets[5];
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        offsets[i] = at;
        if (!parts[i].empty())
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at),
                            static_cast<GLsizeiptr>(parts[i].size_bytes()), parts[i].data());
        at += parts[i].size_bytes();
    }
    glBindVertexArray(vao_);
    // An empty part disables its location, so the program never reads a stale pointer from this
    // vertex array.
    auto attribute = [&](GLuint location, int part, int size) {
        if (parts[part].empty()) {
            glDisableVertexAttribArray(location);
            return;
        }
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<const void*>(offsets[part]));
    };
    attribute(loc_position, 0, 3);
    attribute(loc_normal, 1, 3);
    attribute(loc_colour, 2, a.colour_size);
    attribute(loc_uv0, 3, 2);
    // With one coordinate set, the second stage samples with the first.
    attribute(loc_uv1, a.uv1.empty() ? 3 : 4, 2);
    // Only point buffers feed loc_size, so it is kept off in this vertex array.
    glDisableVertexAttribArray(loc_size);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The count and the filled mark are set even when GL reported an error; only the return value
    // shows the failure.
    count_ = n;
    ++updates_;
    mark_filled();
    return glGetError() == GL_NO_ERROR;
}

// Nothing to do, because update re-creates any missing names.
void GlVertexBuffer::restore() {}

void GlVertexBuffer::delete_objects() {
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
    if (buffer_)
        glDeleteBuffers(1, &buffer_);
    vao_ = buffer_ = 0;
    count_ = 0;
    HardwareResource::lose();
}

GlIndexBuffer::GlIndexBuffer(GlHardware& hardware) : IndexBuffer(hardware), shared_(hardware.shared()) {}

GlIndexBuffer::~GlIndexBuffer() {
    if (shared_->alive)
        delete_objects();
}

// Indices are not checked against any vertex count. At least 2 bytes are allocated, so an empty
// span still has a buffer.
bool GlIndexBuffer::update(std::span<const std::uint16_t> indices) {
    if (!shared_->alive)
        return false;
    if (!buffer_)
        glGenBuffers(1, &buffer_);
    // Not through the element binding: that belongs to whichever vertex
    // array is bound.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(indices.size_bytes(), 2)),
                 indices.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    count_ = indices.size();
    mark_filled();
    return glGetError() == GL_NO_ERROR;
}

void GlIndexBuffer::restore() {}

void GlIndexBuffer::delete_objects() {
    if (buffer_)
        glDeleteBuffers(1, &buffer_);
    buffer_ = 0;
    count_ = 0;
    HardwareResource::lose();
}

GlPointBuffer::GlPointBuffer(GlHardware& hardware) : PointBuffer(hardware), shared_(hardware.shared()) {}

GlPointBuffer::~GlPointBuffer() {
    if (shared_->alive)
        delete_objects();
}

// There must be exactly 3 position floats per size. An empty pair is accepted and gives a zero
// count.
bool GlPointBuffer::update(std::span<const float> positions, std::span<const float> sizes) {
    if (!shared_->alive || positions.size() != sizes.size() * 3)
        return false;
    if (!buffer_)
        glGenBuffers(1, &buffer_);
    if (!vao_)
        glGenVertexArrays(1, &vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Positions come first, then sizes: for 2 points, 24 bytes of positions and then sizes at
    // offset 24.
    const std::size_t total = positions.size_bytes() + sizes.size_bytes();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(total, 4)), nullptr,
                 GL_DYNAMIC_DRAW);
    if (!positions.empty()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positions.size_bytes()), positions.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(positions.size_bytes()),
                        static_cast<GLsizeiptr>(sizes.size_bytes()), sizes.data());
    }
    glBindVertexArray(vao_);
    glEnableVertexAttribArray(loc_position);
    glVertexAttribPointer(loc_position, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(loc_size);
    glVertexAttribPointer(loc_size, 1, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const void*>(positions.size_bytes()));
    // Each attribute a point buffer does not supply is disabled in its vertex array.
    for (GLuint unused : {loc_normal, loc_colour, loc_uv0, loc_uv1})
        glDisableVertexAttribArray(unused);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    count_ = sizes.size();
    mark_filled();
    return glGetError() == GL_NO_ERROR;
}

void GlPointBuffer::restore() {}

void GlPointBuffer::delete_objects() {
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
    if (buffer_)
        glDeleteBuffers(1, &buffer_);
    vao_ = buffer_ = 0;
    count_ = 0;
    HardwareResource::lose();
}

} // namespace kesto::lib3d::hard::opengl
