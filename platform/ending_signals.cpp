/*
 * Puts one handler over the process-ending signals, remembers what each had before, and later
 * either puts that back or passes a caught signal on. The record has to be filled by installForAll
 * before restoreAll or handOn reads it.
 */
#include "platform/ending_signals.h"

namespace tavro::ending_signals {

const std::vector<int>& all() {
  static const std::vector<int> signals = [] {
    // SIGKILL is left out because no handler can be set for it.
    std::vector<int> out = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV, SIGBUS,  SIGFPE,
                            SIGILL,  SIGABRT, SIGTRAP, SIGSYS,    SIGXCPU, SIGXFSZ, SIGALRM,
                            SIGPIPE, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGSTKFLT
    out.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    out.push_back(SIGPWR);
#endif
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) out.push_back(s);
    return out;
  }();
  return signals;
}

void installForAll(void (*handler)(int), PreviousHandlers& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : all()) sigaddset(&action.sa_mask, s);
  for (int s : all()) {
    struct sigaction& before = previous[static_cast<std::size_t>(s)];
    sigaction(s, nullptr, &before);
    // The record is already made here, so restoreAll just writes SIG_IGN back for a signal left
    // alone.
    if (before.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

void restoreAll(const PreviousHandlers& previous) {
  for (int s : all()) sigaction(s, &previous[static_cast<std::size_t>(s)], nullptr);
}

void handOn(int signal, const struct sigaction& previous) {
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
      previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // End as the shell expects: by the same signal, with its default action.
  raiseByDefault(signal);
}

void raiseByDefault(int signal) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // While the handler runs, its mask blocks this signal, and raise would only leave it pending.
  // Unblocking comes after the default action is set, so a pending one cannot enter the old
  // handler again.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

}  // namespace tavro::ending_signals
