#include "kesto/xml/object.h"

#include "kesto/text.h"

namespace kesto::xml {

namespace {

// Invalid UTF-8 cannot reach a wide facet; the caller treats it as a refusal
// of the wide facet and falls back to the narrow one.
bool widen(std::string_view utf8, std::u16string& out) {
    if (!is_valid_utf8(utf8))
        return false;
    out = to_wide(utf8);
    return true;
}

} // namespace

bool dispatch_node(Object& object, Provider& provider, std::string_view name) {
    if (ObjectUnicode* wide = object.wide_facet()) {
        std::u16string wide_name;
        if (widen(name, wide_name) && wide->OnNode(provider, std::u16string_view(wide_name)))
            return true;
    }
    if (ObjectANSI* narrow = object.narrow_facet())
        return narrow->OnNode(provider, name);
    return false;
}

bool dispatch_attribute(Object& object, Provider& provider, std::string_view name,
                        std::string_view value) {
    if (ObjectUnicode* wide = object.wide_facet()) {
        std::u16string wide_name, wide_value;
        if (widen(name, wide_name) && widen(value, wide_value) &&
            wide->OnAttribute(provider, std::u16string_view(wide_name),
                              std::u16string_view(wide_value)))
            return true;
    }
    if (ObjectANSI* narrow = object.narrow_facet())
        return narrow->OnAttribute(provider, name, value);
    return false;
}

Root::Root(Object& wrapped, std::string_view expected_name)
    : wrapped_(wrapped), expected_(expected_name) {
    // The expected name is ours (a literal in every loader), so it is valid
    // UTF-8; should it not be, the wide facet simply never matches.
    widen(expected_, expected_wide_);
}

// Both facets match the same name. The wide one answers first; when the
// wrapped object then rejects something, dispatch falls back to the narrow
// facet with the same name, which must not parse the element a second time
// from wherever the reader has got to.
bool Root::OnNode(Provider& provider, std::string_view name) {
    if (name != expected_ || used_)
        return false;
    used_ = true;
    return provider.ParseObject(wrapped_);
}

bool Root::OnNode(Provider& provider, std::u16string_view name) {
    if (expected_wide_.empty() || name != expected_wide_ || used_)
        return false;
    used_ = true;
    return provider.ParseObject(wrapped_);
}

} // namespace kesto::xml
