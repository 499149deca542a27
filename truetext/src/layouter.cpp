// Measuring items and filling lines ("src\Layouter.cpp" in error texts).

#include "ft_library.h"
#include "truetext/layout.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace TrueText {
namespace {

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    // Serials start at 1 and are unique across threads; OutlineDrawer compares them to reuse spans
    // rendered for the same layout.
    return ++serial;
}

// The character at i (a surrogate pair read as one), and how many units it took.
char32_t CharacterAt(std::u16string_view text, std::size_t i, std::size_t end, std::size_t& units) {
    const char16_t c = text[i];
    units = 1;
    // Decodes a high surrogate followed by a low one before end: D83D DE00 gives 0x10000 + 0xF400
    // + 0x200 = 0x1F600. A lone surrogate comes back as itself, one unit long.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        units = 2;
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    return c;
}

FT_Pos Floor64(FT_Pos v) {
    // Rounds 26.6 down to a whole pixel, -65 giving -128; Ceil64 rounds up, 65 giving 128.
    return v & -64;
}
FT_Pos Ceil64(FT_Pos v) {
    return (v + 63) & -64;
}

} // namespace

PlacedItem MeasureWord(const FontImpl& font, std::u16string_view text, const TextItem& item) {
    FontImpl::Internal& glyphs = font.internal();
    const bool kerning = font.Face()->HasKerning();
    PlacedItem placed;
    FT_Pos penX = 0;
    // descent starts at 0, so a word with no ink below the baseline reports 0, never a negative.
    FT_Pos minX = LONG_MAX, minY = LONG_MAX, maxX = LONG_MIN, maxY = LONG_MIN, descent = 0;
    bool any = false;
    unsigned previous = 0;
    const std::size_t end = std::min(text.size(), item.first + item.count);
    for (std::size_t i = item.first, units = 1; i < end; i += units) {
        const char32_t c = CharacterAt(text, i, end, units);
        // Line breaks are skipped without resetting previous, so the characters on either side are
        // still kerned as a pair.
        if (c == U'\r' || c == U'\n')
            continue;
        const unsigned index = glyphs.Index(c);
        // Kerning applies only between two glyphs both found in the face; previous is 0 before the
        // first character.
        if (kerning && previous != 0 && index != 0) {
            // Kerning is scaled by the face's active size: look ours up (and
            // so activate it) right before asking.
            FT_Size size = glyphs.LookupSize(detail::kLayouter, __LINE__);
            FT_Vector delta{0, 0};
            TRUETEXT_CHECK(FT_Get_Kerning(size->face, previous, index, FT_KERNING_DEFAULT, &delta),
                           detail::kLayouter);
            penX += delta.x;
        }
        // The glyph's x is the pen after kerning, truncated to whole pixels.
        placed.glyphX.push_back(static_cast<int>(penX / 64));
        placed.glyphIndex.push_back(index);
        const detail::GlyphMetrics& m = glyphs.Metrics(index, detail::kLayouter);
        // Horizontal bounds include the pen position; vertical ones do not, since every glyph
        // shares the one baseline.
        minX = std::min(minX, Floor64(m.box.xMin) + penX);
        minY = std::min(minY, Floor64(m.box.yMin));
        maxX = std::max(maxX, Ceil64(m.box.xMax) + penX);
        maxY = std::max(maxY, Ceil64(m.box.yMax));
        descent = std::max(descent, -Floor64(m.box.yMin));
        any = true;
        // advance16 is 16.16; shifting by 10 gives 26.6 for the pen.
        penX += m.advance16 >> 10;
        previous = index;
    }
    if (any) {
        placed.width = static_cast<int>((maxX - minX) / 64);
        placed.inkHeight = static_cast<int>((maxY - minY) / 64);
        placed.descent = static_cast<int>(descent / 64);
        placed.ascent = static_cast<int>(maxY / 64);
        // xOffset is where the ink starts relative to the word's origin, which is negative when
        // the first glyph reaches left of it.
        placed.xOffset = static_cast<int>(minX / 64);
    }
    // Glyph positions are truncated to whole pixels, so the advance is too:
    // the next word then starts exactly one pen step after this one's last
    // glyph position, as a glyph within a word would.
    placed.advance = static_cast<int>(penX / 64);
    return placed;
}

PlacedItem MeasureSpace(const FontImpl& font, std::u16string_view text, const TextItem& item) {
    PlacedItem placed;
    placed.space = true;
    // An empty item or a soft hyphen (0x00AD) measures as a space of zero width.
    if (item.count == 0 || text[item.first] == 0x00AD)
        return placed;
    FontImpl::Internal& glyphs = font.internal();
    const detail::GlyphMetrics& m = glyphs.Metrics(glyphs.Index(U' '), detail::kLayouter);
    // The space advance is truncated to whole pixels before being multiplied: 4.5 pixels give 4,
    // so three spaces give 12.
    placed.width = static_cast<int>(item.count) * static_cast<int>(m.advance16 / 65536);
    placed.advance = placed.width;
    return placed;
}

Layout BuildLayout(const FontImpl& font, std::u16string_view text, int maxWidth, int alignment,
                   const Rules& rules) {
    Layout layout;
    layout.text = std::u16string(text);
    layout.pitch = static_cast<int>(font.Size());
    layout.serial = NextSerial();
    // A layout always has at least one line, even for empty text.
    layout.lines.emplace_back();
    std::size_t position = 0;
    while (position < text.size()) {
        const TextItem item = rules.Next(text, position);
        // Taking at least one unit makes sure the loop advances even on an empty item.
        position = item.first + std::max<std::size_t>(item.count, 1);
        if (item.newline) {
            layout.lines.emplace_back();
            continue;
        }
        PlacedItem placed =
            item.space ? MeasureSpace(font, text, item) : MeasureWord(font, text, item);
        for (;;) {
            Line& line = layout.lines.back();
            // A negative limit means no wrapping; otherwise an item fits only if the line stays
            // strictly below the limit.
            if (maxWidth < 0 || line.width + placed.advance < maxWidth) {
                line.width += placed.advance;
                line.items.push_back(std::move(placed));
                break;
            }
            if (line.width == 0) {
                // Wider than the limit on its own: it stands alone.
                line.width += placed.advance;
                line.items.push_back(std::move(placed));
                // The next item starts on a fresh line after an oversize one.
                layout.lines.emplace_back();
                break;
            }
            // The item did not fit on a line already holding something: a new line is opened and
            // the loop tries again, where it either fits or stands alone.
            layout.lines.emplace_back();
            if (placed.space)
                break; // a blank at a break disappears
        }
    }
    int widest = 0;
    for (const Line& line : layout.lines)
        widest = std::max(widest, line.width);
    for (Line& line : layout.lines) {
        // Alignment 1 centres and 2 right-aligns against the widest line, any other value leaves
        // lines at the left: widest 100 and width 60 centred shift by 20. Only glyphX moves;
        // line.width stays as it was.
        const int shift = alignment == 1   ? (widest - line.width) / 2
                          : alignment == 2 ? widest - line.width
                                           : 0;
        if (shift == 0)
            continue;
        for (PlacedItem& placed : line.items)
            for (int& x : placed.glyphX)
                x += shift;
    }
    return layout;
}

} // namespace TrueText
