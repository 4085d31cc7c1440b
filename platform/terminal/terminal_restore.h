// Giving the terminal back on every way out, signals included. A signal handler can reach no
// object, so the little it needs lives here, recorded before the terminal is changed: the modes
// found at start and the terminfo strings that leave the alternate screen, show the cursor, end
// keypad mode and reset attributes. The one global state of the program, for the handlers' sake.
#pragma once

#include <termios.h>

#include <string_view>

namespace tavro::terminal_restore {

// Records the terminal's modes (of standard input and output) and the sequence that resets it;
// the sequence is cut at 1,000 bytes.
void record(const termios& inputModes, const termios& outputModes, std::string_view sequence);

// From `arm` until `disarm`, the terminal is taken: a signal that ends the program gives it back
// first.
void arm();
void disarm();

// Sends the recorded sequence and sets the recorded modes, if the terminal is taken; then it is
// no longer taken. Async-signal-safe: write(2) and tcsetattr only.
void restoreNow();

// Installs the handlers for SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT: each restores the terminal, then ends the process by the
// same signal with its default action. `remove` puts back what was there before.
void installSignalHandlers();
void removeSignalHandlers();

}  // namespace tavro::terminal_restore
