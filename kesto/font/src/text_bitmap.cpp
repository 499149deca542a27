// One TrueType text as the bitmap its texture receives.

#include "kesto/font/text_bitmap.h"

#include "kesto/font/font.h"
#include "kesto/gluck.h"
#include "kesto/pictureformat/picture.h"
#include "truetext/atlas.h"
#include "truetext/text.h"

#include <cstring>

namespace kesto::font {

// Example: width 100, height 30, baseline 20 and size 24.6 give padding 4 (4.6 truncated), a 128 x
// 64 texture (34 rounded up), and uv extent (0.78125, 0.53125).
TextTextureLayout text_texture_layout(int width, int height, int baseline, float font_size) {
    TextTextureLayout layout;
    // A baseline at or below the font size needs no padding, so the result is clamped at zero.
    layout.padding = std::max(0, static_cast<int>(font_size - static_cast<float>(baseline)));
    layout.texture_width = TrueText::NextPowerOfTwo(width);
    layout.texture_height = TrueText::NextPowerOfTwo(height + layout.padding);
    layout.uv_extent = {static_cast<float>(width) / static_cast<float>(layout.texture_width),
                        static_cast<float>(height + layout.padding) /
                            static_cast<float>(layout.texture_height)};
    return layout;
}

TextBitmap render_text(const TrueType& font, std::u16string_view text,
                       const TextSettings& settings) {
    constexpr const char* place = "kesto::lib3d::node::TrueTypeTextImpl::on_change_text";
    TextBitmap bitmap;
    try {
        TrueText::Text laid(font.font(), settings.alignment);
        laid.SetText(std::u16string(text));
        // Zero leaves TrueText's own width limit in place.
        if (settings.max_width != 0)
            laid.SetMaxWidth(settings.max_width);
        if (settings.japanese)
            laid.SetRules(TrueText::Rules::Japanese());
        const TrueText::Metrics& m = laid.GetMetrics();
        bitmap.width = m.width;
        bitmap.height = m.height;
        bitmap.baseline = m.firstBaseline;
        bitmap.descent = m.descent;
        bitmap.lines = static_cast<int>(laid.GetLayout().lines.size());
        // The texture layout comes from the metrics before drawing, so the pixel buffer below is
        // sized to the whole power-of-two texture.
        bitmap.texture =
            text_texture_layout(m.width, m.height, m.firstBaseline, font.font()->Size());
        const int tw = bitmap.texture.texture_width, th = bitmap.texture.texture_height;
        // The product is taken in 64 bits so that a huge texture cannot overflow int before the
        // size check.
        if (std::int64_t(tw) * th > pictureformat::max_pixels)
            throw GluckBadResource(place, "text too large for a texture", font.name().str());
        bitmap.pixels.assign(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 4, 0);
        // Drawn at column 0, row padding, into the texture-sized buffer with a stride of tw times
        // 4.
        laid.Draw({bitmap.pixels.data(), 0, tw * 4, tw, th}, 0, bitmap.texture.padding);
    } catch (const TrueText::Error& e) {
        // Any TrueText failure, during layout or drawing, becomes a resource error naming the
        // font.
        throw GluckBadResource(place, e.what(), font.name().str());
    }
    return bitmap;
}

pictureformat::Picture picture_from_rows(int width, int height,
                                         const std::vector<std::uint8_t>& top_first,
                                         int total_height) {
    pictureformat::Picture picture;
    picture.format = pictureformat::format_bgra;
    pictureformat::Picture::Level level;
    level.width = width;
    level.height = total_height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    level.rows.assign(row * static_cast<std::size_t>(total_height), 0);
    // Source row y lands on row height-1-y, e.g. with height 3, row 0 goes to 2 and row 2 to 0;
    // rows from height up keep their zeros.
    for (int y = 0; y < height; ++y)
        std::memcpy(level.rows.data() + row * static_cast<std::size_t>(height - 1 - y),
                    top_first.data() + row * static_cast<std::size_t>(y), row);
    picture.levels.push_back(std::move(level));
    return picture;
}

} // namespace kesto::font
