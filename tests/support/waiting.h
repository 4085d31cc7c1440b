// Waiting on another process: a test polls for the very condition it needs, with a limit that
// only a fault reaches, never a fixed sleep (CI may run the suite on two busy cores).
#pragma once

#include <chrono>
#include <thread>

namespace tavro::testing {

using namespace std::chrono_literals;

// The limit of a wait that only a fault reaches.
inline constexpr std::chrono::milliseconds kFaultLimit = 20s;

// Waits for `done`, checking every `step`, at most `limit`; whether it came.
template <typename F>
bool waitFor(F done, std::chrono::milliseconds limit = kFaultLimit,
             std::chrono::milliseconds step = 10ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace tavro::testing
