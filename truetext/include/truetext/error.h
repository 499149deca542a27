#pragma once
// The one exception type of TrueText.
//
// FreeType failures read "FreeType error: 0x%02X - <FreeType's text for the
// code> at <module>:<line>", where the module is one of "src\\Layouter.cpp",
// "src\\TextDrawer.cpp", "src\\OutlineDrawer.cpp", "src\\FaceImpl.cpp",
// "src\\FontImpl.cpp", "src\\ftcache.cpp", "src\\ftutils.cpp" or
// "src\\AtlasLayouter.cpp" (the names the engine's logs have always shown,
// whatever the file is called today). Other failures carry their own text.

#include <stdexcept>
#include <string>

namespace TrueText {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// FreeType's description of an error code ("Unknown error" for a code it
// does not list).
const char* FreeTypeErrorText(int code);
// The full text of a FreeType failure.
std::string FreeTypeErrorMessage(int code, const char* module, int line);
[[noreturn]] void ThrowFreeTypeError(int code, const char* module, int line);

} // namespace TrueText
