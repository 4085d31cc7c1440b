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

std::optional<KeyPress> functionKey(unsigned n, unsigned modifiers) {
  // terminfo numbers F13 to F24 as Shift+F1 to F12, F25 to F36 Ctrl, F37 to F48 Ctrl+Shift, F49
  // to F60 Alt, F61 to F63 Alt+Shift.
  if (n < 1 || n > 63) return std::nullopt;
  static constexpr std::array<unsigned, 6> kModifiers = {0, 1, 4, 5, 2, 3};
  const unsigned group = (n - 1) / 12;
  const auto key = static_cast<PcKey>(static_cast<unsigned>(PcKey::f1) + (n - 1) % 12);
  return pcKeyPress(key, strongest(kModifiers[group] | modifiers));
}

struct CodeKey {
  unsigned code;
  PcKey key;
  bool shifted;  // the code itself says Shift (KEY_SLEFT is Shift+Left)
};
// The key codes of keys without a character, the keypad's among them (A1 is its Home, B2 its 5).
constexpr std::array<CodeKey, 26> kCodeKeys = {{
    {KEY_HOME, PcKey::home, false},     {KEY_A1, PcKey::home, false},
    {KEY_UP, PcKey::up, false},         {KEY_PPAGE, PcKey::pageUp, false},
    {KEY_A3, PcKey::pageUp, false},     {KEY_LEFT, PcKey::left, false},
    {KEY_B2, PcKey::centre, false},     {KEY_RIGHT, PcKey::right, false},
    {KEY_END, PcKey::end, false},       {KEY_C1, PcKey::end, false},
    {KEY_DOWN, PcKey::down, false},     {KEY_NPAGE, PcKey::pageDown, false},
    {KEY_C3, PcKey::pageDown, false},   {KEY_IC, PcKey::insert, false},
    {KEY_DC, PcKey::del, false},        {KEY_SHOME, PcKey::home, true},
    {KEY_SR, PcKey::up, true},          {KEY_SPREVIOUS, PcKey::pageUp, true},
    {KEY_SLEFT, PcKey::left, true},     {KEY_SRIGHT, PcKey::right, true},
    {KEY_SEND, PcKey::end, true},       {KEY_SF, PcKey::down, true},
    {KEY_SNEXT, PcKey::pageDown, true}, {KEY_SIC, PcKey::insert, true},
    {KEY_SDC, PcKey::del, true},        {KEY_BTAB, PcKey::tab, true},
}};

std::optional<KeyPress> keyCode(const TerminalInput& in, bool alt) {
  const unsigned code = in.value;
  const unsigned modifiers = in.modifiers | (alt ? 2u : 0u);
  if (code >= static_cast<unsigned>(KEY_F(1)) && code <= static_cast<unsigned>(KEY_F(63))) {
    return functionKey(code - static_cast<unsigned>(KEY_F0), modifiers);
  }
  for (const CodeKey& k : kCodeKeys) {
    if (k.code == code) return pcKeyPress(k.key, strongest(modifiers | (k.shifted ? 1u : 0u)));
  }
  // Enter and Backspace have characters: Alt gives the key's scan code, other modifiers nothing.
  if (code == static_cast<unsigned>(KEY_ENTER)) {
    return (modifiers & 2u) != 0 ? altKeyPress(13) : kEnterKey;
  }
  if (code == static_cast<unsigned>(KEY_BACKSPACE)) {
    return (modifiers & 2u) != 0 ? altKeyPress(8) : kBackspaceKey;
  }
  if (code > static_cast<unsigned>(KEY_MAX)) return namedKey(in.name, alt);
  return std::nullopt;  // resize, mouse and keys the PC lacks
}

}  // namespace

std::optional<KeyPress> terminalKey(const TerminalInput& input, bool alt) {
  if (input.kind == TerminalInput::Kind::keyCode) return keyCode(input, alt);
  alt = alt || (input.modifiers & 2u) != 0;
  const char32_t c = input.value;
  if (alt) return altKeyPress(c);
  if (c == 0) return KeyPress{0, 3};   // Ctrl+Space or Ctrl+2: the PC's Ctrl+2
  if (c == 127) return kBackspaceKey;  // what most terminals send for Backspace
  if (c < 127) return KeyPress{static_cast<uint8_t>(c), 0};  // ASCII and the control codes
  const std::optional<uint8_t> code = unicodeToCp437(c);
  if (!code) return std::nullopt;
  return KeyPress{*code, 0};
}

}  // namespace tavro
