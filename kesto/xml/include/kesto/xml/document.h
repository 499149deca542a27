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
    bool HasChild(std::string_view name) const;
    // First child element with that name, or a null node.
    Node GetChild(std::string_view name) const;
    // Child elements with that name (or all), in document order.
    std::vector<Node> GetChildren(std::string_view name) const;
    std::vector<Node> GetChildren() const;
    // Text of the element: the concatenated text and CDATA children when the
    // first child is text; Gluck("kesto::xml::parser::Node::GetValue",
    // "No data in " + name) when the element has no child node at all.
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
    // error() says what libxml2 reported.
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
