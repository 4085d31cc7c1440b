// The keys of a live run as a key script: every key press the program took, with the poll that
// took it, and the polls so far. Replayed on the pass clock (tavro-replay --keys, a page's link
// with passes = polls() + 1), it is the same run up to this moment.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/key_press.h"
#include "platform/replay_script.h"

namespace tavro {

// The key form of a key press, as key scripts and links write it: its character when it is
// printable ASCII other than blank, byte:N for another character code, scan:N for the byte 0 and
// a scan code.
std::string keyFormOf(KeyPress key);

// Told of each key press as the log takes it.
class KeyLogListener {
 public:
  virtual ~KeyLogListener() = default;
  virtual void taken(const ReplayKey& key) = 0;
};

class KeyLog {
 public:
  // One poll of the keyboard and the key press it took, if any, which it gives back; `lagged`:
  // how many times so far the run fell so far behind its pace that its time was moved on.
  std::optional<KeyPress> took(std::optional<KeyPress> key, uint64_t lagged) {
    const uint64_t poll = polls_.load(std::memory_order_relaxed) + 1;
    polls_.store(poll, std::memory_order_relaxed);
    lagged_.store(lagged, std::memory_order_relaxed);
    if (key) logged(ReplayKey{poll, *key});
    return key;
  }

  // `polls` polls that took no key, at a lag unchanged.
  void tookNone(uint64_t polls) {
    polls_.store(polls_.load(std::memory_order_relaxed) + polls, std::memory_order_relaxed);
  }

  // Polls so far; a signal handler may read it.
  uint64_t polls() const { return polls_.load(std::memory_order_relaxed); }
  uint64_t lagged() const { return lagged_.load(std::memory_order_relaxed); }
  const std::vector<ReplayKey>& keys() const { return keys_; }
  void listen(KeyLogListener* listener) { listener_ = listener; }

 private:
  void logged(const ReplayKey& key);

  std::atomic<uint64_t> polls_{0};
  std::atomic<uint64_t> lagged_{0};
  std::vector<ReplayKey> keys_;
  KeyLogListener* listener_ = nullptr;
};

}  // namespace tavro
