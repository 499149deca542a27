// The process-wide FreeType library and cache manager ("src\ftcache.cpp" in
// error texts).

#include "ft_library.h"

namespace TrueText::detail {
namespace {

// The cache manager asks for a face by its identifier whenever it has none
// open (first use, or after it closed the face to stay within its limits):
// the identifier is the face's private part, which holds the file's bytes.
FT_Error RequestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
    auto* internal = static_cast<FaceImpl::Internal*>(id);
    return FT_New_Memory_Face(library, internal->bytes.data(),
                              static_cast<FT_Long>(internal->bytes.size()), 0, face);
}

// Limits: a screen shows a handful of faces and sizes; the glyph images of
// a few screens of text stay in 4 MB.
constexpr FT_UInt kMaxFaces = 8;
constexpr FT_UInt kMaxSizes = 32;
constexpr FT_ULong kMaxBytes = 4u << 20;

} // namespace

Library::Library() {
    TRUETEXT_CHECK(FT_Init_FreeType(&library), kFtCache);
    FT_Error error =
        FTC_Manager_New(library, kMaxFaces, kMaxSizes, kMaxBytes, RequestFace, nullptr, &manager);
    if (!error)
        error = FTC_CMapCache_New(manager, &cmaps);
    if (!error)
        error = FTC_ImageCache_New(manager, &images);
    if (error) {
        if (manager)
            FTC_Manager_Done(manager);
        FT_Done_FreeType(library);
        ThrowFreeTypeError(error, kFtCache, __LINE__);
    }
}

Library::~Library() {
    FTC_Manager_Done(manager); // also releases both caches
    FT_Done_FreeType(library);
}

std::shared_ptr<Library> Library::Instance() {
    // The static reference is dropped at exit; faces still alive then keep
    // the library until they go.
    static std::shared_ptr<Library> instance(new Library());
    return instance;
}

} // namespace TrueText::detail
