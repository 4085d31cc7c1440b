// The keyboard queue: key presses wait here, in order, until the poll takes them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "pc/key_press.h"

namespace tavro {

// Keeps at most 15 presses, as the PC's keyboard buffer does; presses beyond that are dropped.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False when the queue was full and the press was dropped.
  bool push(KeyPress key) {
    if (size_ == kCapacity) return false;
    keys_[(head_ + size_) % kCapacity] = key;
    ++size_;
    return true;
  }
  std::optional<KeyPress> pop() {
    if (size_ == 0) return std::nullopt;
    const KeyPress key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --size_;
    return key;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { head_ = size_ = 0; }

 private:
  std::array<KeyPress, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tavro
