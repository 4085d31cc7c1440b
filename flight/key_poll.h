// The keyboard poll of the flight loop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace tavro {

// The text of one key press: empty, one byte (the character code), or the byte 0 followed by the
// scan code.
struct KeyText {
  uint8_t length = 0;
  std::array<uint8_t, 2> bytes{};

  // Equal to the one-byte text holding `c`: same length, same byte, no folding of case.
  bool is(char c) const { return length == 1 && bytes[0] == static_cast<uint8_t>(c); }
  friend bool operator==(const KeyText&, const KeyText&) = default;
};

// Takes the oldest pending key press without waiting; the empty text when there is none. Inline:
// the flight loop polls once a pass.
inline KeyText pollKey(Platform& platform) {
  const std::optional<KeyPress> key = platform.takeKey();
  if (!key) return {};
  if (key->character != 0) return {1, {key->character, 0}};
  return {2, {0, key->scanCode}};
}

}  // namespace tavro
