// Faces ("src\FaceImpl.cpp" in error texts).

#include "ft_library.h"

#include <cstring>

namespace TrueText {
namespace {

std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | std::uint32_t(b[at + 3]);
}

// FreeType reads the tables of a face lazily and forgives a table that runs
// past the end of the file until a glyph needs it. A face file cut short
// (an interrupted copy) is refused here, at once, instead of failing on
// some later glyph: every table of a plain TrueType or OpenType file must
// lie inside the file.
bool TablesInsideFile(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 12)
        return false;
    const std::uint32_t version = ReadU32(bytes, 0);
    const bool sfnt = version == 0x00010000u || version == 0x4F54544Fu /* OTTO */ ||
                      version == 0x74727565u /* true */;
    if (!sfnt)
        return true; // a collection or another format: FreeType's own checks hold
    const std::size_t tables = std::size_t(bytes[4]) << 8 | bytes[5];
    if (12 + 16 * tables > bytes.size())
        return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        const std::uint64_t offset = ReadU32(bytes, record + 8);
        const std::uint64_t length = ReadU32(bytes, record + 12);
        if (offset + length > bytes.size())
            return false;
    }
    return true;
}

} // namespace

FaceImpl::FaceImpl(Stream& stream) : internal_(std::make_unique<Internal>()) {
    internal_->library = detail::Library::Instance();
    internal_->bytes = stream.ReadAll();
    if (!TablesInsideFile(internal_->bytes))
        ThrowFreeTypeError(FT_Err_Invalid_Table, detail::kFaceImpl, __LINE__);
    FT_Face face = nullptr;
    FT_Error error = FTC_Manager_LookupFace(internal_->library->manager, internal_->id(), &face);
    if (error) {
        FTC_Manager_RemoveFaceID(internal_->library->manager, internal_->id());
        ThrowFreeTypeError(error, detail::kFaceImpl, __LINE__);
    }
    if (!FT_IS_SCALABLE(face)) {
        FTC_Manager_RemoveFaceID(internal_->library->manager, internal_->id());
        throw Error("Invalid font format - couldn't locate outline for glyph");
    }
    internal_->kerning = FT_HAS_KERNING(face);
    internal_->family = face->family_name ? face->family_name : "";
    if (face->style_name)
        internal_->family += std::string(" ") + face->style_name;
}

FaceImpl::~FaceImpl() {
    // Closes the face and drops every size and glyph cached for it.
    FTC_Manager_RemoveFaceID(internal_->library->manager, internal_->id());
}

bool FaceImpl::HasKerning() const {
    return internal_->kerning;
}

std::string FaceImpl::FamilyName() const {
    return internal_->family;
}

} // namespace TrueText
