// Keys in a terminal: characters, and key codes for the keys sent as sequences (ncurses' KEY_
// numbers, as TerminalInputTokenizer decodes them), turned into the PC's key presses.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace tavro {

// What happened to the key: kitty's keyboard protocol tells presses, the terminal's own repeats
// and releases apart; every other terminal sends presses (its repeats among them) only.
// `releaseAll`: the terminal lost the keyboard's focus, and every key held came up with it.
enum class KeyEventKind : uint8_t { press, repeat, release, releaseAll };

// One result of get_wch.
struct TerminalInput {
  enum class Kind : uint8_t { character, keyCode };
  Kind kind = Kind::character;
  uint32_t value = 0;  // the character, or the key code (KEY_UP, KEY_F(1), ...)
  // For key codes above KEY_MAX, their terminfo name: xterm's modified keys (kLFT5 is Ctrl+Left).
  std::string_view name;
  // Modifiers held, as xterm numbers them less one: Shift 1, Alt 2, Ctrl 4 (a character has
  // only Alt).
  uint8_t modifiers = 0;
  KeyEventKind event = KeyEventKind::press;

  static TerminalInput character(char32_t c) { return {Kind::character, c, {}, 0}; }
  static TerminalInput keyCode(uint32_t code, std::string_view name = {}) {
    return {Kind::keyCode, code, name, 0};
  }
  static TerminalInput modifiedKey(uint32_t code, uint8_t modifiers) {
    return {Kind::keyCode, code, {}, modifiers};
  }
};

// The PC's key press for one input; `alt` (or Alt in its modifiers) when an Esc came at once
// before it (the terminal's way of sending Alt). Nothing for a character outside code page 437 or a
// key the PC lacks.
std::optional<KeyPress> terminalKey(const TerminalInput& input, bool alt);

}  // namespace tavro
