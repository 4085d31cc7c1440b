// One key press as the PC's keyboard delivers it.
#pragma once

#include <cstdint>

namespace tavro {

// A character code, or 0 and a scan code.
struct KeyPress {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

}  // namespace tavro
