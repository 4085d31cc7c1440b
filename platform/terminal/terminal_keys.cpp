#include "platform/terminal/terminal_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <array>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace tavro {
namespace {

// Shift 1, Alt 2, Ctrl 4, as xterm numbers its modifiers (less one).
PcShift strongest(unsigned modifiers) {
  if ((modifiers & 2u) != 0) return PcShift::alt;
  if ((modifiers & 4u) != 0) return PcShift::ctrl;
  if ((modifiers & 1u) != 0) return PcShift::shift;
  return PcShift::none;
}

struct NamedKey {
  std::string_view prefix;
  PcKey key;
};
// xterm's names for modified keys: the prefix, then the modifier digit (2 Shift, 3 Alt, 5 Ctrl...).
constexpr std::array<NamedKey, 10> kNamedKeys = {{
    {"kUP", PcKey::up},
    {"kDN", PcKey::down},
    {"kLFT", PcKey::left},
    {"kRIT", PcKey::right},
    {"kHOM", PcKey::home},
    {"kEND", PcKey::end},
    {"kNXT", PcKey::pageDown},
    {"kPRV", PcKey::pageUp},
    {"kIC", PcKey::insert},
    {"kDC", PcKey::del},
}};

std::optional<KeyPress> namedKey(std::string_view name, bool alt) {
  for (const NamedKey& k : kNamedKeys) {
    if (name.size() != k.prefix.size() + 1 || name.substr(0, k.prefix.size()) != k.prefix) {
      continue;
    }
    const char digit = name.back();
    if (digit < '2' || digit > '8') return std::nullopt;
    const unsigned modifiers = static_cast<unsigned>(digit - '1') | (alt ? 2u : 0u);
    return pcKeyPress(k.key, strongest(modifiers));
  }
  return std::nullopt;
}

std::optional<KeyPress> functionKey(unsigned n, bool alt) {
  // terminfo numbers F13 to F24 as Shift+F1 to F12, F25 to F36 Ctrl, F37 to F48 Ctrl+Shift, F49
  // to F60 Alt, F61 to F63 Alt+Shift.
  if (n < 1 || n > 63) return std::nullopt;
  static constexpr std::array<unsigned, 6> kModifiers = {0, 1, 4, 5, 2, 3};
  const unsigned group = (n - 1) / 12;
  const auto key = static_cast<PcKey>(static_cast<unsigned>(PcKey::f1) + (n - 1) % 12);
  return pcKeyPress(key, strongest(kModifiers[group] | (alt ? 2u : 0u)));
}

std::optional<KeyPress> keyCode(const TerminalInput& in, bool alt) {
  const unsigned code = in.value;
  if (code >= static_cast<unsigned>(KEY_F(1)) && code <= static_cast<unsigned>(KEY_F(63))) {
    return functionKey(code - static_cast<unsigned>(KEY_F0), alt);
  }
  const PcShift plain = alt ? PcShift::alt : PcShift::none;
  const PcShift shifted = alt ? PcShift::alt : PcShift::shift;
  switch (code) {
    case KEY_HOME:
    case KEY_A1:
      return pcKeyPress(PcKey::home, plain);
    case KEY_UP:
      return pcKeyPress(PcKey::up, plain);
    case KEY_PPAGE:
    case KEY_A3:
      return pcKeyPress(PcKey::pageUp, plain);
    case KEY_LEFT:
      return pcKeyPress(PcKey::left, plain);
    case KEY_B2:
      return pcKeyPress(PcKey::centre, plain);
    case KEY_RIGHT:
      return pcKeyPress(PcKey::right, plain);
    case KEY_END:
    case KEY_C1:
      return pcKeyPress(PcKey::end, plain);
    case KEY_DOWN:
      return pcKeyPress(PcKey::down, plain);
    case KEY_NPAGE:
    case KEY_C3:
      return pcKeyPress(PcKey::pageDown, plain);
    case KEY_IC:
      return pcKeyPress(PcKey::insert, plain);
    case KEY_DC:
      return pcKeyPress(PcKey::del, plain);
    case KEY_SHOME:
      return pcKeyPress(PcKey::home, shifted);
    case KEY_SR:
      return pcKeyPress(PcKey::up, shifted);
    case KEY_SPREVIOUS:
      return pcKeyPress(PcKey::pageUp, shifted);
    case KEY_SLEFT:
      return pcKeyPress(PcKey::left, shifted);
    case KEY_SRIGHT:
      return pcKeyPress(PcKey::right, shifted);
    case KEY_SEND:
      return pcKeyPress(PcKey::end, shifted);
    case KEY_SF:
      return pcKeyPress(PcKey::down, shifted);
    case KEY_SNEXT:
      return pcKeyPress(PcKey::pageDown, shifted);
    case KEY_SIC:
      return pcKeyPress(PcKey::insert, shifted);
    case KEY_SDC:
      return pcKeyPress(PcKey::del, shifted);
    case KEY_BTAB:
      return pcKeyPress(PcKey::tab, shifted);
    case KEY_ENTER:
      return alt ? altKeyPress(13) : kEnterKey;
    case KEY_BACKSPACE:
      return alt ? altKeyPress(8) : kBackspaceKey;
    default:
      break;
  }
  if (code > static_cast<unsigned>(KEY_MAX)) return namedKey(in.name, alt);
  return std::nullopt;  // resize, mouse and keys the PC lacks
}

}  // namespace

