#pragma once
// Font resources: what a Text node's "Font" attribute names.
//
// A font resource is a small XML file of one of three kinds, told apart by
// its root element:
//   "TrueTypeFont"  a face file with a size, colours and optional outline or
//                   shadow, rendered through TrueText for every text;
//   "Font"          a proportional bitmap font: one rectangle per character
//                   in a picture named after the font file without its
//                   extension ("data/fonts/pixel.font" uses the picture
//                   "data/fonts/pixel");
//   "SymbolAtlas"   (".symdict") a fixed set of characters rendered once
//                   from a TrueType description into one texture, for
//                   labels that change every frame (the score).
//
// Resources are loaded once per name and shared while referenced
// (GenericFontRep::share); faces are shared by file name. Errors are
// GluckBadResource naming the resource (or the face file), with the places
// and texts data authors know from the logs:
//   "kesto::font::GenericFontRep::GenericFontRep"  "load() failed"  (no kind reads the file)
//   "kesto::font::TrueType::TrueType"               "load() failed"
//   "kesto::font::Proportional::Proportional"       "load() failed"
//   "kesto::font::`anonymous-namespace'::faceReader" "Failed to load TrueType font face."
//   "kesto::lib3d::node::text::SymbolAtlasRep::SymbolAtlasRep"
//                                "Failed to load symbol atlas definition resource"
// and a symbol atlas over a font that is not a TrueType description is a
// Gluck ("Symbol atlases cannot be generated over proportional fonts" /
// "... over another symbol atlas").
//
// Main thread only.

#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TrueText {
class FontImpl;
struct AtlasGlyph;
} // namespace TrueText

namespace kesto::lib3d::material {
class TextureSimpleRep;
}

namespace kesto::font {

// "TrueTypeFont": every field as read (colours are components 0..1).
struct TrueTypeDescription {
    std::string face;        // "Face": the face file
    float size = 0;          // "Size": pixels
    Vector3f color{0, 0, 0}; // "Color"
    bool outline = false;    // "Outline"
    float outline_width = 0; // "OutlineWidth": pixels
    Vector3f outline_color{0, 0, 0};
    bool shadow = false;          // "Shadow"
    Vector2i shadow_offset{0, 0}; // "ShadowOffset": pixels, y downward, fractions dropped
    Vector3f shadow_color{0, 0, 0};
};

class TrueType {
public:
    // Builds the TrueText font: the face (shared by file name), the size,
    // the colour (each component x 255 truncated) and the effects.
    TrueType(const FilesystemString& name, TrueTypeDescription description);
    ~TrueType();

    const FilesystemString& name() const { return name_; }
    const TrueTypeDescription& description() const { return description_; }
    const std::shared_ptr<TrueText::FontImpl>& font() const { return font_; }

private:
    FilesystemString name_;
    TrueTypeDescription description_;
    std::shared_ptr<TrueText::FontImpl> font_;
};

// "Font": one glyph of a proportional font, pixels in the font's picture.
struct Letter {
    int x = 0, y = 0;          // "X", "Y": the glyph's top-left corner
    int width = 0, height = 0; // "Width", "Height" (Height 0: the font's Height)
    int base_skip = 0;         // "BaseSkip": drawn that far right of the pen
    int base_width = 0;        // "BaseWidth": the advance (0: the glyph's Width)
};

struct ProportionalDescription {
    int height = 1; // "Height": the font picture's height in pixels
    int width = 1;  // "Width": its width
    int base = 0;   // "Base": the baseline offset
    float size = 1; // "Size": the nominal size that normalisation uses
    std::map<char16_t, Letter> letters;
};

class Proportional {
public:
    // Reads the font's picture (sync); its errors propagate.
    Proportional(const FilesystemString& name, ProportionalDescription description);
    ~Proportional();

    const FilesystemString& name() const { return name_; }
    const ProportionalDescription& description() const { return description_; }
    // The letter drawn for a character: its own, else the letter of code 0,
    // else an empty letter. Height and BaseWidth are resolved (never 0 unless
    // the whole letter is).
    Letter letter(char16_t c) const;
    const std::shared_ptr<lib3d::material::TextureSimpleRep>& texture() const { return texture_; }

private:
    FilesystemString name_;
    ProportionalDescription description_;
    std::shared_ptr<lib3d::material::TextureSimpleRep> texture_;
};

class GenericFontRep;

// "SymbolAtlas": the characters of the dictionary rendered from a TrueType
// description into one texture.
class SymbolAtlasRep {
public:
    // Where each character lies in the atlas (pixels, y downward from the
    // atlas's top) and how it sits on the pen; see TrueText::AtlasGlyph.
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int left = 0, top = 0;
        int advance26 = 0;
    };

    SymbolAtlasRep(const FilesystemString& name, std::string_view document);
    ~SymbolAtlasRep();

    const FilesystemString& name() const { return name_; }
    const FilesystemString& font_name() const { return font_name_; }
    const std::u16string& dictionary() const { return dictionary_; }
    const TrueType& truetype() const { return *truetype_; }
    // Null for a character not in the dictionary.
    const Glyph* glyph(char16_t c) const;
    // The atlas picture's size (powers of two).
    int atlas_width() const { return width_; }
    int atlas_height() const { return height_; }
    // The font's size, ascent and descent in pixels (the line box).
    float size() const;
    int descent() const { return descent_; }
    const std::shared_ptr<lib3d::material::TextureSimpleRep>& texture() const { return texture_; }
    // The atlas as drawn: width x height pixels, bytes B, G, R, A, rows top
    // first (tests and tools look at it).
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

private:
    FilesystemString name_;
    FilesystemString font_name_;
    std::u16string dictionary_;
    std::shared_ptr<GenericFontRep> font_;
    const TrueType* truetype_ = nullptr;
    std::map<char16_t, Glyph> glyphs_;
    int width_ = 0, height_ = 0, descent_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::shared_ptr<lib3d::material::TextureSimpleRep> texture_;
};

class GenericFontRep {
public:
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void Visit(TrueType& font) = 0;
        virtual void Visit(Proportional& font) = 0;
        virtual void Visit(SymbolAtlasRep& font) = 0;
    };

    // The resource of that name, loaded on first use and shared while
    // anyone holds it.
    static std::shared_ptr<GenericFontRep> share(const FilesystemString& name);
    // Loads without the cache.
    explicit GenericFontRep(const FilesystemString& name);
    ~GenericFontRep();
    GenericFontRep(const GenericFontRep&) = delete;
    GenericFontRep& operator=(const GenericFontRep&) = delete;

    const FilesystemString& name() const { return name_; }
    void accept(Visitor& visitor);
    // The kind held (exactly one is not null).
    TrueType* truetype() const { return truetype_.get(); }
    Proportional* proportional() const { return proportional_.get(); }
    SymbolAtlasRep* symbol_atlas() const { return symbol_atlas_.get(); }

private:
    FilesystemString name_;
    std::unique_ptr<TrueType> truetype_;
    std::unique_ptr<Proportional> proportional_;
    std::unique_ptr<SymbolAtlasRep> symbol_atlas_;
};

// The strict readers of the two XML kinds, over a whole document in memory
// (false when the root is another element or anything is rejected; the
// rejected name goes to the log).
bool read_truetype_description(std::string_view document, TrueTypeDescription& out,
                               const std::string& name = {});
bool read_proportional_description(std::string_view document, ProportionalDescription& out,
                                   const std::string& name = {});

} // namespace kesto::font
