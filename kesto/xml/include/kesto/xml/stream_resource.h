#pragma once
// The streaming reader over the libxml2 text reader.
//
// Usage, the pattern of every engine loader:
//
//     MyThing thing;
//     kesto::xml::load_object("data/thing.xml", "Thing", thing,
//                             "MyThing::load", "Failed to load thing resource");
//
// which opens the resource, wraps the object in a Root expecting "Thing",
// parses, and throws GluckBadResource(where, message, name) when the name is
// missing or anything was rejected. Malformed XML throws Gluck with place
// "kesto::xml::StreamResourceImpl::ParseObject" and the text
// "Libxml2 refused to parse document: " plus libxml2's last message, the
// resource name and line, and libxml2's first message when that differs
// (the first usually names the real fault).
//
// A rejected attribute or element is written to the log on a line of its
// own; each enclosing element then refuses in turn, so the lines that follow
// lead back to the root.
//
// libxml2 never touches the network here, and nothing it says reaches
// standard error: its messages are kept per thread for the Gluck text, so
// the background loader may parse while the main thread does.

#include "kesto/resource/filesystem_string.h"
#include "kesto/xml/object.h"

#include <memory>

namespace kesto::resource {
class Resource;
}

namespace kesto::xml {

class StreamResource {
public:
    explicit StreamResource(std::unique_ptr<resource::Resource> stream);
    ~StreamResource();

    // Parses the whole document into object (normally a Root). False at once
    // when there is no stream.
    bool ParseObject(Object& object);

private:
    std::unique_ptr<resource::Resource> stream_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Opens name through create_resource and parses it into Root(object,
// root_name). Throws GluckBadResource(where, message, name) when the name
// cannot be opened or the load is rejected.
void load_object(const FilesystemString& name, std::string_view root_name, Object& object,
                 const char* where, const char* message);

// The same over bytes already in memory (tests, tools, fuzzing); returns
// false instead of throwing on rejection. Malformed XML still throws Gluck.
bool parse_memory(std::string_view bytes, std::string_view root_name, Object& object,
                  std::string name = {});

} // namespace kesto::xml
