#include "platform/terminal/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/terminal/write_all.h"

namespace tavro::terminal_restore {
namespace {

constexpr std::array<int, 9> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                         SIGBUS,  SIGFPE, SIGILL, SIGABRT};

struct Record {
  termios inputModes{};
  termios outputModes{};
  char sequence[1000]{};
  std::size_t length = 0;
  volatile sig_atomic_t taken = 0;
  bool installed = false;
  std::array<struct sigaction, kSignals.size()> previous{};
};
Record saved;

extern "C" void onEndingSignal(int signal) {
  const int savedErrno = errno;
  restoreNow();
  // End as the shell expects: by the same signal, with its default action.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void record(const termios& inputModes, const termios& outputModes, std::string_view sequence) {
  saved.inputModes = inputModes;
  saved.outputModes = outputModes;
  saved.length = std::min(sequence.size(), sizeof saved.sequence);
  std::memcpy(saved.sequence, sequence.data(), saved.length);
}

void arm() {
  saved.taken = 1;
}
void disarm() {
  saved.taken = 0;
}

void restoreNow() {
  if (saved.taken == 0) return;
  saved.taken = 0;
  writeAll(STDOUT_FILENO, saved.sequence, saved.length);
  tcsetattr(STDOUT_FILENO, TCSANOW, &saved.outputModes);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved.inputModes);
}

void installSignalHandlers() {
  if (saved.installed) return;
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  // No other ending signal may break in while the terminal is being given back.
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &action, &saved.previous[i]);
  }
  saved.installed = true;
}

void removeSignalHandlers() {
  if (!saved.installed) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &saved.previous[i], nullptr);
  }
  saved.installed = false;
}

}  // namespace tavro::terminal_restore
