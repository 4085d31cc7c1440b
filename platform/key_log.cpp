/*
 * Spells key presses as script text, a blank as byte:32, and stores a logged press before the
 * listener hears of it.
 */
#include "platform/key_log.h"

namespace tavro {

std::string keyFormOf(KeyPress key) {
  if (key.character >= 0x21 && key.character <= 0x7E) {
    return std::string(1, static_cast<char>(key.character));
  }
  if (key.character != 0) return "byte:" + std::to_string(key.character);
  return "scan:" + std::to_string(key.scanCode);
}

void KeyLog::logged(const ReplayKey& key) {
  keys_.push_back(key);
  if (listener_ != nullptr) listener_->taken(key);
}

}  // namespace tavro
