/*
 * Writes an object tree as tab-indented XML text appended to a caller's string. SaveDocument adds
 * the declaration and saves the root through SaveNode, which writes a start tag without its
 * closing bracket, lets the object add attributes and then child nodes, and finally closes the
 * element. state_ records whether the latest start tag is still open, so that a child or the end
 * of the element knows whether to finish it with ">" or "/>".
 */
#include "kesto/xml/saver.h"

#include "kesto/text.h"
#include "kesto/xml/convert.h"

namespace kesto::xml {

namespace {

enum State { kOpen = 0, kOpenWithAttributes = 1, kClosed = 2 };

// Double quotes unless the value holds one; then single quotes unless it
// holds one of those too; then double quotes with the entity. Nothing else is
// escaped: the readers of these files take the values back byte for byte.
template <class C> std::basic_string<C> quoted(std::basic_string_view<C> value) {
    std::basic_string<C> out;
    // Room for '=' and two quotes; the entity branch may grow past it.
    out.reserve(value.size() + 3);
    out += C('=');
    if (value.find(C('"')) == value.npos) {
        out += C('"');
        out += value;
        out += C('"');
    } else if (value.find(C('\'')) == value.npos) {
        out += C('\'');
        out += value;
        out += C('\'');
    } else {
        out += C('"');
        for (C c : value) {
            if (c == C('"'))
                for (char e : std::string_view("&quot;"))
                    out += C(e);
            else
                out += c;
        }
        out += C('"');
    }
    return out;
}

} // namespace

Saver::Saver(std::string& out) : out_(out) {}

bool Saver::SaveDocument(std::string_view root_name, Object& root) {
    out_ += "<?xml version=\"1.0\"?>\n\n";
    return SaveNode(root_name, root);
}

bool Saver::SaveNode(std::string_view name, Object& object) {
    // A child arriving while its parent's start tag is open finishes that tag first.
    if (state_ == kOpen || state_ == kOpenWithAttributes)
        out_ += ">\n";
    out_.append(std::size_t(depth_), '\t');
    out_ += '<';
    out_ += name;
    ++depth_;
    state_ = kOpen;
    // Attributes before nodes: they must land inside the still-open start tag.
    object.OnSaveAttributes(*this);
    object.OnSaveNodes(*this);
    --depth_;
    // No child ran, so the element self-closes, e.g. <Box Width="3"/>.
    if (state_ == kOpen || state_ == kOpenWithAttributes) {
        out_ += "/>\n";
        state_ = kClosed;
        return true;
    }
    // depth_ is already decremented, so the end tag lines up with its start tag.
    out_.append(std::size_t(depth_), '\t');
    out_ += "</";
    out_ += name;
    out_ += ">\n";
    state_ = kClosed;
    return true;
}

bool Saver::SaveAttribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += quoted(value);
    state_ = kOpenWithAttributes;
    return true;
}

bool Saver::SaveAttribute(std::u16string_view name, std::u16string_view value) {
    // The wide form quotes on wide characters, then stores UTF-8 like the
    // rest of the output.
    std::u16string text = u" ";
    text += name;
    text += quoted(value);
    out_ += to_narrow(text, "kesto::xml::Saver::SaveAttribute");
    state_ = kOpenWithAttributes;
    return true;
}

bool Saver::SaveAttribute(std::string_view name, bool value) {
    // Each typed overload formats its value and writes it as a text attribute.
    return SaveAttribute(name, std::string_view(format(value)));
}
bool Saver::SaveAttribute(std::string_view name, int value) {
    return SaveAttribute(name, std::string_view(format(value)));
}
bool Saver::SaveAttribute(std::string_view name, unsigned value) {
    return SaveAttribute(name, std::string_view(format(value)));
}
bool Saver::SaveAttribute(std::string_view name, float value) {
    return SaveAttribute(name, std::string_view(format(value)));
}
bool Saver::SaveAttribute(std::string_view name, double value) {
    return SaveAttribute(name, std::string_view(format(value)));
}
bool Saver::SaveAttribute(std::string_view name, const Vector3f& value) {
    return SaveAttribute(name, std::string_view(format(value)));
}

} // namespace kesto::xml
