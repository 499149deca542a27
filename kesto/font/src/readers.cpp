// The strict readers of "TrueTypeFont" and "Font" documents: one table of
// known attributes and child elements per element.

#include "kesto/font/font.h"
#include "kesto/logs/log.h"
#include "kesto/text.h"
#include "kesto/xml/fields.h"
#include "kesto/xml/stream_resource.h"

namespace kesto::font {
namespace {

// Built once on first call and shared by every read; each entry binds one attribute of the
// TrueTypeFont element to a description field.
const xml::Fields<TrueTypeDescription>& truetype_fields() {
    using D = TrueTypeDescription;
    static const xml::Fields<D> table =
        xml::Fields<D>()
            .attribute("Face", &D::face)
            .attribute("Size", &D::size)
            .attribute("Color", &D::color)
            .attribute("Outline", &D::outline)
            .attribute("OutlineWidth", &D::outline_width)
            .attribute("OutlineColor", &D::outline_color)
            .attribute("Shadow", &D::shadow)
            .attribute(
                "ShadowOffset",
                [](D& d, std::string_view v) {
                    // Read as two floats and each truncated toward zero, so "1.9 -2.7" becomes (1,
                    // -2).
                    Vector2f offset;
                    if (!xml::convert(v, offset))
                        return false;
                    d.shadow_offset = {static_cast<int>(offset.x), static_cast<int>(offset.y)};
                    return true;
                })
            .attribute("ShadowColor", &D::shadow_color);
    return table;
}

// A letter as parsed; has_code records that a Code or Symbol attribute was accepted.
struct LetterDef {
    bool has_code = false;
    int code = 0;
    Letter letter;
};

// Keeps the font's attributes and its Letter children in document order until the whole document
// has been accepted.
struct ProportionalDef {
    ProportionalDescription description;
    std::vector<LetterDef> letters;
};

const xml::Fields<LetterDef>& letter_fields() {
    using L = LetterDef;
    static const xml::Fields<L> table =
        xml::Fields<L>()
            .attribute("Code",
                       [](L& l, std::string_view v) {
                           // A non-number, or a code outside 0..0xFFFF, rejects the attribute and
                           // clears has_code, e.g. Code="70000".
                           l.has_code = xml::convert(v, l.code) && l.code >= 0 && l.code <= 0xFFFF;
                           return l.has_code;
                       })
            .attribute("Symbol",
                       [](L& l, std::string_view v) {
                           // Exactly one character of the 16-bit range.
                           if (!is_valid_utf8(v))
                               return false;
                           // The validity check above means to_wide cannot throw here; a character
                           // outside the 16-bit range becomes two UTF-16 units and fails the size
                           // check.
                           const WideString wide = to_wide(v);
                           if (wide.size() != 1)
                               return false;
                           l.code = wide[0];
                           l.has_code = true;
                           return true;
                       })
            .attribute("X", [](L& l, std::string_view v) { return xml::convert(v, l.letter.x); })
            .attribute("Y", [](L& l, std::string_view v) { return xml::convert(v, l.letter.y); })
            .attribute("Width",
                       [](L& l, std::string_view v) { return xml::convert(v, l.letter.width); })
            .attribute("Height",
                       [](L& l, std::string_view v) { return xml::convert(v, l.letter.height); })
            .attribute("BaseSkip",
                       [](L& l, std::string_view v) { return xml::convert(v, l.letter.base_skip); })
            .attribute(
                "BaseWidth",
                [](L& l, std::string_view v) { return xml::convert(v, l.letter.base_width); })
            .on_end([](L& l, xml::Provider&) {
                // Runs when a Letter element closes; a letter with neither Code nor Symbol is
                // logged and rejects the whole document.
                if (!l.has_code)
                    logs::log_if_exists("Letter without \"Code\" or \"Symbol\"\n");
                return l.has_code;
            });
    return table;
}

const xml::Fields<ProportionalDef>& proportional_fields() {
    using P = ProportionalDef;
    // Attributes of the Font root; each Letter child is read with the letter table into the
    // letters vector.
    static const xml::Fields<P> table =
        xml::Fields<P>()
            .attribute(
                "Height",
                [](P& p, std::string_view v) { return xml::convert(v, p.description.height); })
            .attribute(
                "Width",
                [](P& p, std::string_view v) { return xml::convert(v, p.description.width); })
            .attribute("Base",
                       [](P& p, std::string_view v) { return xml::convert(v, p.description.base); })
            .attribute("Size",
                       [](P& p, std::string_view v) { return xml::convert(v, p.description.size); })
            .children("Letter", &P::letters, letter_fields());
    return table;
}

} // namespace

bool read_truetype_description(std::string_view document, TrueTypeDescription& out,
                               const std::string& name) {
    // The reader is bound to out itself, with no staging copy like the one the proportional reader
    // uses.
    xml::TableObject<TrueTypeDescription> reader(out, truetype_fields());
    return xml::parse_memory(document, "TrueTypeFont", reader, name);
}

bool read_proportional_description(std::string_view document, ProportionalDescription& out,
                                   const std::string& name) {
    // Parsing goes into a separate definition, so out is left untouched when the document is
    // rejected.
    ProportionalDef def;
    xml::TableObject<ProportionalDef> reader(def, proportional_fields());
    if (!xml::parse_memory(document, "Font", reader, name))
        return false;
    out = std::move(def.description);
    // Letters are keyed by code, so when two letters share a code, the later one in the document
    // wins.
    for (const LetterDef& l : def.letters)
        out.letters[static_cast<char16_t>(l.code)] = l.letter;
    return true;
}

} // namespace kesto::font
