// What a backend's start may find: the host is not there (no terminal, an unknown terminal type,
// SDL's video does not start). The entry says the reason on one line and tries the next display.
#pragma once

#include <unistd.h>

#include <string>

namespace tavro {

// Thrown by a backend that cannot start: `what` is one line saying why.
struct PlatformStartError {
  std::string what;
};

// Standard input and output are terminals.
inline bool terminalReachable() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

}  // namespace tavro
