#include "kesto/xml/stream_resource.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/resource/resource.h"
#include "libxml_errors.h"

#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace kesto::xml {

namespace {

constexpr int kElement = 1;    // XML_READER_TYPE_ELEMENT
constexpr int kEndElement = 15; // XML_READER_TYPE_END_ELEMENT

std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// True when the element's attributes can be read straight off its node, as
// the reader would deliver them: no namespace declarations (the reader lists
// those first) or prefixed names (it joins those with their prefix), and
// every value one plain text (the reader assembles anything else, such as
// entity references).
bool plain_attributes(const xmlNode* node) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->nsDef != nullptr)
        return false;
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next)
        if (a->ns != nullptr || (a->children != nullptr && (a->children->type != XML_TEXT_NODE ||
                                                            a->children->next != nullptr)))
            return false;
    return true;
}

void log_rejected(std::string_view name) {
    std::string line(name);
    line += '\n';
    logs::log_if_exists(line);
}

// A stream over bytes someone else owns, for parse_memory: no copy of a
// document that is already in memory.
class BorrowedBytes : public resource::Resource {
public:
    BorrowedBytes(std::string_view bytes, std::string name)
        : bytes_(bytes), name_(std::move(name)) {}
    std::size_t read(void* buffer, std::size_t count) override {
        std::size_t n = std::min(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t skip(std::size_t count) override {
        std::size_t n = std::min(count, bytes_.size() - position_);
        position_ += n;
        return n;
    }
    bool is_valid() const override { return true; }
    std::size_t get_size() const override { return bytes_.size(); }
    std::size_t tell() const override { return position_; }
    void seek(std::size_t position) override { position_ = std::min(position, bytes_.size()); }
    const std::string& name() const override { return name_; }
    std::string_view bytes() const { return bytes_; }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
    std::string name_;
};

} // namespace

// The libxml2 text reader over one resource stream. libxml2 reads fastest
// from one block of memory (no input buffer of its own to fill and shift),
// so the bytes are handed over whole: borrowed where they already lie in
// memory, else read out of the stream first, as every resource is read
// whole anyway.
class LibxmlResourceReader {
public:
    explicit LibxmlResourceReader(resource::Resource& stream) {
        detail::init_libxml();
        const std::string_view bytes = whole(stream);
        // Recovery keeps going past small faults. Network access is refused:
        // a data file has no business fetching a DTD or an entity from a
        // remote host.
        if (bytes.size() <= std::size_t(INT_MAX))
            reader_ = xmlReaderForMemory(bytes.data(), int(bytes.size()), nullptr, nullptr,
                                         XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_COMPACT);
        if (reader_ == nullptr)
            throw Gluck("kesto::xml::LibxmlResourceReader::LibxmlResourceReader",
                        "Failed to create libxml reader");
    }
    ~LibxmlResourceReader() { xmlFreeTextReader(reader_); }
    LibxmlResourceReader(const LibxmlResourceReader&) = delete;
    LibxmlResourceReader& operator=(const LibxmlResourceReader&) = delete;

    xmlTextReaderPtr get() const { return reader_; }

private:
    // The stream's remaining bytes, consumed.
    std::string_view whole(resource::Resource& stream) {
        std::string_view in_memory;
        if (auto* borrowed = dynamic_cast<BorrowedBytes*>(&stream))
            in_memory = borrowed->bytes();
        else if (auto* memory = dynamic_cast<resource::MemoryResource*>(&stream))
            in_memory = {reinterpret_cast<const char*>(memory->bytes().data()), memory->bytes().size()};
        if (in_memory.data() != nullptr || dynamic_cast<BorrowedBytes*>(&stream)) {
            const std::size_t at = std::min(stream.tell(), in_memory.size());
            stream.seek(in_memory.size());
            return in_memory.substr(at);
        }
        const std::size_t expected = stream.get_size() > stream.tell() ? stream.get_size() - stream.tell() : 0;
        copy_.resize(std::max<std::size_t>(expected, 4096));
        std::size_t used = 0;
        for (;;) {
            if (used == copy_.size())
                copy_.resize(copy_.size() * 2);
            const std::size_t n = stream.read(copy_.data() + used, copy_.size() - used);
            if (n == 0)
                break;
            used += n;
        }
        copy_.resize(used);
        return copy_;
    }

    std::string copy_; // the bytes of a stream that does not lie in memory
    xmlTextReaderPtr reader_ = nullptr;
};

// The provider handed to every callback: the reader standing at the element
// being parsed.
class StreamResourceImpl : public Provider {
public:
    StreamResourceImpl(LibxmlResourceReader& reader, const std::string& name,
                       const detail::ErrorCapture& errors)
        : reader_(reader.get()), name_(name), errors_(errors) {}

    bool ParseObject(Object& object) override;
    const std::string& resource_name() const override { return name_; }

private:
    [[noreturn]] void refuse();

