#pragma once
// TrueText: anti-aliased text over FreeType.
//
// A FaceImpl is one face file held whole in memory and registered with the
// process-wide FreeType cache manager; a FontImpl is a face at one size with
// a colour and optional outline or shadow effects. Text objects (text.h)
// lay strings out in a font and paint them into 32-bit bitmaps; the atlas
// layouter (atlas.h) renders a fixed set of characters into one bitmap.
//
// Units: whole pixels at 72 dots per inch, so a size in points is a size in
// pixels; FreeType's 26.6 fixed point (1/64 pixel) inside. y grows downward
// in every bitmap and layout coordinate.
//
// Ownership and lifetime: faces and fonts are shared (std::shared_ptr). The
// FreeType library, the cache manager and its caches are made on first use
// and live until the last face that uses them is gone, at the latest until
// the process exits.
//
// Threads: one thread at a time (the engine's main thread).
//
// Failures raise TrueText::Error (error.h).

#include "truetext/error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TrueText {

// A colour with alpha, each channel 0..255.
struct Colour {
    int a = 255, r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

// Where a face file comes from: the whole file at once.
class Stream {
public:
    virtual ~Stream() = default;
    virtual std::vector<std::uint8_t> ReadAll() = 0;
};

// A stream over bytes already in memory.
class MemoryStream : public Stream {
public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::vector<std::uint8_t> ReadAll() override { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

class FaceImpl {
public:
    // Reads the stream and opens the face through the cache manager. Raises
    // Error for bytes FreeType cannot open as a face with outlines.
    explicit FaceImpl(Stream& stream);
    ~FaceImpl();
    FaceImpl(const FaceImpl&) = delete;
    FaceImpl& operator=(const FaceImpl&) = delete;

    // From the face's flags.
    bool HasKerning() const;
    // The family and style names FreeType reports (for messages).
    std::string FamilyName() const;

    struct Internal; // FreeType state, private to the library
    Internal& internal() const { return *internal_; }

private:
    std::unique_ptr<Internal> internal_;
};

struct OutlineEffect {
    bool enabled = false;
    float width = 0; // pixels
    Colour colour;
};

struct ShadowEffect {
    bool enabled = false;
    int dx = 0, dy = 0; // pixels, y downward
    Colour colour;
};

class FontImpl {
public:
    // A font of size 10 in opaque black on the face.
    explicit FontImpl(std::shared_ptr<FaceImpl> face);
    ~FontImpl();
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;

    // Looks the FreeType size object up for (face, size x 64 rounded, 72 dpi);
    // Error when FreeType refuses the size.
    void SetSize(float size);
    float Size() const { return size_; }
    void SetColour(Colour colour) { colour_ = colour; }
    const Colour& GetColour() const { return colour_; }
    void SetOutline(const OutlineEffect& outline);
    const OutlineEffect& Outline() const { return outline_; }
    void SetShadow(const ShadowEffect& shadow) { shadow_ = shadow; }
    const ShadowEffect& Shadow() const { return shadow_; }
    const std::shared_ptr<FaceImpl>& Face() const { return face_; }

    // The face's largest advance at this size in whole pixels (truncated).
    int MaxAdvance() const;
    // Ascender and descender at this size in whole pixels (descender
    // positive below the baseline), rounded outward.
    int Ascender() const;
    int Descender() const;

    struct Internal; // glyph caches, private to the library
    Internal& internal() const { return *internal_; }

private:
    std::shared_ptr<FaceImpl> face_;
    float size_ = 10.0f;
    Colour colour_;
    OutlineEffect outline_;
    ShadowEffect shadow_;
    std::unique_ptr<Internal> internal_;
};

} // namespace TrueText
