/*
 * Implements ValueReader on the engine's XML node view. A custom property is found by its Name
 * attribute inside the required CustomProperties child, read as text, and converted with the
 * engine's convert, falling back to 0. Required children are fetched through CheckNodeForNull,
 * which throws with the child's name.
 */
#include "gameplay/value_reader.h"

#include "kesto/gluck.h"
#include "kesto/xml/convert.h"

namespace tarbell {

namespace {

// An element written as <X/> or <X></X> holds no text; the document view
// treats that as an error, but an empty property is simply an empty value.
std::string TextOrEmpty(const kesto::xml::parser::Node& node) {
    // Only a leaf element gets the empty fallback; an element with children still lets any
    // GetValue error through.
    if (node.GetChildren().empty()) {
        try {
            return node.GetValue();
        } catch (const kesto::Gluck&) {
            return {};
        }
    }
    return node.GetValue();
}

} // namespace

// The where label names the public caller in the thrown error. A missing list throws even when the
// caller only asks whether a property exists.
ValueReader::Node ValueReader::FindProperty(const Node& node, std::string_view name,
                                            const char* where) {
    Node list = node.GetChild("CustomProperties");
    if (!list)
        throw kesto::Gluck(where, "Unable to find CustomProperties");
    for (const Node& property : list.GetChildren("Property"))
        if (property.GetAttribute("Name") == name)
            return property;
    return Node();
}

std::string ValueReader::ReadCustomProperty(const Node& node, std::string_view name) {
    Node property = FindProperty(node, name, "ValueReader::ReadCustomProperty");
    if (!property)
        return {};
    // A "string" child, when present, holds the value; otherwise the property's own text is read.
    if (Node inner = property.GetChild("string"))
        return TextOrEmpty(inner);
    return TextOrEmpty(property);
}

bool ValueReader::IsCustomPropertyExist(const Node& node, std::string_view name) {
    return !FindProperty(node, name, "ValueReader::IsCustomPropertyExist").is_null();
}

int ValueReader::ToInt(std::string_view text) {
    int value = 0;
    // Empty text returns 0 at once, before convert is tried; a failed conversion also gives 0
    // rather than a partial value.
    if (text.empty() || !kesto::xml::convert(text, value))
        return 0;
    return value;
}

float ValueReader::ToFloat(std::string_view text) {
    float value = 0;
    if (text.empty() || !kesto::xml::convert(text, value))
        return 0;
    return value;
}

// Goes through the text form, so a missing property and "abc" both read 0.
int ValueReader::ReadCustomInt(const Node& node, std::string_view name) {
    return ToInt(ReadCustomProperty(node, name));
}

float ValueReader::ReadCustomFloat(const Node& node, std::string_view name) {
    return ToFloat(ReadCustomProperty(node, name));
}

ValueReader::Node ValueReader::CheckNodeForNull(const Node& node, std::string_view childName) {
    Node child = node.GetChild(childName);
    if (!child)
        throw kesto::Gluck("ValueReader::CheckNodeForNull",
                           "Unable to find node " + std::string(childName));
    return child;
}

float ValueReader::ReadFloat(const Node& node, std::string_view childName) {
    return ToFloat(CheckNodeForNull(node, childName).GetValue());
}

std::string ValueReader::ReadString(const Node& node, std::string_view childName) {
    return CheckNodeForNull(node, childName).GetValue();
}

kesto::Vector2f ValueReader::ReadVector2(const Node& node, std::string_view childName) {
    Node child = CheckNodeForNull(node, childName);
    // X and Y are required children of the named child, and either one missing throws.
    return {ReadFloat(child, "X"), ReadFloat(child, "Y")};
}

} // namespace tarbell
