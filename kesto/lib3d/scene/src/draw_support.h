#pragma once
// Small text readers and writers the node types' attribute tables share.

#include "kesto/lib3d/scene/vertex_cache.h"
#include "kesto/text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kesto::lib3d::node::detail {

// Reads count reals the way the scene files write vectors ("1,2,3,4",
// "1 2 3 4"): blanks before each number, one separator character after it.
bool read_reals(std::string_view text, std::span<float> out);

// The text of a "Text" attribute: the two-character sequences "\n" and "\t"
// stand for a line break and a tab. False for bytes that are not UTF-8.
bool read_escaped_text(std::string_view text, WideString& out);
// The inverse, for saving.
std::string write_escaped_text(const WideString& text);

// Float formatting for saved attributes ("%g" per number, blank separated).
std::string format_reals(std::span<const float> values);

} // namespace kesto::lib3d::node::detail