    xmlTextReaderPtr reader_;
    const std::string& name_;
    const detail::ErrorCapture& errors_;
};

void StreamResourceImpl::refuse() {
    std::string message = "Libxml2 refused to parse document: ";
    if (errors_.any()) {
        message += errors_.message();
        message += " (";
        if (!name_.empty())
            message += name_ + ", ";
        message += "line " + std::to_string(errors_.line()) + ")";
        if (!errors_.first_message().empty() && errors_.first_message() != errors_.message())
            message += "; first error: " + errors_.first_message() + " (line " +
                       std::to_string(errors_.first_line()) + ")";
    } else {
        message += "unknown error";
        if (!name_.empty())
            message += " (" + name_ + ")";
    }
    throw Gluck("kesto::xml::StreamResourceImpl::ParseObject", message);
}

bool StreamResourceImpl::ParseObject(Object& object) {
    // An object with only the narrow facet (every table reader) is called
    // straight, which is all dispatch would do for it.
    ObjectANSI* const narrow_only = object.wide_facet() ? nullptr : object.narrow_facet();
    if (xmlTextReaderHasAttributes(reader_) == 1 &&
        plain_attributes(xmlTextReaderCurrentNode(reader_))) {
        // The common case, without four library calls per attribute.
        for (const xmlAttr* a = xmlTextReaderCurrentNode(reader_)->properties; a != nullptr;
             a = a->next) {
            std::string_view name = view(a->name);
            std::string_view value =
                a->children != nullptr ? view(a->children->content) : std::string_view();
            if (!(narrow_only ? narrow_only->OnAttribute(*this, name, value)
                              : dispatch_attribute(object, *this, name, value))) {
                log_rejected(name);
                return false;
            }
        }
    } else if (xmlTextReaderHasAttributes(reader_) == 1) {
        int more = xmlTextReaderMoveToFirstAttribute(reader_);
        while (more == 1) {
            std::string_view name = view(xmlTextReaderConstName(reader_));
            std::string_view value = view(xmlTextReaderConstValue(reader_));
            if (!dispatch_attribute(object, *this, name, value)) {
                log_rejected(name);
                return false;
            }
            more = xmlTextReaderMoveToNextAttribute(reader_);
        }
        if (more < 0)
            refuse();
        xmlTextReaderMoveToElement(reader_);
    }

    bool empty_tag = xmlTextReaderNodeType(reader_) == kElement &&
                     xmlTextReaderIsEmptyElement(reader_) == 1;
    while (!empty_tag) {
        int result = xmlTextReaderRead(reader_);
        if (result == 0)
            return true;
        if (result < 0)
            refuse();
        int type = xmlTextReaderNodeType(reader_);
        if (type == kElement) {
            // Element names live in the reader's dictionary, so the view
            // stays good after the callback has read the child.
            std::string_view name = view(xmlTextReaderConstName(reader_));
            if (!(narrow_only ? narrow_only->OnNode(*this, name)
                              : dispatch_node(object, *this, name))) {
                log_rejected(name);
                return false;
            }
        } else if (type == kEndElement) {
            break;
        }
    }
    return object.OnEndNode(*this);
}

struct StreamResource::Impl {
    LibxmlResourceReader reader;
    StreamResourceImpl provider;

    Impl(resource::Resource& stream, const std::string& name,
         const detail::ErrorCapture& errors)
        : reader(stream), provider(reader, name, errors) {}
};

StreamResource::StreamResource(std::unique_ptr<resource::Resource> stream)
    : stream_(std::move(stream)) {}

StreamResource::~StreamResource() = default;

bool StreamResource::ParseObject(Object& object) {
    if (!stream_)
        return false;
    impl_.reset();
    // The capture lives on this thread's stack for exactly this parse, so
    // nested or concurrent parses each restore what they found.
    detail::ErrorCapture errors;
    struct Release {
        std::unique_ptr<Impl>& impl;
        ~Release() { impl.reset(); }
    } release{impl_};
    impl_ = std::make_unique<Impl>(*stream_, stream_->name(), errors);
    return impl_->provider.ParseObject(object);
}

void load_object(const FilesystemString& name, std::string_view root_name, Object& object,
                 const char* where, const char* message) {
    std::unique_ptr<resource::Resource> stream = resource::create_resource(name);
    if (!stream)
        throw GluckBadResource(where, message, name.str());
    StreamResource reader(std::move(stream));
    Root root(object, root_name);
    if (!reader.ParseObject(root))
        throw GluckBadResource(where, message, name.str());
}

bool parse_memory(std::string_view bytes, std::string_view root_name, Object& object,
                  std::string name) {
    StreamResource reader(std::make_unique<BorrowedBytes>(bytes, std::move(name)));
    Root root(object, root_name);
    return reader.ParseObject(root);
}

} // namespace kesto::xml
