// A key script replayed on the pass clock (a pass is one poll of the keyboard): each key press
// enters the keyboard queue just before poll number `pass`, and the run stops inside poll
// `passes`, before it takes a key. tavro-replay's scripts, the page's links and the browser's
// replays are all this one type, walked by the one ReplayWalk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/key_press.h"

namespace tavro {

// Presses a script holds at most; each takes 16 bytes, so a script stays within 16 MB.
inline constexpr std::size_t kMostKeyPresses = std::size_t{1} << 20;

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

// The keys of a script, poll by poll: the presses due at each poll, in the script's order among
// presses of the same poll.
class ReplayWalk {
 public:
  explicit ReplayWalk(std::vector<ReplayKey> keys) : keys_(std::move(keys)) {
    // Scripts are mostly written in order; sorting one that is would take a copy of it.
    const auto earlier = [](const ReplayKey& a, const ReplayKey& b) { return a.pass < b.pass; };
    if (!std::is_sorted(keys_.begin(), keys_.end(), earlier)) {
      std::stable_sort(keys_.begin(), keys_.end(), earlier);
    }
  }

  // Hands `enter` every press due just before poll `pass`; polls come in rising order, and a
  // press of a poll that was passed over is never handed on.
  template <typename Enter>
  void keysAt(uint64_t pass, Enter&& enter) {
    while (next_ < keys_.size() && keys_[next_].pass <= pass) {
      if (keys_[next_].pass == pass) enter(keys_[next_].key);
      ++next_;
    }
  }

  // The pass of the next press not yet handed on or passed over; UINT64_MAX when none is left.
  uint64_t nextPass() const { return next_ < keys_.size() ? keys_[next_].pass : UINT64_MAX; }

  // Whether every press has been handed on or passed over.
  bool done() const { return next_ == keys_.size(); }

 private:
  std::vector<ReplayKey> keys_;
  std::size_t next_ = 0;
};

// Thrown by a backend asked to run the program again from its start (a page's "Fly again"),
// through the program to the entry.
struct RunAgain {};

}  // namespace tavro
