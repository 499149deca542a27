#pragma once
// SDL keys -> Windows virtual-key numbers, the numbering the input layer
// names its keys by.
//
// Letters, digits and the US punctuation follow the keycode, so they follow
// the keyboard layout; other printable keycodes (umlauts and the like) fall
// back to the key's position on a US keyboard. Keys without a number of
// their own become 255, as the Windows keyboard driver reports them.
//
// Keys that the window would receive as "system" keys there never reach the
// game: Alt itself, F10, and any key pressed while Alt (without Ctrl) is
// held. AltGr is a separate modifier here and types normally.

#include <SDL_keyboard.h>

#include <optional>

namespace kesto::platform::sdl {

inline constexpr int kUnknownVirtualKey = 255;

// The virtual-key number of a key; the modifiers matter only for the keypad
// (NumLock off turns its digits into navigation keys).
int virtual_key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 modifiers);

// The virtual key an SDL key event forwards, or nothing when the event is
// dropped (system keys, and Print Screen's press, which the key reports only
// on release).
std::optional<int> forwarded_key(const SDL_Keysym& key, bool down);

// True when typed text must be dropped (it would be a system character).
bool is_system_modifier_state(Uint16 modifiers);

// The control character the keyboard driver adds after a key press
// (Backspace 8, Tab 9, Enter 13 or with Ctrl 10, Esc 27, Ctrl+A..Z 1..26,
// Ctrl+[ \ ] 27..29), or nothing.
std::optional<char16_t> control_character(int virtual_key, Uint16 modifiers);

} // namespace kesto::platform::sdl
