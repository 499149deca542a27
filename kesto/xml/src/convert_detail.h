#pragma once
// Internal entry points of the value conversions, for their tests.

#include <string_view>

namespace kesto::xml::detail {

// A real read into a float the long way only, in extended precision digit by
// digit: the reading every shortcut in convert() must agree with bit for bit.
bool convert_extended(std::string_view text, float& out);

} // namespace kesto::xml::detail
