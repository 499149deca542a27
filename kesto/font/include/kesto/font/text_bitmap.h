#pragma once
// The bitmap of one TrueType text, exactly as a Text node's texture receives
// it (the node and `tarbell-tool text` both use this).
//
// The text is laid out with TrueText; its bitmap is width x height pixels
// with the first baseline `baseline` rows from its top. Above it go
// `padding` rows (the font size minus the baseline, when positive) so that
// the first baseline lies at least the font size below the texture's top;
// the texture is the padded block rounded up to powers of two, transparent
// black outside the text.

#include "kesto/math.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kesto::pictureformat {
struct Picture;
}

namespace kesto::font {

class TrueType;

struct TextSettings {
    int alignment = 0;     // 0 left, 1 centre, 2 right
    int max_width = 0;     // pixels; 0: no limit
    bool japanese = false; // the Japanese line-breaking rules
};

// The texture sizes of a text bitmap: padding rows above it, the power-of-
// two texture, and the texture coordinates of the padded block's far corner
// (w / texture width, (h + padding) / texture height).
struct TextTextureLayout {
    int padding = 0;
    int texture_width = 1, texture_height = 1;
    Vector2f uv_extent{1, 1};
};
TextTextureLayout text_texture_layout(int width, int height, int baseline, float font_size);

struct TextBitmap {
    int width = 0, height = 0; // the laid-out bitmap
    int baseline = 0;          // rows from the bitmap's top to the first baseline
    int descent = 0;           // rows from the last baseline to the bitmap's bottom
    int lines = 0;
    TextTextureLayout texture;
    // texture_width x texture_height pixels, bytes B, G, R, A, rows top
    // first; the text's top-left corner at column 0, row padding.
    std::vector<std::uint8_t> pixels;
};

// Lays out and draws. TrueText failures become GluckBadResource with place
// "kesto::lib3d::node::TrueTypeTextImpl::on_change_text", TrueText's text
// and the font's name.
TextBitmap render_text(const TrueType& font, std::u16string_view text,
                       const TextSettings& settings);

// A picture (format 0, one level) of width x total_height pixels from the
// first `height` rows of top_first (4 bytes a pixel, rows top first), stored
// bottom row first as textures expect: texture coordinate v = 0 is the last
// of those rows, and the rows from `height` up are transparent black.
pictureformat::Picture picture_from_rows(int width, int height,
                                         const std::vector<std::uint8_t>& top_first,
                                         int total_height);

} // namespace kesto::font
