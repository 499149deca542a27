/*
 * Maps SDL key events to Windows virtual-key numbers and decides which key events and control
 * characters reach the input layer. virtual_key tries four rules in order: keys known by place
 * with numbers below 48 or the <> key, then the keypad under NumLock, then the fixed keycode
 * table, then a place fallback for other printable keycodes. Anything left is 255. forwarded_key
 * and control_character build on virtual_key, and the SDL event handlers call them for each key
 * press or release.
 */
#include "kesto/platform/sdl/key_mapping.h"

namespace kesto::platform::sdl {

namespace {

// Keys whose number does not depend on the layout or on NumLock.
int fixed_key(SDL_Keycode sym) {
    // Returns 0 for a key it does not know, which virtual_key takes as a signal to try its next
    // rule.
    switch (sym) {
    case SDLK_BACKSPACE: case SDLK_KP_BACKSPACE: return 8;
    case SDLK_TAB: case SDLK_KP_TAB: return 9;
    case SDLK_CLEAR: case SDLK_KP_CLEAR: return 12;
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_RETURN2: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_CANCEL: return 3;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_SELECT: return 41;
    case SDLK_EXECUTE: return 43;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_HELP: return 47;
    case SDLK_LGUI: return 91;
    case SDLK_RGUI: return 92;
    case SDLK_APPLICATION: case SDLK_MENU: return 93;
    case SDLK_SLEEP: return 95;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_SEPARATOR: case SDLK_KP_COMMA: return 108;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_AC_BACK: return 166;
    case SDLK_AC_FORWARD: return 167;
    case SDLK_AC_REFRESH: return 168;
    case SDLK_AC_STOP: return 169;
    case SDLK_AC_SEARCH: return 170;
    case SDLK_AC_BOOKMARKS: return 171;
    case SDLK_AC_HOME: return 172;
    case SDLK_AUDIOMUTE: case SDLK_MUTE: return 173;
    case SDLK_VOLUMEDOWN: return 174;
    case SDLK_VOLUMEUP: return 175;
    case SDLK_AUDIONEXT: return 176;
    case SDLK_AUDIOPREV: return 177;
    case SDLK_AUDIOSTOP: return 178;
    case SDLK_AUDIOPLAY: return 179;
    case SDLK_MAIL: return 180;
    case SDLK_MEDIASELECT: return 181;
    case SDLK_COMPUTER: return 182;
    case SDLK_CALCULATOR: return 183;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    case SDLK_CRSEL: return 247;
    case SDLK_EXSEL: return 248;
    default: break;
    }
    // Letters map to the uppercase codes: SDLK_c is 'c', giving 65 + 2 = 67.
    if (sym >= SDLK_a && sym <= SDLK_z)
        return 65 + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return 48 + (sym - SDLK_0);
    // F1..F12 start at 112 and F13..F24 at 124, so F10 becomes 112 + 9 = 121, the number
    // forwarded_key drops.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return 112 + (sym - SDLK_F1);
    if (sym >= SDLK_F13 && sym <= SDLK_F24)
        return 124 + (sym - SDLK_F13);
    return 0;
}

// The keypad keys: digits with NumLock on, navigation keys with it off.
int keypad_key(SDL_Keycode sym, bool numlock) {
    // Indexed by the digit: with NumLock off, keypad 0 gives Insert (45), 1 gives End (35), 8
    // gives Up (38) and 9 gives Page Up (33), the same numbers fixed_key gives those keys.
    static constexpr int navigation[10] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};
    int digit = -1;
    switch (sym) {
    case SDLK_KP_0: digit = 0; break;
    case SDLK_KP_1: digit = 1; break;
    case SDLK_KP_2: digit = 2; break;
    case SDLK_KP_3: digit = 3; break;
    case SDLK_KP_4: digit = 4; break;
    case SDLK_KP_5: digit = 5; break;
    case SDLK_KP_6: digit = 6; break;
    case SDLK_KP_7: digit = 7; break;
    case SDLK_KP_8: digit = 8; break;
    case SDLK_KP_9: digit = 9; break;
    // The keypad point is Delete (46) with NumLock off and 110 with it on.
    case SDLK_KP_PERIOD: case SDLK_KP_DECIMAL: return numlock ? 110 : 46;
    default: return 0;
    }
    // With NumLock on, keypad 7 gives 96 + 7 = 103.
    return numlock ? 96 + digit : navigation[digit];
}

// Keys known only by their place on the keyboard.
int scancode_key(SDL_Scancode code) {
    // Letters and digits come from their US positions. 1..9 run from 49, while 0 follows 9 among
    // scancodes and is handled on its own below.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return 65 + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return 49 + (code - SDL_SCANCODE_1);
    switch (code) {
    case SDL_SCANCODE_0: return 48;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    // These four return numbers below 48, which virtual_key accepts by place before any keycode
    // rule.
    case SDL_SCANCODE_LANG1: return 21;
    case SDL_SCANCODE_LANG2: return 25;
    case SDL_SCANCODE_INTERNATIONAL4: return 28;
    case SDL_SCANCODE_INTERNATIONAL5: return 29;
    default: return 0;
    }
}

} // namespace

