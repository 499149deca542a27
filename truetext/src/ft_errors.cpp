// FreeType's error texts ("src\ftutils.cpp" in error texts).

#include "truetext/error.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace TrueText {
namespace {

struct ErrorText {
    int code;
    const char* text;
};

// FreeType's own list, expanded from its error definitions.
// clang-format off
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr ErrorText kErrorTexts[] =
#include FT_ERRORS_H
// clang-format on

} // namespace

const char* FreeTypeErrorText(int code) {
    for (const ErrorText& e : kErrorTexts)
        if (e.text != nullptr && e.code == code)
            return e.text;
    return "Unknown error";
}

std::string FreeTypeErrorMessage(int code, const char* module, int line) {
    char text[512];
    std::snprintf(text, sizeof text, "FreeType error: 0x%02X - %s at %s:%d", unsigned(code),
                  FreeTypeErrorText(code), module, line);
    return text;
}

void ThrowFreeTypeError(int code, const char* module, int line) {
    throw Error(FreeTypeErrorMessage(code, module, line));
}

} // namespace TrueText
