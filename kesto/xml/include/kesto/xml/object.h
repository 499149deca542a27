#pragma once
// Callback objects for the strict streaming XML reader.
//
// Every loader is a tree of small classes, one per element kind. Each knows
// exactly the attributes and child elements it accepts: anything else makes
// its callback answer false, the reader logs the rejected name on a line of
// its own and the whole load fails. Text content is never delivered: the
// streaming formats keep all data in attributes and child elements.
//
// An Object may have a narrow facet (ObjectANSI: names and values as the
// UTF-8 bytes the document holds) and/or a wide facet (ObjectUnicode: the
// same decoded to UTF-16). Dispatch tries the wide facet first and falls back
// to the narrow one when the wide one answers false.
//
// To descend into a child element, OnNode calls provider.ParseObject(child)
// with the object that should read it, and returns what that returned.

#include <string>
#include <string_view>

namespace kesto::xml {

class Object;
class ObjectANSI;
class ObjectUnicode;
class Saver;

// What callbacks receive: the reader, standing at the element being read.
class Provider {
public:
    virtual ~Provider() = default;
    // Parses the element the reader stands at into object (attributes,
    // children, then OnEndNode). False when something was rejected.
    virtual bool ParseObject(Object& object) = 0;
    // Name of the resource being read, for error texts (may be empty).
    virtual const std::string& resource_name() const = 0;
};

class Object {
public:
    Object() = default;
    // A copy has its own facets, noted by its own facet constructors.
    Object(const Object&) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;
    // The element's end was reached (also for an empty-element tag).
    virtual bool OnEndNode(Provider& provider) { return true; }
    // Writer hooks (see Saver).
    virtual void OnSaveAttributes(Saver& saver) {}
    virtual void OnSaveNodes(Saver& saver) {}

    // The facets this object has (null when it lacks one). They are noted by
    // the facet constructors, so dispatch needs no cast per name.
    ObjectANSI* narrow_facet() const { return narrow_; }
    ObjectUnicode* wide_facet() const { return wide_; }

private:
    friend class ObjectANSI;
    friend class ObjectUnicode;
    ObjectANSI* narrow_ = nullptr;
    ObjectUnicode* wide_ = nullptr;
};

class ObjectANSI : public virtual Object {
public:
    ObjectANSI() { Object::narrow_ = this; }
    ObjectANSI(const ObjectANSI&) : ObjectANSI() {}
    ObjectANSI& operator=(const ObjectANSI&) { return *this; }
    virtual bool OnNode(Provider& provider, std::string_view name) { return false; }
    virtual bool OnAttribute(Provider& provider, std::string_view name, std::string_view value) {
        return false;
    }
};

class ObjectUnicode : public virtual Object {
public:
    ObjectUnicode() { Object::wide_ = this; }
    ObjectUnicode(const ObjectUnicode&) : ObjectUnicode() {}
    ObjectUnicode& operator=(const ObjectUnicode&) { return *this; }
    virtual bool OnNode(Provider& provider, std::u16string_view name) { return false; }
    virtual bool OnAttribute(Provider& provider, std::u16string_view name,
                             std::u16string_view value) {
        return false;
    }
};

// The dispatch rule: wide facet first (names and values decoded from UTF-8),
// then the narrow facet with the bytes as they are; neither facet rejects.
// Invalid UTF-8 in a name or value handed to a wide facet is a rejection.
// An object with both facets whose wide OnNode consumed a child and answered
// false is asked again by its narrow OnNode: that one must then answer false
// without reading (Root shows how).
bool dispatch_node(Object& object, Provider& provider, std::string_view name);
bool dispatch_attribute(Object& object, Provider& provider, std::string_view name,
                        std::string_view value);

// Wraps an object and accepts exactly one child element whose name equals
// the expected name byte for byte, parsing it into the wrapped object. A Root
// serves one parse.
class Root : public ObjectANSI, public ObjectUnicode {
public:
    Root(Object& wrapped, std::string_view expected_name);

    bool OnNode(Provider& provider, std::string_view name) override;
    bool OnNode(Provider& provider, std::u16string_view name) override;
    using ObjectANSI::OnAttribute;
    using ObjectUnicode::OnAttribute;

    const std::string& expected_name() const { return expected_; }

private:
    Object& wrapped_;
    std::string expected_;
    std::u16string expected_wide_;
    bool used_ = false; // the one element has been handed to wrapped_
};

} // namespace kesto::xml
