#pragma once
// Word tables of the scene files' enumerated attributes.
//
// Each vocabulary has one table used for reading, writing and the error text
// that lists the accepted words. Words match byte for byte: a lowercase
// "center" is not "CENTER". Where a value has two spellings ("MIDDLE" and
// "VA_MIDDLE"), both read the same and the first one is written back.
// The first value of each enumeration is its default.

#include "kesto/enum_table.h"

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

// The engine's word table (kesto/enum_table.h), named here as the scene
// readers have always named it.
using kesto::EnumTable;
using kesto::EnumWord;
using kesto::bad_word_text;

const EnumTable<Align>& align_words();
const EnumTable<Alignment>& alignment_words();
const EnumTable<VAlignment>& valignment_words();
const EnumTable<LayoutRules>& layout_rules_words();
const EnumTable<Direction>& direction_words();

// Reads a word; on failure logs bad_word_text (when the log exists) and
// answers false, so that the reader rejects the attribute.
bool log_bad_word(const std::string& line);
template <class E> bool read_word(const EnumTable<E>& table, std::string_view text, E& out) {
    if (table.read(text, out))
        return true;
    return log_bad_word(bad_word_text(table, text));
}

} // namespace kesto::lib3d::node
