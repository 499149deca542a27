/*
 * Converts between UTF-8 and UTF-16 through the utf8 library, turning invalid input into a Gluck
 * tagged with the caller's place, and validates or ASCII-lowercases byte strings.
 */
#include "kesto/text.h"

#include "kesto/gluck.h"

#include <utf8.h>

namespace kesto {

WideString to_wide(std::string_view utf8, const char* where) {
    // Validating first lets the unchecked converter run; the error gives the offset of the first
    // bad sequence, e.g. 3 when the fourth byte starts it.
    auto bad = utf8::find_invalid(utf8.begin(), utf8.end());
    if (bad != utf8.end())
        throw Gluck(where, "invalid UTF-8 at byte " + std::to_string(bad - utf8.begin()));
    WideString out;
    out.reserve(utf8.size());
    utf8::unchecked::utf8to16(utf8.begin(), utf8.end(), std::back_inserter(out));
    return out;
}

NarrowString to_narrow(std::u16string_view utf16, const char* where) {
    NarrowString out;
    out.reserve(utf16.size());
    try {
        utf8::utf16to8(utf16.begin(), utf16.end(), std::back_inserter(out));
    } catch (const utf8::exception& e) {
        throw Gluck(where, std::string("invalid UTF-16: ") + e.what());
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) { return utf8::is_valid(bytes.begin(), bytes.end()); }

NarrowString ascii_lower(std::string_view text) {
    NarrowString out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

} // namespace kesto