// Place numbers below 48 come only from the LANG and INTERNATIONAL keys, so the first test takes
// those and the <> key (226) whatever their keycode. Letters, digits and punctuation by place are
// 48 and up, and they wait for the fallback.
int virtual_key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 modifiers) {
    // The <> key and the Asian-layout keys are told apart by place only.
    if (int by_place = scancode_key(scancode);
        by_place != 0 && (scancode == SDL_SCANCODE_NONUSBACKSLASH || by_place < 48))
        return by_place;
    if (int key = keypad_key(sym, (modifiers & KMOD_NUM) != 0))
        return key;
    // Only printable keycodes remain for the place fallback. For example, an umlaut key whose
    // keycode is none of the US ones but which sits where US has ';' gets 186.
    if (int key = fixed_key(sym))
        return key;
    // A printable character of another layout: fall back to the place.
    if ((sym & SDLK_SCANCODE_MASK) == 0 && sym > 32)
        if (int key = scancode_key(scancode))
            return key;
    // Non-printable keycodes missing from the tables, and printable ones whose place maps to
    // nothing, end here.
    return kUnknownVirtualKey;
}

// True for Alt alone or Alt with Shift. Any Ctrl held with Alt makes it false, so Ctrl+Alt
// combinations still reach the game.
bool is_system_modifier_state(Uint16 modifiers) {
    return (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_CTRL) == 0;
}

std::optional<int> forwarded_key(const SDL_Keysym& key, bool down) {
    const int vk = virtual_key(key.sym, key.scancode, key.mod);
    // 18 is Alt and 121 is F10. The modifier test drops every key event while Alt without Ctrl is
    // held, and that includes releases.
    if (vk == 18 || vk == 121 || is_system_modifier_state(key.mod))
        return std::nullopt;
    if (vk == 44 && down)
        return std::nullopt;
    return vk;
}

std::optional<char16_t> control_character(int vk, Uint16 modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    switch (vk) {
    case 8: return u'\b';
    // Ctrl+Tab adds no character, while Backspace and Esc keep theirs with or without Ctrl.
    case 9: return ctrl ? std::nullopt : std::optional<char16_t>(u'\t');
    case 13: return ctrl ? u'\n' : u'\r';
    case 27: return char16_t(27);
    default: break;
    }
    if (!ctrl)
        return std::nullopt;
    // Ctrl+letter gives the letter's place in the alphabet: Ctrl+C is 67 - 64 = 3.
    if (vk >= 65 && vk <= 90)
        return char16_t(vk - 64);
    switch (vk) {
    case 219: return char16_t(27);
    case 220: return char16_t(28);
    case 221: return char16_t(29);
    default: return std::nullopt;
    }
}

} // namespace kesto::platform::sdl
