#pragma once
// Textures made from pictures.
//
// A TextureRep is one picture turned into a texture per hardware. Its
// texture is the picture's size rounded up to powers of two, with the
// picture in the top-left corner; uv_scale() is picture size / texture size,
// the part of the texture coordinates the picture covers. A non-power-of-two
// picture logs a warning once.
//
// Reps are shared: share(name) answers the same object for the same picture
// name while anyone holds it (the cache keeps weak references, so the last
// holder's release frees it). Loading asynchronously queues the picture's
// files with the background loader; the rep becomes ready on the main thread
// when poll() or get_texture() finds the reads done. The decoded picture is
// kept, so another hardware or a device that lost its textures is refilled
// without reading the files again.
//
// Main thread only.

#include "kesto/lib3d/hard/hardware.h"
#include "kesto/resource/filesystem_string.h"

#include <functional>
#include <memory>
#include <string>

namespace kesto::pictureformat {
struct Picture;
}

namespace kesto::lib3d::material {

// Where the pixels of a picture come from. The default wraps the picture
// loader; tests can install their own through set_picture_factory.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual bool is_ready() = 0;
    virtual bool is_valid() const = 0;
    // Every level, rows bottom first (valid and ready only).
    virtual pictureformat::Picture take_picture() = 0;
    // Why the picture is not valid (may be empty).
    virtual std::string error() const { return {}; }
};
using PictureFactory = std::function<std::unique_ptr<PictureSource>(const FilesystemString& name)>;
// Replaces the way pictures are opened; an empty factory restores the
// picture loader.
void set_picture_factory(PictureFactory factory);
std::unique_ptr<PictureSource> open_picture(const FilesystemString& name);

int next_power_of_two(int value);

class TextureRep {
public:
    // sync: the picture is read and decoded before share() returns. async:
    // the files are read by the background loader and the picture decoded
    // when poll() (or finish_pending_textures) finds them read; until then
    // the rep waits in the pending list.
    enum class Loading { sync, async };

    // How share() loads when the caller does not say. sync until the
    // application, running a background loader, asks for async.
    static Loading default_loading();
    static void set_default_loading(Loading loading);

    virtual ~TextureRep();
    TextureRep(const TextureRep&) = delete;
    TextureRep& operator=(const TextureRep&) = delete;

    const FilesystemString& name() const { return name_; }

    // Finishes loading when the picture is there. Raises GluckBadResource
    // "pl is not valid" (with place() and the picture name) for a picture
    // that cannot be decoded. True once the picture is decoded.
    bool poll();
    bool is_ready() const { return picture_ != nullptr; }

    // The texture for a hardware, made and filled on first use and refilled
    // when the device lost its contents; nullptr while the picture is still
    // being read.
    hard::Texture* get_texture(hard::Hardware& hardware);

    // Sizes (valid once ready).
    int picture_width() const { return picture_width_; }
    int picture_height() const { return picture_height_; }
    int texture_width() const { return texture_width_; }
    int texture_height() const { return texture_height_; }
    Vector2f uv_scale() const { return uv_scale_; }
    bool has_alpha() const { return has_alpha_; }

    // The place named by "pl is not valid".
    virtual const char* place() const = 0;

    // The pixel format a texture of a picture format is made in on a
    // hardware: the device's choice when the rows can be converted to it.
    static int texture_format(const hard::Hardware& hardware, int picture_format);

    // Waits for the picture and decodes it now (a sync caller sharing a rep
    // that is still loading in the background).
    void finish_now();

protected:
    TextureRep(FilesystemString name, Loading loading);
    // Made from a picture already decoded.
    TextureRep(FilesystemString name, pictureformat::Picture picture);
    void start_loading();
    // Checks the decoded picture before it is accepted (cube maps).
    virtual void check_picture(const pictureformat::Picture& picture) {}

private:
    void accept(pictureformat::Picture picture);
    void fill(hard::Texture& texture) const;

    FilesystemString name_;
    Loading loading_;
    std::unique_ptr<PictureSource> source_;
    std::unique_ptr<pictureformat::Picture> picture_;
    hard::HardwareDependentObject<hard::Manager, hard::Texture> textures_;
    int picture_width_ = 0, picture_height_ = 0;
    int texture_width_ = 0, texture_height_ = 0;
    Vector2f uv_scale_{1, 1};
    bool has_alpha_ = false;
};

// The pending-resource watch of the application: polls the reps still
// waiting for their pictures, one after another while time_left() answers
// true, and answers how many were waiting when it was called. A picture that
// cannot be decoded raises as poll() does. Main thread only.
int finish_pending_textures(const std::function<bool()>& time_left);
// How many reps wait for their pictures now.
int pending_texture_count();

// A texture of its own picture (Image nodes, materials, atlas pages).
class TextureSimpleRep : public TextureRep {
public:
    static std::shared_ptr<TextureSimpleRep> share(const FilesystemString& name,
                                                   Loading loading = default_loading());
    // From a picture already decoded; not shared.
    static std::shared_ptr<TextureSimpleRep> from_picture(FilesystemString name,
                                                          pictureformat::Picture picture);
    const char* place() const override { return "kesto::lib3d::material::TextureSimpleRep::load"; }
    using TextureRep::TextureRep;
};

// One frame's picture of a "Sequence".
class TextureSequenceFrameRep : public TextureRep {
public:
    static std::shared_ptr<TextureSequenceFrameRep> share(const FilesystemString& name,
                                                          Loading loading = default_loading());
    const char* place() const override {
        return "kesto::lib3d::material::TextureSequenceFrameRep::load";
    }
    using TextureRep::TextureRep;
};

// The single picture of a "SpanSequence", frames side by side.
class TextureSequenceFrames : public TextureRep {
public:
    static std::shared_ptr<TextureSequenceFrames> share(const FilesystemString& name,
                                                        Loading loading = default_loading());
    const char* place() const override {
        return "kesto::lib3d::material::TextureSequenceFrames::load";
    }
    using TextureRep::TextureRep;
};

// A cube map whose picture holds the six square faces stacked vertically
// (+X, -X, +Y, -Y, +Z, -Z from the top).
class TextureReflectionRep {
public:
    static std::shared_ptr<TextureReflectionRep> share(const FilesystemString& name);
    explicit TextureReflectionRep(FilesystemString name);
    ~TextureReflectionRep();

    const FilesystemString& name() const { return name_; }
    int edge() const { return edge_; }
    // Made and filled on first use; refilled after a device loss.
    hard::TextureCubic& get_texture(hard::Hardware& hardware);

private:
    void fill(hard::TextureCubic& texture) const;

    FilesystemString name_;
    std::unique_ptr<pictureformat::Picture> picture_;
    hard::HardwareDependentObject<hard::Manager, hard::TextureCubic> textures_;
    int edge_ = 0;
};

} // namespace kesto::lib3d::material
