// Giving the terminal back on every way out, signals included, and taking it again after a stop.
// A signal handler can reach no object, so the little it needs lives here, recorded before the
// terminal is changed: the modes found at start and the terminfo strings that leave the
// alternate screen, show the cursor, end keypad mode and reset attributes. The one global state
// of the program, for the handlers' sake.
#pragma once

#include <termios.h>

#include <string_view>
#include <vector>

namespace tavro::terminal_restore {

// Records the terminal's modes (of standard input and output) and the sequence that resets it;
// the sequence is cut at 1,000 bytes.
void record(const termios& inputModes, const termios& outputModes, std::string_view sequence);

// Whether kitty's keyboard flags are pushed: the way out pops them first.
void keyboardPushed(bool pushed);

// From `arm` until `disarm`, the terminal is taken: a signal that ends the program gives it back
// first.
void arm();
void disarm();

// Sends the recorded sequence and sets the recorded modes, if the terminal is taken; then it is
// no longer taken. Async-signal-safe (write, poll, fcntl and tcsetattr only), and bounded: a
// terminal that takes no output gets what it takes within a quarter of a second, no more, so
// that a terminal that has stopped reading cannot hold the way out.
void restoreNow();

// Every signal whose default action ends the process, SIGKILL aside: SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), the limits
// (SIGXCPU, SIGXFSZ), the timers (SIGALRM, SIGVTALRM, SIGPROF), SIGPIPE, SIGUSR1, SIGUSR2,
// SIGSTKFLT, SIGIO, SIGPWR and the real-time signals.
std::vector<int> endingSignals();

// Installs the handlers: each ending signal restores the terminal, then ends the process by the
// same signal with its default action; SIGTSTP restores it, then stops the process as SIGTSTP
// does; SIGCONT and SIGWINCH are noted for the program to see (`continued`, `resized`). A signal
// that was ignored when the program started (nohup, a shell's background job) stays ignored.
// `remove` puts back what was there before.
void installSignalHandlers();
void removeSignalHandlers();

// Whether the program was continued (SIGCONT, after any stop, or a SIGTSTP whose stop the kernel
// discarded) or the terminal resized since the
// last call; each call clears what it reports.
bool continued();
bool resized();

}  // namespace tavro::terminal_restore
