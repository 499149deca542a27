/*
 * Named string values with typed reads, filled from XML "Property" elements. Get, GetBool, GetInt
 * and GetDouble return the caller's fallback when the name is missing. The typed getters also
 * return it when kesto::xml::convert rejects the stored text. PropertiesLoader reads each
 * element's Name and Value attributes through one static field table and stores only elements that
 * supplied a Name.
 */
#include "game/properties.h"

#include "kesto/xml/convert.h"
#include "kesto/xml/fields.h"

namespace game {

std::string Properties::Get(std::string_view name, std::string_view fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::string(fallback) : it->second;
}

bool Properties::GetBool(std::string_view name, bool fallback) const {
    auto it = values_.find(name);
    bool value = fallback;
    // A present value that fails to convert, e.g. "abc" for GetInt, gives the fallback rather than
    // a partial result.
    if (it == values_.end() || !kesto::xml::convert(it->second, value))
        return fallback;
    return value;
}

int Properties::GetInt(std::string_view name, int fallback) const {
    auto it = values_.find(name);
    int value = fallback;
    if (it == values_.end() || !kesto::xml::convert(it->second, value))
        return fallback;
    return value;
}

double Properties::GetDouble(std::string_view name, double fallback) const {
    auto it = values_.find(name);
    double value = fallback;
    if (it == values_.end() || !kesto::xml::convert(it->second, value))
        return fallback;
    return value;
}

namespace {

struct PropertyDef {
    std::string name;
    std::string value;
    // Set only by the Name setter, so Name="" still counts as named while an element without the
    // attribute is skipped.
    bool named = false;
};

const kesto::xml::Fields<PropertyDef>& property_fields() {
    static const kesto::xml::Fields<PropertyDef> table =
        kesto::xml::Fields<PropertyDef>()
            .attribute("Name",
                       [](PropertyDef& p, std::string_view v) {
                           p.name.assign(v);
                           p.named = true;
                           return true;
                       })
            .attribute("Value", &PropertyDef::value);
    return table;
}

} // namespace

bool PropertiesLoader::OnNode(kesto::xml::Provider& provider, std::string_view name) {
    // Any element other than "Property" is refused with false.
    if (name != "Property")
        return false;
    PropertyDef def;
    if (!kesto::xml::read_table(provider, def, property_fields()))
        return false;
    // A property without a Name is read and accepted, so parsing goes on, but it is not stored.
    if (def.named)
        target_.Set(std::move(def.name), std::move(def.value));
    return true;
}

} // namespace game
