// The host's waits of a given length: a duration as the system's time value, and a wait for one
// descriptor's input that ends at the latest when the duration has passed.
#pragma once

#include <poll.h>
#include <time.h>

#include <chrono>

namespace tavro {

inline timespec timespecOf(std::chrono::nanoseconds duration) {
  return {static_cast<time_t>(duration.count() / 1'000'000'000),
          static_cast<long>(duration.count() % 1'000'000'000)};
}

// ppoll of `fd` alone for up to `duration`: what ppoll gives (0 when the time ran out, below 0
// when a signal or a failure cut the wait short), with `fd.revents` set.
inline int pollFor(pollfd& fd, std::chrono::nanoseconds duration) {
  const timespec t = timespecOf(duration);
  return ppoll(&fd, 1, &t, nullptr);
}

}  // namespace tavro