std::optional<KeyPress> terminalKey(const TerminalInput& input, bool alt) {
  if (input.kind == TerminalInput::Kind::keyCode) return keyCode(input, alt);
  const char32_t c = input.value;
  if (alt) return altKeyPress(c);
  if (c == 0) return KeyPress{0, 3};   // Ctrl+Space or Ctrl+2: the PC's Ctrl+2
  if (c == 127) return kBackspaceKey;  // what most terminals send for Backspace
  if (c < 127) return KeyPress{static_cast<uint8_t>(c), 0};  // ASCII and the control codes
  const std::optional<uint8_t> code = unicodeToCp437(c);
  if (!code) return std::nullopt;
  return KeyPress{*code, 0};
}

void TerminalKeyDecoder::feed(const TerminalInput& in, KeyQueue& out) {
  const bool isChar = in.kind == TerminalInput::Kind::character;
  const auto push = [&](bool alt) {
    if (const std::optional<KeyPress> key = terminalKey(in, alt)) out.push(*key);
  };
  switch (state_) {
    case State::ground:
      if (isChar && in.value == 27) {
        state_ = State::escape;
      } else {
        push(false);
      }
      return;
    case State::escape:
      // Esc and at once another input: Alt with that key, unless it opens a sequence.
      if (isChar && in.value == '[') {
        state_ = State::csiStart;
      } else if (isChar && in.value == 'O') {
        state_ = State::ss3;
      } else {
        state_ = State::ground;
        push(true);
      }
      return;
    case State::csiStart:
    case State::csiBody:
      // A control sequence that terminfo does not name: parameters and intermediates, then one
      // final byte, all dropped.
      if (isChar && in.value >= 0x20 && in.value <= 0x3F) {
        state_ = State::csiBody;
        return;
      }
      state_ = State::ground;
      if (isChar && in.value >= 0x40 && in.value <= 0x7E) return;
      feed(in, out);
      return;
    case State::ss3:
      state_ = State::ground;
      if (isChar && in.value >= 0x20 && in.value <= 0x7E) return;  // an unnamed SS3 key
      feed(in, out);
      return;
  }
}

void TerminalKeyDecoder::endOfInput(KeyQueue& out) {
  std::optional<KeyPress> key;
  switch (state_) {
    case State::ground:
    case State::csiBody:  // an unfinished sequence: dropped
      break;
    case State::escape:
      key = kEscapeKey;
      break;
    case State::csiStart:
      key = altKeyPress('[');
      break;
    case State::ss3:
      key = altKeyPress('O');
      break;
  }
  state_ = State::ground;
  if (key) out.push(*key);
}

}  // namespace tavro
