/*
 * Text helpers for node attributes: finding the current hardware, reading and writing lists of
 * reals, and converting "\n" and "\t" escapes between UTF-8 text and wide strings.
 */
#include "draw_support.h"

#include "kesto/xml/convert.h"

#include <cstdio>

namespace kesto::lib3d::node::detail {

// Returns null when no hardware Manager exists, so callers can test a single pointer.
hard::Hardware* current_hardware() {
    if (!hard::Manager::exists())
        return nullptr;
    return hard::Manager::instance().current();
}

// Each number's extent is found by hand, and only that slice goes to xml::convert. Example:
// "1.5e3,2" reads 1500 and then 2. Text after the last needed number is ignored. Running out of
// digits returns false, and the values already written stay in out.
bool read_reals(std::string_view text, std::span<float> out) {
    std::size_t pos = 0;
    for (float& value : out) {
        while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
            ++pos;
        // The number ends at the first character that cannot continue it.
        std::size_t end = pos;
        if (end < text.size() && (text[end] == '+' || text[end] == '-'))
            ++end;
        bool digits = false;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
            digits = true;
        }
        if (end < text.size() && text[end] == '.') {
            ++end;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
                ++end;
                digits = true;
            }
        }
        if (!digits)
            return false;
        // The exponent is taken only when a digit follows it. In "2e,3" the number is "2" and the
        // 'e' is then treated as the separator.
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            std::size_t e = end + 1;
            if (e < text.size() && (text[e] == '+' || text[e] == '-'))
                ++e;
            if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
                while (e < text.size() && text[e] >= '0' && text[e] <= '9')
                    ++e;
                end = e;
            }
        }
        if (!xml::convert(text.substr(pos, end - pos), value))
            return false;
        // Exactly one character after the number is skipped, whatever it is. "1, 2" still works
        // because blanks are skipped before each number, but "1,,2" fails.
        pos = end + 1; // one separator
    }
    return true;
}

// On invalid UTF-8 the function returns before out is cleared, so out keeps its old contents. A
// backslash followed by anything other than n or t, or a final backslash, is kept as it is.
bool read_escaped_text(std::string_view text, WideString& out) {
    if (!is_valid_utf8(text))
        return false;
    WideString wide = to_wide(text);
    out.clear();
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == u'\\' && i + 1 < wide.size()) {
            char16_t next = wide[i + 1];
            if (next == u'n' || next == u't') {
                out += next == u'n' ? u'\n' : u'\t';
                ++i;
                continue;
            }
        }
        out += wide[i];
    }
    return true;
}

std::string write_escaped_text(const WideString& text) {
    WideString escaped;
    for (char16_t c : text) {
        if (c == u'\n')
            escaped += u"\\n";
        else if (c == u'\t')
            escaped += u"\\t";
        else
            escaped += c;
    }
    return to_narrow(escaped);
}

// Values are blank separated. An empty span gives an empty string.
std::string format_reals(std::span<const float> values) {
    std::string out;
    for (float v : values) {
        if (!out.empty())
            out += ' ';
        out += xml::format(v);
    }
    return out;
}

} // namespace kesto::lib3d::node::detail
