#pragma once
// FreeType state shared inside TrueText: the library, the cache manager with
// its character-map and glyph-image caches, and the private parts of faces
// and fonts.
//
// Glyphs handed out by the image cache belong to the cache and may be
// flushed by the next cache call, so every user finishes with one glyph
// before it looks up the next.

#include "truetext/error.h"
#include "truetext/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace TrueText::detail {

// The module names of error texts.
inline constexpr const char* kLayouter = "src\\Layouter.cpp";
inline constexpr const char* kTextDrawer = "src\\TextDrawer.cpp";
inline constexpr const char* kOutlineDrawer = "src\\OutlineDrawer.cpp";
inline constexpr const char* kFaceImpl = "src\\FaceImpl.cpp";
inline constexpr const char* kFontImpl = "src\\FontImpl.cpp";
inline constexpr const char* kFtCache = "src\\ftcache.cpp";
inline constexpr const char* kFtUtils = "src\\ftutils.cpp";
inline constexpr const char* kAtlasLayouter = "src\\AtlasLayouter.cpp";

inline void Check(FT_Error error, const char* module, int line) {
    if (error != 0)
        ThrowFreeTypeError(error, module, line);
}
#define TRUETEXT_CHECK(call, module) ::TrueText::detail::Check((call), (module), __LINE__)

// Glyphs are loaded as hinted outlines: embedded bitmaps are never used,
// since every layer (outline, shadow) needs the outline.
inline constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;

class Library {
public:
    // The process's library; faces hold it so that it outlives them all.
    static std::shared_ptr<Library> Instance();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_CMapCache cmaps = nullptr;
    FTC_ImageCache images = nullptr;

private:
    Library();
};

// Glyph-box and advance of one glyph at a font's size.
struct GlyphMetrics {
    FT_BBox box{};        // 26.6, the outline's control box
    FT_Pos advance16 = 0; // 16.16
};

} // namespace TrueText::detail

namespace TrueText {

struct FaceImpl::Internal {
    std::shared_ptr<detail::Library> library;
    std::vector<std::uint8_t> bytes; // the face file, alive while FreeType may reopen it
    bool kerning = false;
    std::string family;
    FTC_FaceID id() { return static_cast<FTC_FaceID>(this); }
};

struct FontImpl::Internal {
    explicit Internal(FaceImpl& face);
    ~Internal();

    FaceImpl& face;
    detail::Library& library;
    FTC_ScalerRec scaler{};

    // The size object (activated on its face, as kerning needs).
    FT_Size LookupSize(const char* module, int line);
    // The glyph index of a character (0: not in the face).
    unsigned Index(char32_t c);
    // Box and advance, kept per glyph index for the current size.
    const detail::GlyphMetrics& Metrics(unsigned index, const char* module);
    // The cached outline glyph (valid until the next cache call). Error when
    // the glyph has no outline.
    FT_OutlineGlyph Glyph(unsigned index, const char* module);
    // The glyph stroked with the outline radius (owned here, kept).
    FT_OutlineGlyph Stroked(unsigned index, const char* module);

    void SetSize(float size);
    void SetOutlineRadius(FT_Fixed radius26);

    std::unordered_map<char32_t, unsigned> indices;
    std::unordered_map<unsigned, detail::GlyphMetrics> metrics;
    FT_Stroker stroker = nullptr;
    FT_Fixed radius = -1;
    std::unordered_map<unsigned, FT_Glyph> stroked;
};

} // namespace TrueText
