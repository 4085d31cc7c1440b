// The signals that end the program, and how a handler that has done its part on the way out hands
// the signal on: to the handler that was there before it, else to the default action.
#pragma once

#include <signal.h>

#include <array>

namespace tavro::ending_signals {

inline constexpr std::array<int, 9> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                                SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// Async-signal-safe. Calls `previous` when it is a handler of its own; else ends the process by
// `signal` with its default action.
void handOn(int signal, const struct sigaction& previous);

}  // namespace tavro::ending_signals
