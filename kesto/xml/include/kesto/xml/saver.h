#pragma once
// The XML writer.
//
// Objects write themselves through their save hooks: OnSaveAttributes calls
// SaveAttribute, OnSaveNodes calls SaveNode for each child. Output is
// indented with one tab per depth; an element with no children is written as
// an empty-element tag. Attribute values are quoted with double quotes, or
// single quotes when the value holds a double quote but no single one, or
// double quotes with "&quot;" when it holds both; nothing else is escaped.

#include "kesto/math.h"
#include "kesto/xml/object.h"

#include <string>
#include <string_view>

namespace kesto::xml {

class Saver {
public:
    explicit Saver(std::string& out);

    // "<?xml version=\"1.0\"?>\n\n" followed by SaveNode(root_name, root).
    bool SaveDocument(std::string_view root_name, Object& root);
    bool SaveNode(std::string_view name, Object& object);

    bool SaveAttribute(std::string_view name, std::string_view value);
    bool SaveAttribute(std::string_view name, const char* value) {
        return SaveAttribute(name, std::string_view(value));
    }
    bool SaveAttribute(std::string_view name, const std::string& value) {
        return SaveAttribute(name, std::string_view(value));
    }
    bool SaveAttribute(std::u16string_view name, std::u16string_view value);
    bool SaveAttribute(std::string_view name, bool value);
    bool SaveAttribute(std::string_view name, int value);
    bool SaveAttribute(std::string_view name, unsigned value);
    bool SaveAttribute(std::string_view name, float value);
    bool SaveAttribute(std::string_view name, double value);
    bool SaveAttribute(std::string_view name, const Vector3f& value);

    int depth() const { return depth_; }

private:
    std::string& out_;
    int depth_ = 0;
    int state_ = 2; // 0 start tag open, 1 open with attributes, 2 closed
};

} // namespace kesto::xml
