/*
 * Reads XML through libxml2 into a lookup-style tree: Document parses a memory buffer once and
 * owns the resulting tree, freeing it on destruction, while Node is a non-owning handle to one
 * element. Every Node lookup on a null handle gives an empty string, a null Node or an empty list
 * instead of failing, except GetValue, which throws. Document::load reads a whole resource into
 * memory and throws GluckBadResource when it is missing or malformed. libxml2 errors are captured
 * only while the constructor runs and folded into one message with a line number. Nodes point into
 * the Document's tree, so they must not be used after that Document is destroyed.
 */
#include "kesto/xml/document.h"

#include "kesto/gluck.h"
#include "kesto/resource/resource.h"
#include "kesto/text.h"
#include "libxml_errors.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>

namespace kesto::xml::parser {

namespace {

// libxml2 stores names and content as unsigned char strings; this views them as char without
// copying.
const char* text(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

bool same_name(const xmlNode* node, std::string_view name) {
    return node->name != nullptr && std::string_view(text(node->name)) == name;
}

// "prefix:local" for a namespaced attribute, as the document spells it.
bool attribute_named(const xmlAttr* attribute, std::string_view name) {
    std::string_view local = text(attribute->name);
    if (attribute->ns == nullptr || attribute->ns->prefix == nullptr)
        return local == name;
    std::string_view prefix = text(attribute->ns->prefix);
    // Example: "xsi:type" matches prefix "xsi" and local "type": its size is 8 = 3 + 1 + 4, it
    // starts with "xsi", holds ':' at index 3 and ends with "type".
    return name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) &&
           name[prefix.size()] == ':' && name.ends_with(local);
}

std::string attribute_value(const xmlAttr* attribute) {
    const xmlNode* only = attribute->children;
    if (only == nullptr)
        return {};
    // A lone text child is returned directly; several pieces, or entity references among them, are
    // joined by libxml2 into a freshly allocated string that must be freed.
    if (only->next == nullptr && only->type == XML_TEXT_NODE && only->content != nullptr)
        return text(only->content);
    xmlChar* joined = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::string value = joined ? text(joined) : "";
    xmlFree(joined);
    return value;
}

// Collects the leading run of character data: comments and processing instructions before it are
// skipped, text, CDATA and entity references are concatenated, and the first other node ends the
// run. An element with only comments yields an empty string rather than throwing.
std::string node_text(const xmlNode* node, const char* where) {
    if (node == nullptr)
        throw Gluck(where, "No data in ");
    const xmlNode* child = node->children;
    if (child == nullptr)
        throw Gluck(where, "No data in " + std::string(text(node->name)));
    while (child != nullptr && (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE))
        child = child->next;
    std::string value;
    for (; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content != nullptr)
                value += text(child->content);
        } else if (child->type == XML_ENTITY_REF_NODE) {
            xmlChar* content = xmlNodeGetContent(child);
            if (content != nullptr)
                value += text(content);
            xmlFree(content);
        } else {
            // A nested element, or a comment after text, stops the value: later text is ignored.
            break;
        }
    }
    return value;
}

} // namespace

// A null node answers like an element with nothing in it, so a lenient
// table reader can chain lookups through a missing child safely.
std::string Node::GetName() const { return node_ ? text(node_->name) : ""; }

std::string Node::GetAttribute(std::string_view name) const {
    if (!node_)
        return {};
    // The first matching attribute wins; a missing attribute and an empty one both give an empty
    // string.
    for (const xmlAttr* a = node_->properties; a != nullptr; a = a->next)
        if (attribute_named(a, name))
            return attribute_value(a);
    return {};
}

std::u16string Node::GetAttributeW(std::string_view name) const {
    return to_wide(GetAttribute(name), "kesto::xml::parser::Node::GetAttributeW");
}

bool Node::HasChild(std::string_view name) const { return !GetChild(name).is_null(); }

Node Node::GetChild(std::string_view name) const {
    if (!node_)
        return Node();
    for (xmlNode* c = node_->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && same_name(c, name))
            return Node(c);
    return Node();
}

std::vector<Node> Node::GetChildren(std::string_view name) const {
    std::vector<Node> list;
    if (!node_)
        return list;
    for (xmlNode* c = node_->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && same_name(c, name))
            list.emplace_back(c);
    return list;
}

std::vector<Node> Node::GetChildren() const {
    std::vector<Node> list;
    if (!node_)
        return list;
    for (xmlNode* c = node_->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            list.emplace_back(c);
    return list;
}

std::string Node::GetValue() const {
    return node_text(node_, "kesto::xml::parser::Node::GetValue");
}

std::u16string Node::GetValueW() const {
    const char* where = "kesto::xml::parser::Node::GetValueW";
    return to_wide(node_text(node_, where), where);
}

int Node::GetLine() const { return node_ ? int(xmlGetLineNo(node_)) : 0; }

Document::Document(const void* buffer, std::size_t size) {
    detail::ErrorCapture errors;
    // xmlReadMemory takes an int length, so larger buffers are refused before the cast could wrap
    // into a negative or smaller size.
    if (size > std::size_t(INT_MAX)) {
        error_ = "document larger than 2 GB";
        return;
    }
    // No options beyond refusing the network: no DTD loading, no entity
    // substitution, no recovery (a broken table is an error, not a guess).
    doc_ = xmlReadMemory(static_cast<const char*>(buffer), int(size), nullptr, nullptr,
                         XML_PARSE_NONET);
    // A document that parses but has no root element counts as a failure, so a valid Document
    // always has a root.
    if (doc_ != nullptr && xmlDocGetRootElement(doc_) == nullptr) {
        xmlFreeDoc(doc_);
        doc_ = nullptr;
    }
    // The first serious error is preferred; otherwise the last recorded message, which may be a
    // warning; "no root element" when libxml2 reported nothing at all.
    if (doc_ == nullptr) {
        // Without recovery the parser stops at the first fault, which is the
        // one worth reporting.
        if (!errors.first_message().empty())
            error_ = errors.first_message() + " at line " + std::to_string(errors.first_line());
        else if (errors.any())
            error_ = errors.message() + " at line " + std::to_string(errors.line());
        else
            error_ = "no root element";
    }
}

Document::~Document() { xmlFreeDoc(doc_); }

Node Document::GetRoot() const { return doc_ ? Node(xmlDocGetRootElement(doc_)) : Node(); }

std::unique_ptr<Document> Document::load(const FilesystemString& name, const char* where) {
    std::unique_ptr<resource::Resource> stream = resource::create_resource(name);
    if (!stream)
        throw GluckBadResource(where, "resource not found", name.str());
    std::vector<std::uint8_t> bytes = resource::read_all(*stream);
    auto document = std::make_unique<Document>(bytes.data(), bytes.size());
    // The error text already carries the line number, and the resource name travels separately in
    // the exception.
    if (!document->valid())
        throw GluckBadResource(where, "malformed XML: " + document->error(), name.str());
    return document;
}

} // namespace kesto::xml::parser
