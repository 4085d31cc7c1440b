#include "platform/pc_keys.h"

#include <array>
#include <string_view>

namespace tavro {
namespace {

// Scan codes by key, in the order of PcKey: plain, Shift, Ctrl, Alt; 0 where the PC reports
// nothing.
constexpr std::array<std::array<uint8_t, 4>, 24> kScanCodes = {{
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {71, 71, 119, 151},    // Home
    {72, 72, 141, 152},    // Up
    {73, 73, 132, 153},    // PgUp
    {75, 75, 115, 155},    // Left
    {76, 76, 143, 0},      // keypad 5
    {77, 77, 116, 157},    // Right
    {79, 79, 117, 159},    // End
    {80, 80, 145, 160},    // Down
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Ins
    {83, 83, 147, 163},    // Del
    {0, 15, 148, 165},     // Tab
}};

// The US keyboard's character keys with their scan codes, unshifted and shifted.
struct CharacterKey {
  char plain;
  char shifted;
  uint8_t scanCode;
};
constexpr std::array<CharacterKey, 47> kCharacterKeys = {{
    {'1', '!', 2},  {'2', '@', 3},   {'3', '#', 4},  {'4', '$', 5},  {'5', '%', 6},
    {'6', '^', 7},  {'7', '&', 8},   {'8', '*', 9},  {'9', '(', 10}, {'0', ')', 11},
    {'-', '_', 12}, {'=', '+', 13},  {'q', 'Q', 16}, {'w', 'W', 17}, {'e', 'E', 18},
    {'r', 'R', 19}, {'t', 'T', 20},  {'y', 'Y', 21}, {'u', 'U', 22}, {'i', 'I', 23},
    {'o', 'O', 24}, {'p', 'P', 25},  {'[', '{', 26}, {']', '}', 27}, {'a', 'A', 30},
    {'s', 'S', 31}, {'d', 'D', 32},  {'f', 'F', 33}, {'g', 'G', 34}, {'h', 'H', 35},
    {'j', 'J', 36}, {'k', 'K', 37},  {'l', 'L', 38}, {';', ':', 39}, {'\'', '"', 40},
    {'`', '~', 41}, {'\\', '|', 43}, {'z', 'Z', 44}, {'x', 'X', 45}, {'c', 'C', 46},
    {'v', 'V', 47}, {'b', 'B', 48},  {'n', 'N', 49}, {'m', 'M', 50}, {',', '<', 51},
    {'.', '>', 52}, {'/', '?', 53},
}};

// With Alt, the digit row and its two neighbours give codes of their own, 120 to 131.
constexpr std::string_view kAltRow = "1234567890-=";

}  // namespace

std::optional<KeyPress> pcKeyPress(PcKey key, PcShift shift) {
  const uint8_t code = kScanCodes[static_cast<size_t>(key)][static_cast<size_t>(shift)];
  if (code == 0) return std::nullopt;
  return KeyPress{0, code};
}

std::optional<KeyPress> altKeyPress(char32_t character) {
  for (const CharacterKey& k : kCharacterKeys) {
    if (character != static_cast<unsigned char>(k.plain) &&
        character != static_cast<unsigned char>(k.shifted)) {
      continue;
    }
    const size_t row = kAltRow.find(k.plain);
    if (row != std::string_view::npos) return KeyPress{0, static_cast<uint8_t>(120 + row)};
    return KeyPress{0, k.scanCode};
  }
  if (character == 27) return KeyPress{0, 1};                      // Alt+Esc
  if (character == 8 || character == 127) return KeyPress{0, 14};  // Alt+Backspace
  if (character == 13) return KeyPress{0, 28};                     // Alt+Enter
  if (character == 9) return KeyPress{0, 165};                     // Alt+Tab
  return std::nullopt;
}

std::optional<KeyPress> ctrlKeyPress(char32_t character) {
  if (character >= 'a' && character <= 'z')
    return KeyPress{static_cast<uint8_t>(character - 'a' + 1), 0};
  if (character >= 'A' && character <= 'Z')
    return KeyPress{static_cast<uint8_t>(character - 'A' + 1), 0};
  switch (character) {
    case '[':
      return KeyPress{27, 0};
    case '\\':
      return KeyPress{28, 0};
    case ']':
      return KeyPress{29, 0};
    case '6':
    case '^':
      return KeyPress{30, 0};
    case '-':
    case '_':
      return KeyPress{31, 0};
    case '2':
    case '@':
      return KeyPress{0, 3};
    default:
      return std::nullopt;
  }
}

}  // namespace tavro
