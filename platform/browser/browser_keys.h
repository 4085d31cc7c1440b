// Keys in the browser: a page's key-down event turned into the PC's key press, as the window
// does it (characters as code page 437, ù as 0x97; keys without a character as scan codes), and
// the browser's own shortcuts (reload, close, full screen, history, zoom) left to the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace tavro {

// What the page learns from a key-down event: its `key` (the character typed, with Shift and
// the layout applied, or the key's name: "ArrowUp", "F5", "Enter") and the modifiers held.
// AltGr is no Alt nor Ctrl: it types characters.
struct BrowserKeyEvent {
  std::string_view key;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
};

struct BrowserKeyDown {
  // The browser's shortcut: the page leaves the event alone and the program never sees it.
  bool browsers = false;
  // The key press the program gets; none for a key without meaning on the PC (Shift alone).
  std::optional<KeyPress> key;
};

BrowserKeyDown browserKeyDown(const BrowserKeyEvent& event);

// A key press travels from the page's event handler to the backend as one number: the character
// code in the low byte and the scan code above it.
inline int packedKeyPress(KeyPress key) {
  return key.character | (key.scanCode << 8);
}
inline KeyPress unpackedKeyPress(int packed) {
  return {static_cast<uint8_t>(packed & 0xFF), static_cast<uint8_t>((packed >> 8) & 0xFF)};
}

}  // namespace tavro
