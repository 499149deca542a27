#pragma once
// One table per enumerated vocabulary: the words a file or a command line
// uses for each value, read, written and listed in error texts from the same
// place.
//
// Words match byte for byte ("center" is not "CENTER"). A value may have
// several spellings: all of them read, the first one is written. Tables are
// plain constexpr arrays of EnumWord wrapped in an EnumTable, e.g.
//
//     constexpr EnumWord<Mode> kModeWords[]{{"Standard", Mode::Standard}, {"Zen", Mode::Zen}};
//     constexpr EnumTable<Mode> kModes{"mode", kModeWords};

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kesto {

template <class E> struct EnumWord {
    std::string_view word;
    E value;
};

template <class E> struct EnumTable {
    std::string_view name; // the vocabulary, for messages ("Alignment")
    std::span<const EnumWord<E>> words;

    constexpr std::optional<E> find(std::string_view text) const {
        for (const auto& w : words)
            if (w.word == text)
                return w.value;
        return std::nullopt;
    }
    constexpr bool read(std::string_view text, E& out) const {
        std::optional<E> value = find(text);
        if (value)
            out = *value;
        return value.has_value();
    }
    // The first word of a value; empty for a value not in the table.
    constexpr std::string_view write(E value) const {
        for (const auto& w : words)
            if (w.value == value)
                return w.word;
        return {};
    }
    // "\"LEFT\", \"CENTER\", \"RIGHT\"": every accepted spelling.
    std::string list() const {
        std::string out;
        for (const auto& w : words) {
            if (!out.empty())
                out += ", ";
            out += '"';
            out += w.word;
            out += '"';
        }
        return out;
    }
};

// The line logged when a word is not in its table, e.g.
// "\"center\" is not a valid Alignment; expected one of \"LEFT\", \"CENTER\", \"RIGHT\"\n".
template <class E> std::string bad_word_text(const EnumTable<E>& table, std::string_view text) {
    std::string out = "\"";
    out += text;
    out += "\" is not a valid ";
    out += table.name;
    out += "; expected one of ";
    out += table.list();
    out += "\n";
    return out;
}

} // namespace kesto
