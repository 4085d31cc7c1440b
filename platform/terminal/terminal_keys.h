// Keys in a terminal: what ncurses delivers (characters, and key codes for the sequences it
// decodes through terminfo) turned into the PC's key presses.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key_queue.h"
#include "platform/platform.h"

namespace tavro {

// One result of get_wch.
struct TerminalInput {
  enum class Kind : uint8_t { character, keyCode };
  Kind kind = Kind::character;
  uint32_t value = 0;  // the character, or the key code (KEY_UP, KEY_F(1), ...)
  // For key codes above KEY_MAX, their terminfo name: xterm's modified keys (kLFT5 is Ctrl+Left).
  std::string_view name;
  // Modifiers held with a key code, as xterm numbers them less one: Shift 1, Alt 2, Ctrl 4.
  uint8_t modifiers = 0;

  static TerminalInput character(char32_t c) { return {Kind::character, c, {}, 0}; }
  static TerminalInput keyCode(uint32_t code, std::string_view name = {}) {
    return {Kind::keyCode, code, name, 0};
  }
  static TerminalInput modifiedKey(uint32_t code, uint8_t modifiers) {
    return {Kind::keyCode, code, {}, modifiers};
  }
};

// The PC's key press for one input; `alt` when an Esc came at once before it (the terminal's way
// of sending Alt). Nothing for a character outside code page 437 or a key the PC lacks.
std::optional<KeyPress> terminalKey(const TerminalInput& input, bool alt);

// Tells Alt+key (Esc followed at once by the key: in the same burst of input) from a lone Esc,
// and drops escape sequences that terminfo does not name, so that their bytes do not arrive as
// keys.
class TerminalKeyDecoder {
 public:
  // The next input of a burst: everything read without waiting.
  void feed(const TerminalInput& input, KeyQueue& out);
  // The burst is over: nothing more was waiting. An Esc still open was a lone Esc.
  void endOfInput(KeyQueue& out);

 private:
  enum class State : uint8_t { ground, escape, csiStart, csiBody, ss3 };
  State state_ = State::ground;
};

}  // namespace tavro
