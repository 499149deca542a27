#pragma once
// Name tables for strict readers.
//
// A strict reader knows every attribute and child element of its element.
// Rather than a chain of string comparisons in OnAttribute and OnNode, each
// element kind keeps one table: attribute name -> member (converted with
// kesto::xml::convert) or setter, child element name -> handler. A name that
// is not in the table is a single lookup miss; the reader then answers false,
// the streaming reader logs the name and the load fails.
//
// Tables are built once, usually as a function-local static, and only read
// afterwards, so one table serves any number of threads:
//
//     struct FrameDef { std::string name; Recti rect; bool rotated = false; };
//     struct AtlasDef { std::string picture; std::vector<FrameDef> frames; };
//
//     const Fields<FrameDef>& frame_fields() {
//         static const Fields<FrameDef> table = Fields<FrameDef>()
//             .attribute("name", &FrameDef::name)
//             .attribute("rect", &FrameDef::rect)
//             .attribute("rotated", &FrameDef::rotated);
//         return table;
//     }
//     const Fields<AtlasDef>& atlas_fields() {
//         static const Fields<AtlasDef> table = Fields<AtlasDef>()
//             .attribute("picture", &AtlasDef::picture)
//             .children("Frame", &AtlasDef::frames, frame_fields());
//         return table;
//     }
//
//     AtlasDef def;
//     TableObject<AtlasDef> reader(def, atlas_fields());
//     load_object(name, "Atlas", reader, "Atlas::load", "Failed to load atlas");
//
// A table referred to by child() or children() must outlive the table that
// refers to it (function-local statics do).
//
// Tables work on the narrow facet: names and values are the document's UTF-8
// bytes. Text wanted as UTF-16 is converted by a setter.

#include "kesto/xml/convert.h"
#include "kesto/xml/object.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kesto::xml {

template <class T> class Fields {
public:
    // Converts the value into target; false rejects the attribute.
    using Setter = std::function<bool(T& target, std::string_view value)>;
    // Reads the child element the provider stands at, normally by calling
    // provider.ParseObject with some object, and returns what that returned.
    using Handler = std::function<bool(T& target, Provider& provider)>;
    // Runs at the element's end; false fails the load (a missing required
    // value, values that contradict each other).
    using Finish = std::function<bool(T& target, Provider& provider)>;

    // Attribute stored in a member of any type convert() knows.
    template <class M> Fields& attribute(std::string_view name, M T::*member) {
        return attribute(name, Setter([member](T& target, std::string_view value) {
                             return convert(value, target.*member);
                         }));
    }
    Fields& attribute(std::string_view name, Setter setter) {
        assert(!knows_attribute(name) && "attribute listed twice");
        attributes_.push_back({std::string(name), std::move(setter)});
        return *this;
    }

    Fields& node(std::string_view name, Handler handler) {
        assert(!knows_node(name) && "child element listed twice");
        nodes_.push_back({std::string(name), std::move(handler)});
        return *this;
    }
    // A single child element read into a member with its own table. A second
    // element of the same name reads into the same member again.
    template <class U>
    Fields& child(std::string_view name, U T::*member, const Fields<U>& fields);
    // Every child element of that name appends one value read with its table.
    template <class U>
    Fields& children(std::string_view name, std::vector<U> T::*member, const Fields<U>& fields);

    Fields& on_end(Finish finish) {
        finish_ = std::move(finish);
        return *this;
    }

    // The lookups the reader object calls. A miss answers false.
    bool read_attribute(T& target, std::string_view name, std::string_view value) const {
        const Setter* setter = find(attributes_, name);
        return setter != nullptr && (*setter)(target, value);
    }
    bool read_node(T& target, Provider& provider, std::string_view name) const {
        const Handler* handler = find(nodes_, name);
        return handler != nullptr && (*handler)(target, provider);
    }
    bool finish(T& target, Provider& provider) const {
        return !finish_ || finish_(target, provider);
    }

    bool knows_attribute(std::string_view name) const { return find(attributes_, name); }
    bool knows_node(std::string_view name) const { return find(nodes_, name); }

private:
    // An element knows a handful of names, a few dozen at most: a flat list
    // compared by length first beats hashing every name the reader meets.
    template <class V> struct Entry {
        std::string name;
        V value;
        std::uint32_t key = key_of(name);
    };
    template <class V> using List = std::vector<Entry<V>>;

    // Length, first and last byte in one word: names of an element nearly
    // always differ there, so a candidate usually costs one comparison and
    // the full bytes are compared once, for the name that matches.
    static std::uint32_t key_of(std::string_view name) {
        if (name.empty())
            return 0;
        return std::uint32_t(name.size() & 0xffff) |
               std::uint32_t(static_cast<unsigned char>(name.front())) << 16 |
               std::uint32_t(static_cast<unsigned char>(name.back())) << 24;
    }
    template <class V> static const V* find(const List<V>& list, std::string_view name) {
        const std::uint32_t key = key_of(name);
        for (const Entry<V>& e : list) {
            if (e.key != key)
                continue;
            std::size_t i = 1; // the first byte is in the key
            while (i < name.size() && e.name[i] == name[i])
                ++i;
            if (i >= name.size())
                return &e.value;
        }
        return nullptr;
    }

    List<Setter> attributes_;
    List<Handler> nodes_;
    Finish finish_;
};

// The callback object that reads one element into target through a table.
template <class T> class TableObject : public ObjectANSI {
public:
    TableObject(T& target, const Fields<T>& fields) : target_(target), fields_(fields) {}

    bool OnAttribute(Provider& provider, std::string_view name, std::string_view value) override {
        return fields_.read_attribute(target_, name, value);
    }
    bool OnNode(Provider& provider, std::string_view name) override {
        return fields_.read_node(target_, provider, name);
    }
    bool OnEndNode(Provider& provider) override { return fields_.finish(target_, provider); }

private:
    T& target_;
    const Fields<T>& fields_;
};

// Reads the element the provider stands at into target with fields.
template <class T> bool read_table(Provider& provider, T& target, const Fields<T>& fields) {
    TableObject<T> object(target, fields);
    return provider.ParseObject(object);
}

template <class T>
template <class U>
Fields<T>& Fields<T>::child(std::string_view name, U T::*member, const Fields<U>& fields) {
    const Fields<U>* table = &fields;
    return node(name, [member, table](T& target, Provider& provider) {
        return read_table(provider, target.*member, *table);
    });
}

template <class T>
template <class U>
Fields<T>& Fields<T>::children(std::string_view name, std::vector<U> T::*member,
                               const Fields<U>& fields) {
    const Fields<U>* table = &fields;
    return node(name, [member, table](T& target, Provider& provider) {
        auto& list = target.*member;
        list.emplace_back();
        return read_table(provider, list.back(), *table);
    });
}

} // namespace kesto::xml
