#include "platform/terminal/terminal_restore.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/ending_signals.h"

namespace tavro::terminal_restore {
namespace {

// Long enough for a terminal that reads to take the sequence, short enough that the program ends
// well within a second when it does not.
constexpr long kWriteDeadlineMs = 250;

struct Record {
  termios inputModes{};
  termios outputModes{};
  char sequence[1000]{};
  std::size_t length = 0;
  volatile sig_atomic_t taken = 0;
  volatile sig_atomic_t keyboardPushed = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t resized = 0;
  bool installed = false;
  // What was there before, by signal number; `ours` marks the signals we handle.
  std::array<struct sigaction, NSIG> previous{};
  std::array<bool, NSIG> ours{};
  struct sigaction stopAction {};  // ours for SIGTSTP, put back after each stop
};
Record saved;

long millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Writes what the terminal takes before the deadline. The descriptor is made non-blocking for
// the time of the write only: its open file is shared with the shell.
void writeWithinDeadline(int fd, const char* data, std::size_t length) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const long left = kWriteDeadlineMs - millisecondsSince(start);
      if (left <= 0) break;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
      continue;
    }
    break;  // a terminal that hung up takes nothing more
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

extern "C" void onEndingSignal(int signal) {
  const int savedErrno = errno;
  restoreNow();
  // Then whatever else must be done on the way out (a recording finished), or the end itself.
  ending_signals::handOn(signal, saved.previous[static_cast<std::size_t>(signal)]);
  errno = savedErrno;
}

extern "C" void onStop(int signal) {
  const int savedErrno = errno;
  restoreNow();
  // Stopped here as SIGTSTP stops, so that the shell sees the job stopped by it; continued, the
  // handler is ours again and the program takes the terminal again. In an orphaned process group
  // (started by tmux or sh -c) the kernel discards the stop and the raise returns at once: the
  // terminal is then taken again at the next poll all the same, never left cooked under the
  // picture.
  ending_signals::raiseByDefault(signal);
  sigaction(signal, &saved.stopAction, nullptr);
  saved.continued = 1;
  errno = savedErrno;
}

extern "C" void onContinue(int) {
  saved.continued = 1;
}

extern "C" void onResize(int) {
  saved.resized = 1;
}

void install(int signal, void (*handler)(int), const sigset_t& mask, bool keepIgnored) {
  struct sigaction before {};
  sigaction(signal, nullptr, &before);
  if (keepIgnored && before.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = mask;
  // The program's own calls go on after a stop, a continue or a resize as if nothing happened.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &saved.previous[static_cast<std::size_t>(signal)]);
  if (handler == onStop) saved.stopAction = action;
  saved.ours[static_cast<std::size_t>(signal)] = true;
}

}  // namespace

std::vector<int> endingSignals() {
  return ending_signals::all();
}

void record(const termios& inputModes, const termios& outputModes, std::string_view sequence) {
  saved.inputModes = inputModes;
  saved.outputModes = outputModes;
  saved.length = std::min(sequence.size(), sizeof saved.sequence);
  std::memcpy(saved.sequence, sequence.data(), saved.length);
}

void keyboardPushed(bool pushed) {
  saved.keyboardPushed = pushed ? 1 : 0;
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
  if (saved.keyboardPushed != 0) {
    static constexpr char kPop[] = "\x1b[<u\x1b[?1004l";
    writeWithinDeadline(STDOUT_FILENO, kPop, sizeof kPop - 1);
    saved.keyboardPushed = 0;
  }
  writeWithinDeadline(STDOUT_FILENO, saved.sequence, saved.length);
  tcsetattr(STDOUT_FILENO, TCSANOW, &saved.outputModes);
  tcsetattr(STDIN_FILENO, TCSANOW, &saved.inputModes);
}

void installSignalHandlers() {
  if (saved.installed) return;
  const std::vector<int> ending = endingSignals();
  // No other ending signal, nor a stop, may break in while the terminal is being given back.
  sigset_t mask;
  sigemptyset(&mask);
  for (int s : ending) sigaddset(&mask, s);
  sigaddset(&mask, SIGTSTP);
  for (int s : ending) install(s, onEndingSignal, mask, true);
  install(SIGTSTP, onStop, mask, true);
  sigset_t none;
  sigemptyset(&none);
  install(SIGCONT, onContinue, none, false);
  install(SIGWINCH, onResize, none, false);
  saved.continued = 0;
  saved.resized = 0;
  saved.installed = true;
}

void removeSignalHandlers() {
  if (!saved.installed) return;
  for (std::size_t s = 0; s < saved.ours.size(); ++s) {
    if (!saved.ours[s]) continue;
    sigaction(static_cast<int>(s), &saved.previous[s], nullptr);
    saved.ours[s] = false;
  }
  saved.installed = false;
}

bool continued() {
  if (saved.continued == 0) return false;
  saved.continued = 0;
  return true;
}

bool resized() {
  if (saved.resized == 0) return false;
  saved.resized = 0;
  return true;
}

}  // namespace tavro::terminal_restore
