#pragma once
// The lenient document view used by the game's own tables.
//
// A Document owns a libxml2 tree parsed from memory; a Node is a non-owning
// handle to one element (possibly null) that lives as long as its Document.
// Missing attributes read as the empty string, which callers treat as absent.

#include "kesto/resource/filesystem_string.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;

namespace kesto::xml::parser {

// Every operation is safe on a null node: it answers as an element with no
// attributes and no children would (GetValue then throws "No data in ").
class Node {
public:
    Node() = default;
    explicit Node(xmlNode* node) : node_(node) {}

    bool is_null() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    std::string GetName() const;
    // First attribute with exactly that name, or "".
    std::string GetAttribute(std::string_view name) const;
    std::u16string GetAttributeW(std::string_view name) const;
    // Child lookups look at elements only: text and comment nodes carry
    // libxml2's pseudo-names ("text", "comment"), which are not children a
    // table could mean.
    bool HasChild(std::string_view name) const;
    // First child element with that name, or a null node.
    Node GetChild(std::string_view name) const;
    // Child elements with that name (or all), in document order.
    std::vector<Node> GetChildren(std::string_view name) const;
    std::vector<Node> GetChildren() const;
    // Text of the element: the run of text and CDATA children that starts at
    // its first child (comments and processing instructions before it are
    // passed over), so "<a>x<![CDATA[y]]></a>" gives "xy". An element whose
    // first content is a child element holds no data of its own and gives "".
    // Gluck("kesto::xml::parser::Node::GetValue", "No data in " + name) when
    // the element has no child node at all (GetValueW: its own place).
    std::string GetValue() const;
    std::u16string GetValueW() const;
    // 1-based line of the element in its document (for error texts).
    int GetLine() const;

    xmlNode* raw() const { return node_; }

private:
    xmlNode* node_ = nullptr;
};

class Document {
public:
    // Parses a complete document from memory. A buffer that is not
    // well-formed leaves the document without a root: valid() is false and
    // error() says what libxml2 reported and on which line. No DTD is loaded,
    // no entity is substituted and nothing is fetched from the network.
    Document(const void* buffer, std::size_t size);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    bool valid() const { return doc_ != nullptr; }
    const std::string& error() const { return error_; }
    // The root element (a null node when not valid).
    Node GetRoot() const;

    // Reads a resource through create_resource and parses it; throws
    // GluckBadResource(where, "resource not found" / "malformed XML: ...",
    // name) so callers never see an invalid document.
    static std::unique_ptr<Document> load(const FilesystemString& name, const char* where);

private:
    xmlDoc* doc_ = nullptr;
    std::string error_;
};

} // namespace kesto::xml::parser
