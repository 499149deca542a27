#include "kesto/input/input.h"

#include <array>
#include <charconv>

namespace kesto::input {

namespace {

// The keys with names of their own; every other code up to 255 is "Key#N".
const std::array<std::string, 256>& names() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i)
            t[i] = "Key#" + std::to_string(i);
        t[27] = "Esc";
        t[13] = "Enter";
        t[37] = "Left";
        t[38] = "Up";
        t[39] = "Right";
        t[40] = "Down";
        t[32] = "Space";
        t[46] = "Delete";
        t[107] = "Plus";
        t[109] = "Minus";
        t[9] = "Tab";
        t[16] = "Shift";
        t[17] = "Ctrl";
        t[8] = "BackSpace";
        for (int i = 0; i < 12; ++i)
            t[112 + i] = "F" + std::to_string(i + 1);
        for (int i = 0; i < 10; ++i)
            t[48 + i] = std::string(1, char('0' + i));
        for (int i = 0; i < 26; ++i)
            t[65 + i] = std::string(1, char('A' + i));
        return t;
    }();
    return table;
}

} // namespace

std::string key_name(int virtual_key) {
    if (virtual_key < 0 || virtual_key > 255)
        return "KeyNone";
    return names()[virtual_key];
}

int key_code(std::string_view name) {
    if (name.starts_with("Key#")) {
        // Only the spelling key_name gives ("Key#7", not "Key#007"), and only
        // for codes without a name of their own.
        int code = -1;
        auto digits = name.substr(4);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        if (error != std::errc() || end != digits.data() + digits.size() || code < 0 || code > 255)
            return -1;
        return names()[code] == name ? code : -1;
    }
    const auto& table = names();
    for (int i = 0; i < 256; ++i)
        if (table[i] == name)
            return i;
    return -1;
}

} // namespace kesto::input
