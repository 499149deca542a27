/*
 * Checks the SDL key translation. virtual_key turns a keycode, scancode and modifiers into a
 * virtual-key number that key_name names. forwarded_key drops system keys and Print Screen
 * presses, and control_character gives the character a key press with modifiers produces.
 */
#include "kesto/input/input.h"
#include "kesto/platform/sdl/key_mapping.h"

#include <gtest/gtest.h>

using namespace kesto::platform::sdl;

namespace {
// The keysym is zero-initialised, then given the keycode, with an unknown scancode and no
// modifiers by default.
SDL_Keysym key(SDL_Keycode sym, SDL_Scancode code = SDL_SCANCODE_UNKNOWN, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = sym;
    k.scancode = code;
    k.mod = mod;
    return k;
}
} // namespace

TEST(KeyMapping, KeysToVirtualKeysToNames) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode code;
        Uint16 mod;
        int vk;
        const char* name;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 65, "A"},
        {SDLK_z, SDL_SCANCODE_Z, 0, 90, "Z"},
        {SDLK_q, SDL_SCANCODE_A, 0, 81, "Q"}, // layouts move letters: the keycode decides
        {SDLK_0, SDL_SCANCODE_0, 0, 48, "0"},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 13, "Enter"},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 13, "Enter"},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 27, "Esc"},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 8, "BackSpace"},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, 16, "Shift"},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, 17, "Ctrl"},
        {SDLK_F1, SDL_SCANCODE_F1, 0, 112, "F1"},
        {SDLK_F12, SDL_SCANCODE_F12, 0, 123, "F12"},
        {SDLK_F13, SDL_SCANCODE_F13, 0, 124, "Key#124"},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 107, "Plus"},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 109, "Minus"},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 189, "Key#189"},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 186, "Key#186"},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM, 100, "Key#100"},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, 0, 37, "Left"}, // NumLock off: navigation
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 46, "Delete"},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 110, "Key#110"},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 46, "Delete"},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 32, "Space"},
        {SDLK_UP, SDL_SCANCODE_UP, 0, 38, "Up"},
        {0xFC /* u-umlaut */, SDL_SCANCODE_LEFTBRACKET, 0, 219, "Key#219"}, // by place
        {'<', SDL_SCANCODE_NONUSBACKSLASH, 0, 226, "Key#226"},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0, 175, "Key#175"},
        {SDLK_UNDO, SDL_SCANCODE_UNDO, 0, 255, "Key#255"},
    };
    // Letters and digits map to their uppercase ASCII code (A is 65). Keypad keys follow NumLock,
    // and keys with no name come out as "Key#" plus the number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int vk = virtual_key(c.sym, c.code, c.mod);
        EXPECT_EQ(vk, c.vk);
        EXPECT_EQ(kesto::input::key_name(vk), c.name);
    }
}

TEST(KeyMapping, SystemKeysAreDropped) {
    // Alt alone, F10 on press or release, and Alt with a letter are dropped. Ctrl+Alt+X forwards
    // 88 and AltGr+Q forwards 81.
    EXPECT_FALSE(forwarded_key(key(SDLK_LALT, SDL_SCANCODE_LALT), true));
    EXPECT_FALSE(forwarded_key(key(SDLK_F10, SDL_SCANCODE_F10), true));
    EXPECT_FALSE(forwarded_key(key(SDLK_F10, SDL_SCANCODE_F10), false));
    EXPECT_FALSE(forwarded_key(key(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), true));
    // Ctrl+Alt is not a system combination, nor is AltGr.
    EXPECT_EQ(forwarded_key(key(SDLK_x, SDL_SCANCODE_X, KMOD_LALT | KMOD_LCTRL), true), 88);
    EXPECT_EQ(forwarded_key(key(SDLK_q, SDL_SCANCODE_Q, KMOD_MODE), true), 81);
    // Print Screen reports only its release.
    EXPECT_FALSE(forwarded_key(key(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN), true));
    // The release alone yields 44.
    EXPECT_EQ(forwarded_key(key(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN), false), 44);
    // Right Alt by itself counts as a system modifier state; AltGr with Shift does not.
    EXPECT_TRUE(is_system_modifier_state(KMOD_RALT));
    EXPECT_FALSE(is_system_modifier_state(KMOD_MODE | KMOD_SHIFT));
}

TEST(KeyMapping, ControlCharactersFollowKeyPresses) {
    struct Case {
        int vk;
        Uint16 mod;
        int expected; // -1: none
    } cases[] = {
        {8, 0, 8},   {9, 0, 9},   {13, 0, 13},  {13, KMOD_LCTRL, 10}, {27, 0, 27},
        {65, KMOD_RCTRL, 1}, {90, KMOD_LCTRL, 26}, {219, KMOD_LCTRL, 27}, {220, KMOD_LCTRL, 28},
        {221, KMOD_LCTRL, 29}, {65, 0, -1}, {46, 0, -1}, {48, KMOD_LCTRL, -1},
    };
    // Ctrl with a letter gives its alphabet position (65 gives 1, 90 gives 26) and Ctrl with
    // 219-221 gives 27-29. Ctrl+Enter gives 10, while plain Backspace, Tab, Enter and Esc keep
    // their own codes.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "vk " << c.vk << " mod " << c.mod);
        const auto got = control_character(c.vk, c.mod);
        // An expected value of -1 stands for an empty optional: plain letters, Delete and Ctrl+0
        // produce no character.
        if (c.expected < 0)
            EXPECT_FALSE(got);
        else
            EXPECT_EQ(int(got.value_or(0)), c.expected);
    }
}
