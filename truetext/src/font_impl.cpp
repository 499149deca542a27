// Fonts and their glyph access ("src\FontImpl.cpp" in error texts).

#include "ft_library.h"

#include <cmath>

namespace TrueText {

// ---- the private part ---------------------------------------------------------

FontImpl::Internal::Internal(FaceImpl& face) : face(face), library(*face.internal().library) {
    // Width 0 makes the width follow the height, and pixel 0 means the height is in 26.6 points at
    // 72 dpi, which equals pixels at that resolution.
    scaler.face_id = face.internal().id();
    scaler.width = 0;
    scaler.height = 0;
    scaler.pixel = 0;
    scaler.x_res = 72;
    scaler.y_res = 72;
}

FontImpl::Internal::~Internal() {
    // Only the stroked glyphs are owned here; glyphs from the image cache belong to the cache.
    for (auto& [index, glyph] : stroked)
        FT_Done_Glyph(glyph);
    if (stroker)
        FT_Stroker_Done(stroker);
}

FT_Size FontImpl::Internal::LookupSize(const char* module, int line) {
    FT_Size size = nullptr;
    detail::Check(FTC_Manager_LookupSize(library.manager, &scaler, &size), module, line);
    return size;
}

// Misses are cached too, as index 0, so a character absent from the face is looked up in the
// character-map cache only once.
unsigned FontImpl::Internal::Index(char32_t c) {
    auto it = indices.find(c);
    if (it != indices.end())
        return it->second;
    // -1: the face's selected character map (Unicode whenever the face has one).
    const unsigned index = FTC_CMapCache_Lookup(library.cmaps, scaler.face_id, -1, FT_UInt32(c));
    indices.emplace(c, index);
    return index;
}

FT_OutlineGlyph FontImpl::Internal::Glyph(unsigned index, const char* module) {
    FT_Glyph glyph = nullptr;
    detail::Check(FTC_ImageCache_LookupScaler(library.images, &scaler, detail::kLoadFlags, index,
                                              &glyph, nullptr),
                  module, __LINE__);
    // The glyph belongs to the image cache, so callers must finish with it before their next cache
    // call.
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        throw Error("Invalid font format - couldn't locate outline for glyph");
    return reinterpret_cast<FT_OutlineGlyph>(glyph);
}

const detail::GlyphMetrics& FontImpl::Internal::Metrics(unsigned index, const char* module) {
    auto it = metrics.find(index);
    if (it != metrics.end())
        return it->second;
    // The box and advance are copied into the map, so they stay valid after the cache flushes the
    // glyph; SetSize clears them.
    FT_OutlineGlyph glyph = Glyph(index, module);
    detail::GlyphMetrics m;
    FT_Outline_Get_CBox(&glyph->outline, &m.box);
    m.advance16 = glyph->root.advance.x;
    return metrics.emplace(index, m).first->second;
}

FT_OutlineGlyph FontImpl::Internal::Stroked(unsigned index, const char* module) {
    auto it = stroked.find(index);
    if (it != stroked.end())
        return reinterpret_cast<FT_OutlineGlyph>(it->second);
    FT_Glyph copy = nullptr;
    // The cache's glyph is copied because stroking with destroy set replaces the glyph passed in,
    // which must not happen to a cache-owned glyph.
    detail::Check(FT_Glyph_Copy(&Glyph(index, module)->root, &copy), module, __LINE__);
    const FT_Error error = FT_Glyph_Stroke(&copy, stroker, 1);
    if (error) {
        FT_Done_Glyph(copy);
        detail::Check(error, module, __LINE__);
    }
    if (copy->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(copy);
        throw Error("Invalid font format - couldn't locate outline for glyph");
    }
    stroked.emplace(index, copy);
    return reinterpret_cast<FT_OutlineGlyph>(copy);
}

void FontImpl::Internal::SetSize(float size) {
    // The size is turned into 26.6 and rounded: 12.5 becomes 800.
    scaler.height = static_cast<FT_UInt>(std::lround(double(size) * 64.0));
    metrics.clear();
    for (auto& [index, glyph] : stroked)
        FT_Done_Glyph(glyph);
    stroked.clear();
    // Looking the size up at once makes a size the face cannot provide throw here and not at the
    // first glyph.
    LookupSize(detail::kFontImpl, __LINE__);
}

void FontImpl::Internal::SetOutlineRadius(FT_Fixed radius26) {
    // The stroker is created on the first call even when the radius is unchanged.
    if (!stroker)
        detail::Check(FT_Stroker_New(library.library, &stroker), detail::kFontImpl, __LINE__);
    // An unchanged radius keeps the stroked glyphs already cached.
    if (radius26 == radius)
        return;
    radius = radius26;
    // Round caps and joins; a miter limit of 1.0 (16.16) is never used by
    // round joins but is part of the stroke's definition.
    FT_Stroker_Set(stroker, radius26, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0x10000);
    // Glyphs stroked at the old radius no longer match and are freed.
    for (auto& [index, glyph] : stroked)
        FT_Done_Glyph(glyph);
    stroked.clear();
}

// ---- FontImpl -------------------------------------------------------------------

FontImpl::FontImpl(std::shared_ptr<FaceImpl> face)
    : face_(std::move(face)), internal_(std::make_unique<Internal>(*face_)) {
    SetSize(size_);
}

FontImpl::~FontImpl() = default;

void FontImpl::SetSize(float size) {
    // The negated test also rejects NaN.
    if (!(size > 0) || size > 4096)
        ThrowFreeTypeError(FT_Err_Invalid_Pixel_Size, detail::kFontImpl, __LINE__);
    size_ = size;
    internal_->SetSize(size);
}

void FontImpl::SetOutline(const OutlineEffect& outline) {
    outline_ = outline;
    // The pixel width becomes 26.6, so 1.5 becomes 96; disabling the outline keeps the stroker,
    // its radius and its glyphs.
    if (outline.enabled)
        internal_->SetOutlineRadius(static_cast<FT_Fixed>(outline.width * 64.0f));
}

int FontImpl::MaxAdvance() const {
    FT_Size size = internal_->LookupSize(detail::kFontImpl, __LINE__);
    return static_cast<int>(size->metrics.max_advance / 64);
}

int FontImpl::Ascender() const {
    FT_Size size = internal_->LookupSize(detail::kFontImpl, __LINE__);
    // The 26.6 ascender is rounded up to whole pixels: 700 gives 11.
    return static_cast<int>((size->metrics.ascender + 63) / 64);
}

int FontImpl::Descender() const {
    FT_Size size = internal_->LookupSize(detail::kFontImpl, __LINE__);
    // The descender is negative in FreeType, so it is negated and rounded up to a positive pixel
    // count.
    return static_cast<int>((-size->metrics.descender + 63) / 64);
}

} // namespace TrueText
