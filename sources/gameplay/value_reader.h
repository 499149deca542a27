#pragma once
// Reading values out of level documents.
//
// Level files come from a 2D editor that writes every value as element text
// and keeps free-form settings in "CustomProperties" lists of
// <Property Name="k">v</Property> (or with the value inside a "string"
// child). Missing properties read as empty text and empty text as 0; text
// that is not a number also reads as 0. Missing required children and
// property lists throw kesto::Gluck; the level loader adds the file name.

#include "kesto/math.h"
#include "kesto/xml/document.h"

#include <string>
#include <string_view>

namespace tarbell {

class ValueReader {
public:
    using Node = kesto::xml::parser::Node;

    // The value of the first property of the node's "CustomProperties" named
    // exactly `name`, or "" when there is none.
    static std::string ReadCustomProperty(const Node& node, std::string_view name);
    static bool IsCustomPropertyExist(const Node& node, std::string_view name);
    // Integer grammar: "7.5" reads 7.
    static int ReadCustomInt(const Node& node, std::string_view name);
    static float ReadCustomFloat(const Node& node, std::string_view name);

    // The text of the named child, converted.
    static float ReadFloat(const Node& node, std::string_view childName);
    static std::string ReadString(const Node& node, std::string_view childName);
    // The named child's "X" and "Y" children as reals.
    static kesto::Vector2f ReadVector2(const Node& node, std::string_view childName);

    // Text conversions used above (0 for text that is not a number).
    static int ToInt(std::string_view text);
    static float ToFloat(std::string_view text);

private:
    static Node CheckNodeForNull(const Node& node, std::string_view childName);
    static Node FindProperty(const Node& node, std::string_view name, const char* where);
};

} // namespace tarbell
