/*
 * Wraps the framework's XML loaders so that a parse failure reported by the stream reader is
 * logged, then becomes a GluckBadResource carrying the caller's place, text and path
 * (LoadDocument) or a false return (ParseDocument). ReadRectangle reads four floats from attribute
 * text.
 */
#include "load.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/xml/convert.h"
#include "kesto/xml/stream_resource.h"

#include <string>

namespace game::detail {

void LoadDocument(const kesto::FilesystemString& path, std::string_view root_name,
                  kesto::xml::Object& object, const char* where, const char* description) {
    // Only a Gluck whose where() names the stream reader's ParseObject is translated;
    // GluckBadResource and every other Gluck pass unchanged, so errors thrown by callback objects
    // keep their own place.
    try {
        kesto::xml::load_object(path, root_name, object, where, description);
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& gluck) {
        if (gluck.where() != "kesto::xml::StreamResourceImpl::ParseObject")
            throw;
        kesto::logs::log_if_exists(gluck.description() + "\n");
        throw kesto::GluckBadResource(where, description, path.str());
    }
}

bool ParseDocument(std::string_view bytes, std::string_view root_name, kesto::xml::Object& object,
                   const std::string& name) {
    try {
        return kesto::xml::parse_memory(bytes, root_name, object, name);
    } catch (const kesto::GluckBadResource&) {
        throw;
    } catch (const kesto::Gluck& gluck) {
        if (gluck.where() != "kesto::xml::StreamResourceImpl::ParseObject")
            throw;
        kesto::logs::log_if_exists(gluck.description() + "\n");
        return false;
    }
}

bool ReadRectangle(std::string_view text, kesto::Rectf& out) {
    float values[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
        // A comma is taken only between numbers and only once, and after it only spaces and tabs
        // are skipped. Example: "1, 2,3 4" reads 1, 2, 3, 4, while "1,,2,3" fails because the
        // second comma leaves an empty token.
        if (i > 0 && at < text.size() && text[at] == ',') {
            ++at;
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
                ++at;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '\t' &&
               text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end == at || !kesto::xml::convert(text.substr(at, end - at), values[i]))
            return false;
        at = end;
    }
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    // Anything but whitespace after the fourth number fails, a trailing comma included; out is
    // written only on success.
    if (at != text.size())
        return false;
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

} // namespace game::detail
