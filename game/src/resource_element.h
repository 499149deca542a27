#pragma once
// The small "Resource" element used all over the framework's documents: one
// attribute "Path" naming a file as the file system knows it.

#include "kesto/xml/fields.h"

#include <string>

namespace game::detail {

struct ResourceDef {
    std::string path;
    bool given = false;
};

inline const kesto::xml::Fields<ResourceDef>& resource_fields() {
    static const kesto::xml::Fields<ResourceDef> table =
        kesto::xml::Fields<ResourceDef>().attribute("Path", [](ResourceDef& r, std::string_view v) {
            r.path.assign(v);
            r.given = true;
            return true;
        });
    return table;
}

// An element whose only content is one "Resource" child (ScreenFlow,
// Strings, Cursor, a flow entry's Screen, ...).
struct ResourceHolder {
    ResourceDef resource;
};

inline const kesto::xml::Fields<ResourceHolder>& resource_holder_fields() {
    static const kesto::xml::Fields<ResourceHolder> table =
        kesto::xml::Fields<ResourceHolder>().child("Resource", &ResourceHolder::resource,
                                                   resource_fields());
    return table;
}

} // namespace game::detail
