#pragma once
// Word tables of the scene files' enumerated attributes.
//
// Each vocabulary has one table used for reading, writing and the error text
// that lists the accepted words. Words match byte for byte: a lowercase
// "center" is not "CENTER". Where a value has two spellings ("MIDDLE" and
// "VA_MIDDLE"), both read the same and the first one is written back.
// The first value of each enumeration is its default.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace kesto::lib3d::node {

// "AlignX" and "AlignY" of Image, Animation2D and Gradient. One vocabulary for
// both axes: a horizontal alignment of "TOP" simply centres.
enum class Align { Center, Left, Right, Top, Bottom };
// Text "Alignment".
enum class Alignment { Left, Center, Right };
// Text "VAlignment".
enum class VAlignment { Top, Middle, BottomBaseline, BottomBlock };
// Text "LayoutRules".
enum class LayoutRules { Default, Japanese };
// Gradient "Direction": the way the colour runs from the start to the end value.
enum class Direction { Left, Right, Up, Down };

template <class E> struct EnumWord {
    std::string_view word;
    E value;
};

// One vocabulary: its attribute name (for messages) and its words in value
// order, alternative spellings after the preferred one.
template <class E> struct EnumTable {
    std::string_view name;
    std::span<const EnumWord<E>> words;

    bool read(std::string_view text, E& out) const {
        for (const auto& w : words)
            if (w.word == text) {
                out = w.value;
                return true;
            }
        return false;
    }
    // The preferred word of a value; empty for a value not in the table.
    std::string_view write(E value) const {
        for (const auto& w : words)
            if (w.value == value)
                return w.word;
        return {};
    }
    // "\"LEFT\", \"CENTER\", \"RIGHT\"": every accepted spelling.
    std::string list() const {
        std::string out;
        for (const auto& w : words) {
            if (!out.empty())
                out += ", ";
            out += '"';
            out += w.word;
            out += '"';
        }
        return out;
    }
};

const EnumTable<Align>& align_words();
const EnumTable<Alignment>& alignment_words();
const EnumTable<VAlignment>& valignment_words();
const EnumTable<LayoutRules>& layout_rules_words();
const EnumTable<Direction>& direction_words();

// The line logged when a word is not in its table, e.g.
// "\"center\" is not a valid Alignment; expected one of \"LEFT\", \"CENTER\", \"RIGHT\"\n".
template <class E> std::string bad_word_text(const EnumTable<E>& table, std::string_view text) {
    std::string out = "\"";
    out += text;
    out += "\" is not a valid ";
    out += table.name;
    out += "; expected one of ";
    out += table.list();
    out += "\n";
    return out;
}

// Reads a word; on failure logs bad_word_text (when the log exists) and
// answers false, so that the reader rejects the attribute.
bool log_bad_word(const std::string& line);
template <class E> bool read_word(const EnumTable<E>& table, std::string_view text, E& out) {
    if (table.read(text, out))
        return true;
    return log_bad_word(bad_word_text(table, text));
}

} // namespace kesto::lib3d::node
