#pragma once
// Reading a whole document into a callback object, the framework's way: a
// file that cannot be opened, is malformed or is refused throws
// GluckBadResource(where, description, path); the parser's own words and the
// refused element's name are in the log.

#include "kesto/math.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/xml/object.h"

#include <string_view>

namespace game::detail {

void LoadDocument(const kesto::FilesystemString& path, std::string_view root_name,
                  kesto::xml::Object& object, const char* where, const char* description);

// The same over bytes in memory: false when refused or malformed.
bool ParseDocument(std::string_view bytes, std::string_view root_name, kesto::xml::Object& object,
                   const std::string& name);

// Four numbers separated by blanks or single commas.
bool ReadRectangle(std::string_view text, kesto::Rectf& out);

} // namespace game::detail
