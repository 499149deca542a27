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
#include <cstring>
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
    // The same, trying the entry at next first and leaving next after the
    // entry that matched: documents nearly always list an element's
    // attributes in one order, so a reader that keeps next for the element
    // finds each name at the first try.
    bool read_attribute(T& target, std::string_view name, std::string_view value,
                        std::size_t& next) const {
        std::size_t at = next;
        if (at >= attributes_.size() || !matches(attributes_[at], name)) {
            at = index_of(attributes_, name);
            if (at == attributes_.size())
                return false;
        }
        next = at + 1;
        return attributes_[at].value(target, value);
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
    // Both names have n bytes (the caller checked). Whole words at
    // a time (the last two may overlap): a byte loop over "position" cost
    // more than the rest of the lookup together.
    static bool same_bytes(const char* a, const char* b, std::size_t n) {
        auto word = [](const char* p) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        auto half = [](const char* p) {
            std::uint32_t w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 < n; i += 8)
                if (word(a + i) != word(b + i))
                    return false;
            return word(a + n - 8) == word(b + n - 8);
        }
        if (n >= 4)
            return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    template <class V>
    static bool matches(const Entry<V>& e, std::string_view name, std::uint32_t key) {
        // The key keeps only the low bits of the length.
        return e.key == key && e.name.size() == name.size() &&
               same_bytes(e.name.data(), name.data(), name.size());
    }
    template <class V> static bool matches(const Entry<V>& e, std::string_view name) {
        return matches(e, name, key_of(name));
    }
    // The entry's index, or the list's size when no entry has the name.
    template <class V> static std::size_t index_of(const List<V>& list, std::string_view name) {
        const std::uint32_t key = key_of(name);
        std::size_t i = 0;
        while (i < list.size() && !matches(list[i], name, key))
            ++i;
        return i;
    }
    template <class V> static const V* find(const List<V>& list, std::string_view name) {
        const std::size_t i = index_of(list, name);
        return i < list.size() ? &list[i].value : nullptr;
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
        return fields_.read_attribute(target_, name, value, next_attribute_);
    }
    bool OnNode(Provider& provider, std::string_view name) override {
        return fields_.read_node(target_, provider, name);
    }
    bool OnEndNode(Provider& provider) override { return fields_.finish(target_, provider); }

private:
    T& target_;
    const Fields<T>& fields_;
    std::size_t next_attribute_ = 0; // where the next attribute is looked for first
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
