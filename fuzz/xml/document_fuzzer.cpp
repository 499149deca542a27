// The document view over arbitrary bytes: parse, then walk every element
// asking for every attribute, value and child the tree has.

#include "kesto/gluck.h"
#include "kesto/xml/document.h"

#include <libxml/tree.h>

#include <cstdint>

namespace {

using kesto::xml::parser::Document;
using kesto::xml::parser::Node;

void walk(const Node& node, int depth) {
    std::string name = node.GetName();
    // Attribute names come from the raw libxml2 property list, so every attribute the parser kept
    // is looked up again through the wrapper.
    for (xmlAttr* a = node.raw()->properties; a != nullptr; a = a->next) {
        std::string attribute = reinterpret_cast<const char*>(a->name);
        (void)node.GetAttribute(attribute);
        // The wide accessor may throw a Gluck, which counts as a refusal; only crashes fail the
        // run.
        try {
            (void)node.GetAttributeW(attribute);
        } catch (const kesto::Gluck&) {
        }
    }
    (void)node.GetAttribute("");
    (void)node.GetAttribute("missing");
    try {
        (void)node.GetValue();
        (void)node.GetValueW();
    } catch (const kesto::Gluck&) {
    }
    (void)node.GetLine();
    (void)node.HasChild(name);
    (void)node.GetChild(name);
    (void)node.GetChildren(name);
    // Descent stops at depth 200, so deeply nested input cannot overflow the stack.
    if (depth < 200)
        for (const Node& child : node.GetChildren())
            walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Document doc(data, size);
    // An invalid document still has its root asked whether it is null, covering that path without
    // a tree.
    if (doc.valid())
        walk(doc.GetRoot(), 0);
    else
        (void)doc.GetRoot().is_null();
    return 0;
}
