// Splitting text into items: the default rules break at blanks, the
// Japanese rules between any two characters except before a character that
// may not begin a line.

#include "truetext/layout.h"

#include <algorithm>
#include <array>

namespace TrueText {
namespace {

constexpr char16_t kSoftHyphen = 0x00AD;

bool IsBreak(char16_t c) {
    return c == u'\n' || c == u'\r';
}
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == kSoftHyphen;
}

// Steps shared by both rule sets: a line break (CR LF counting as one), or a
// run of blanks. False when the item at position is neither.
bool BreakOrBlanks(std::u16string_view text, std::size_t position, TextItem& item) {
    const char16_t c = text[position];
    item.first = position;
    if (IsBreak(c)) {
        item.newline = true;
        item.count =
            c == u'\r' && position + 1 < text.size() && text[position + 1] == u'\n' ? 2 : 1;
        return true;
    }
    if (IsBlank(c)) {
        item.space = true;
        std::size_t end = position;
        while (end < text.size() && IsBlank(text[end]))
            ++end;
        item.count = end - position;
        return true;
    }
    return false;
}

class DefaultRules : public Rules {
public:
    TextItem Next(std::u16string_view text, std::size_t position) const override {
        TextItem item;
        if (BreakOrBlanks(text, position, item))
            return item;
        std::size_t end = position;
        while (end < text.size() && !IsBreak(text[end]) && !IsBlank(text[end]))
            ++end;
        item.count = end - position;
        return item;
    }
};

class JapaneseRules : public Rules {
public:
    TextItem Next(std::u16string_view text, std::size_t position) const override {
        TextItem item;
        if (BreakOrBlanks(text, position, item))
            return item;
        // One character, and the one after it when that one may not start a
        // line (only one is attached, however many follow).
        // A character beyond the 16-bit range (a surrogate pair) is one
        // character here too.
        std::size_t own = 1;
        if (text[position] >= 0xD800 && text[position] < 0xDC00 && position + 1 < text.size() &&
            text[position + 1] >= 0xDC00 && text[position + 1] < 0xE000)
            own = 2;
        const std::size_t next = position + own;
        item.count = own + (next < text.size() && IsNoLineStart(text[next]) ? 1 : 0);
        return item;
    }
};

constexpr std::array<char16_t, 22> kNoLineStart = {
    0x0021, 0x0029, 0x002C, 0x002D, 0x003A, 0x003B, 0x003F, 0x204F, 0x201D, 0x3001, 0x3002,
    0x300D, 0xFF01, 0xFF02, 0xFF07, 0xFF09, 0xFF0C, 0xFF0D, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F};

} // namespace

bool IsNoLineStart(char16_t c) {
    return std::find(kNoLineStart.begin(), kNoLineStart.end(), c) != kNoLineStart.end();
}

const Rules& Rules::Default() {
    static const DefaultRules rules;
    return rules;
}

const Rules& Rules::Japanese() {
    static const JapaneseRules rules;
    return rules;
}

} // namespace TrueText
