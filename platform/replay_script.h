// A key script replayed on the pass clock (a pass is one poll of the keyboard): each key press
// enters the keyboard queue just before poll number `pass`, and the run stops inside poll
// `passes`, before it takes a key.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/key_press.h"

namespace tavro {

struct ReplayKey {
  uint64_t pass = 1;
  KeyPress key;
  friend bool operator==(const ReplayKey&, const ReplayKey&) = default;
};

struct ReplayScript {
  std::vector<ReplayKey> keys;  // two at the same pass come out at that pass and the next
  uint64_t passes = 1;
  friend bool operator==(const ReplayScript&, const ReplayScript&) = default;
};

// Thrown by a backend whose replay stops inside its last poll, through the program to the entry.
struct ReplayStopped {};

}  // namespace tavro
