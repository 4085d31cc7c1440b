/*
 * Turns a pending key press into comparable text.
 */
#include "flight/key_poll.h"

namespace tavro {

KeyText pollKey(Platform& platform) {
  const std::optional<KeyPress> key = platform.takeKey();
  if (!key) return {};
  if (key->character != 0) return {1, {key->character, 0}};
  // Length 2, so is() matches no such key.
  return {2, {0, key->scanCode}};
}

}  // namespace tavro
