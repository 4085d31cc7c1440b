// The signals that end the program, and how a handler that has done its part on the way out hands
// the signal on: to the handler that was there before it, else to the default action.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <vector>

namespace tavro::ending_signals {

// Every signal whose default action ends the process: the fixed ones and the real-time ones.
const std::vector<int>& all();

// What was there before, by signal number.
using PreviousHandlers = std::array<struct sigaction, NSIG>;

// `handler` for every ending signal, blocking the others while it runs, what was there kept in
// `previous`; a signal ignored at start stays ignored.
void installForAll(void (*handler)(int), PreviousHandlers& previous);
// What was there before, back for every ending signal.
void restoreAll(const PreviousHandlers& previous);

// Async-signal-safe. Calls `previous` when it is a handler of its own; else ends the process by
// `signal` with its default action.
void handOn(int signal, const struct sigaction& previous);

// Async-signal-safe. Takes `signal` again with its default action, unblocked: the end by that
// signal, or the stop of a stop signal.
void raiseByDefault(int signal);

// Work to do on the way out at every ending signal: `Finish` (async-signal-safe) runs, then the
// signal goes on to the handler that was there before. A signal handler can reach no object, so
// what was there is kept here, one record for each `Finish`.
template <void (*Finish)() noexcept>
class OnEndingSignals {
 public:
  static void install() { installForAll(&handle, previous_); }
  static void uninstall() { restoreAll(previous_); }

 private:
  static void handle(int signal) {
    Finish();
    handOn(signal, previous_[static_cast<std::size_t>(signal)]);
  }
  static inline PreviousHandlers previous_{};
};

}  // namespace tavro::ending_signals
