#pragma once
// A TrueText test context: the DejaVu faces loaded once, fonts made from
// them, FreeType opened separately on the same file to give independent
// answers (advances, kerning, rendered glyphs), and helpers that draw a
// text into a bitmap and read its pixels.

#include "truetext/atlas.h"
#include "truetext/draw.h"
#include "truetext/font.h"
#include "truetext/layout.h"
#include "truetext/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace truetext_test {

using namespace TrueText;

inline std::vector<std::uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::shared_ptr<FaceImpl> LoadFace(const char* path) {
    MemoryStream stream(ReadFile(path));
    return std::make_shared<FaceImpl>(stream);
}

inline const std::shared_ptr<FaceImpl>& Regular() {
    static std::shared_ptr<FaceImpl> face = LoadFace(TRUETEXT_TEST_FACE);
    return face;
}

inline const std::shared_ptr<FaceImpl>& Bold() {
    static std::shared_ptr<FaceImpl> face = LoadFace(TRUETEXT_TEST_BOLD_FACE);
    return face;
}

inline std::shared_ptr<FontImpl> MakeFont(float size, Colour colour = {255, 0, 0, 0},
                                          const std::shared_ptr<FaceImpl>& face = Regular()) {
    auto font = std::make_shared<FontImpl>(face);
    font->SetSize(size);
    font->SetColour(colour);
    return font;
}

// A drawn bitmap in pixel format 0 (bytes B, G, R, A).
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (std::size_t(y) * width + x) * 4;
    }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    Target target() { return {bytes.data(), 0, width * 4, width, height}; }
};

inline Bitmap Draw(Text& text) {
    Bitmap b;
    b.width = text.GetMetrics().width;
    b.height = text.GetMetrics().height;
    b.bytes.assign(std::size_t(b.width) * b.height * 4, 0);
    text.Draw(b.target(), 0, 0);
    return b;
}

// FreeType on the same file, sized like the font under test.
class Reference {
public:
    Reference(const char* path, float size) {
        FT_Init_FreeType(&library_);
        FT_New_Face(library_, path, 0, &face_);
        FT_Set_Char_Size(face_, 0, FT_F26Dot6(size * 64 + 0.5f), 72, 72);
    }
    ~Reference() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    FT_Face face() const { return face_; }
    unsigned Index(char32_t c) const { return FT_Get_Char_Index(face_, c); }
    // 26.6, as TrueText loads glyphs (hinted outlines, no bitmaps).
    long Advance26(char32_t c) const {
        FT_Load_Glyph(face_, Index(c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        return face_->glyph->advance.x;
    }
    long Kerning26(char32_t a, char32_t b) const {
        FT_Vector k{0, 0};
        FT_Get_Kerning(face_, Index(a), Index(b), FT_KERNING_DEFAULT, &k);
        return k.x;
    }
    FT_BBox Box(char32_t c) const {
        FT_Load_Glyph(face_, Index(c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        FT_BBox box;
        FT_Outline_Get_CBox(&face_->glyph->outline, &box);
        return box;
    }
    // FreeType's own anti-aliased rendering of one glyph.
    FT_GlyphSlot Render(char32_t c) const {
        FT_Load_Glyph(face_, Index(c), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP);
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL);
        return face_->glyph;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

inline std::u16string U(const char* ascii) {
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

} // namespace truetext_test
