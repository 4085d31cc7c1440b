// Which display the program uses: a window when a graphical display is reachable, else the
// terminal it was started from; TAVRO_DISPLAY forces one. The entry tries the candidates in
// order and takes the first that starts.
#pragma once

#include <string>
#include <vector>

namespace tavro {

enum class DisplayKind { window, terminal };

// What the entry found about its surroundings.
struct DisplaySurroundings {
  const char* forced = nullptr;   // the value of TAVRO_DISPLAY, if set
  bool graphicalDisplay = false;  // DISPLAY or WAYLAND_DISPLAY is set
  bool terminal = false;          // standard input and output are terminals
  bool windowBuilt = false;       // this program has the window backend
  bool terminalBuilt = false;     // and the terminal backend
};

struct DisplayPlan {
  std::vector<DisplayKind> candidates;  // in the order to try them
  std::string problem;                  // one line, when there is no candidate
  bool badSetting = false;              // the problem is a TAVRO_DISPLAY value that names nothing
};

DisplayPlan planDisplay(const DisplaySurroundings& s);

// Standard input and output are terminals.
bool terminalReachable();

// Thrown by a backend that cannot start (no terminal, unknown terminal type, SDL's video does
// not initialise): `what` is one line saying why.
struct PlatformStartError {
  std::string what;
};

}  // namespace tavro
