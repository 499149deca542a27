#pragma once
// Engine strings.
//
// Narrow strings hold UTF-8 bytes exactly as the data files store them; wide
// strings hold UTF-16. Both are plain standard strings: value semantics with
// the small-string optimisation serve the engine as well as shared storage
// would, without a reference count to keep right across threads.

#include <string>
#include <string_view>

namespace kesto {

template <class CharT> using BasicString = std::basic_string<CharT>;
using NarrowString = BasicString<char>;
using WideString = BasicString<char16_t>;

// UTF-8 -> UTF-16. Invalid UTF-8 throws kesto::Gluck with the given place
// and a description naming the byte offset of the fault.
WideString to_wide(std::string_view utf8, const char* where = "kesto::to_wide");
// UTF-16 -> UTF-8. Unpaired surrogates throw kesto::Gluck.
NarrowString to_narrow(std::u16string_view utf16, const char* where = "kesto::to_narrow");
// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// ASCII lower-casing; bytes of 0x80 and above are left as they are, so
// UTF-8 sequences pass through untouched.
NarrowString ascii_lower(std::string_view text);
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

} // namespace kesto
