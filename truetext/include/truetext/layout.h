#pragma once
// Splitting a string into breakable items, and the layout built from them.
//
// Rules cut a UTF-16 string into items: line breaks, runs of blanks and
// words (or, with the Japanese rules, single characters). BuildLayout
// measures the items glyph by glyph with kerning, fills lines up to a
// maximum width and aligns them. Line k has its top at y = k x pitch and its
// baseline at y = (k + 1) x pitch, y downward.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TrueText {

class FontImpl;

struct TextItem {
    bool newline = false;
    bool space = false;
    std::size_t first = 0; // the first character's position
    std::size_t count = 0; // characters covered; the next item starts at first + count
    bool operator==(const TextItem&) const = default;
};

class Rules {
public:
    virtual ~Rules() = default;
    // The item that starts at position (which must be inside the text).
    virtual TextItem Next(std::u16string_view text, std::size_t position) const = 0;

    // The two process-wide rule sets.
    static const Rules& Default();
    static const Rules& Japanese();
};

// The 22 characters that never begin a line under the Japanese rules.
bool IsNoLineStart(char16_t c);

// One item placed on a line. A space has no glyphs and xOffset 0.
//
// Words sit on the line by their pen advance, not by their ink: the next
// item starts where the pen stopped, so the blank between two words is the
// space's own advance plus the letters' side bearings, the same for every
// pair of words. (Placing words by their ink width would eat the bearings
// and, for letters that overhang, the space itself.)
struct PlacedItem {
    bool space = false;
    int width = 0;     // pixels: the ink box's width (a space: its advance)
    int advance = 0;   // pixels the item moves the pen; what the line counts
    int inkHeight = 0; // pixels
    int descent = 0;   // pixels below the baseline
    int ascent = 0;    // pixels above the baseline
    int xOffset = 0;   // pixels from the running x to the ink's left edge
    // A word's glyphs: their x positions (pixels, relative to the item, the
    // line's alignment shift included) and their glyph indices in the face.
    std::vector<int> glyphX;
    std::vector<unsigned> glyphIndex;
};

struct Line {
    int width = 0; // pixels
    std::vector<PlacedItem> items;
};

struct Layout {
    std::u16string text;
    int pitch = 0; // the font size truncated
    std::vector<Line> lines;
    // A number no other layout of this process has; drawers use it to know
    // whether spans they keep belong to this layout.
    std::uint64_t serial = 0;
};

// Measures one word item: glyph positions with kerning, the ink box, width,
// descent, ascent, xOffset and the pen's advance (see PlacedItem).
PlacedItem MeasureWord(const FontImpl& font, std::u16string_view text, const TextItem& item);
// A space item: count x the advance of U+0020 in whole pixels, or 0 when
// the run starts with a soft hyphen.
PlacedItem MeasureSpace(const FontImpl& font, std::u16string_view text, const TextItem& item);

// Line filling and alignment (0 left, 1 centre, 2 right). A line's width is
// the sum of its items' advances. A negative maxWidth sets no limit.
Layout BuildLayout(const FontImpl& font, std::u16string_view text, int maxWidth, int alignment,
                   const Rules& rules);

} // namespace TrueText
