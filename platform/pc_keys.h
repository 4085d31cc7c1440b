// The PC keyboard's codes for keys without a character: what both real backends turn their
// library's keys into, so that the program sees the same key presses in a window and in a
// terminal.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/key_press.h"

namespace tavro {

// Keys that give the byte 0 and a scan code.
// clang-format off
enum class PcKey : uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  home, up, pageUp, left, centre, right, end, down, pageDown, insert, del,
  tab,  // only its shifted, Ctrl and Alt forms lack a character
};
// clang-format on

// The modifier that decides a key's scan code; Alt wins over Ctrl, Ctrl over Shift.
enum class PcShift : uint8_t { none, shift, ctrl, alt };

// The key press of a key without a character (the enhanced keyboard's codes: F11 133, F12 134,
// Ctrl+Left 115, Alt+Up 152 and so on); nothing for a combination the PC does not report (plain
// Tab has a character, Alt+keypad 5 gives nothing).
std::optional<KeyPress> pcKeyPress(PcKey key, PcShift shift);

// Alt held with a character key: the byte 0 and the scan code of the key that carries that
// character on the PC's US keyboard (Alt+Q 16, Alt+A 30, Alt+Z 44, Alt+1 120, Alt+= 131); shifted
// characters name their key ("!" is the 1 key). Nothing for a character the PC's keys do not
// carry.
std::optional<KeyPress> altKeyPress(char32_t character);

// Ctrl held with a character key: the control code the PC gives (Ctrl+A 1 ... Ctrl+Z 26, Ctrl+[ 27,
// Ctrl+\ 28, Ctrl+] 29, Ctrl+6 30, Ctrl+- 31; Ctrl+2 gives 0 and scan code 3); nothing for
// another character.
std::optional<KeyPress> ctrlKeyPress(char32_t character);

// Keys that have a character on the PC whatever the layout.
inline constexpr KeyPress kEnterKey{13, 0};
inline constexpr KeyPress kBackspaceKey{8, 0};
inline constexpr KeyPress kTabKey{9, 0};
inline constexpr KeyPress kEscapeKey{27, 0};

}  // namespace tavro
