/*
 * Works out from facts its caller gathered which displays are worth trying, and starts none
 * itself. A forced setting gives one candidate or a problem, with no fallback to the other
 * display. Unforced, a problem is written only when neither display qualifies.
 */
#include "platform/display_choice.h"

#include <unistd.h>

#include <cstring>

namespace tavro {

DisplayPlan planDisplay(const DisplaySurroundings& s) {
  // An empty TAVRO_DISPLAY counts as unset.
  const bool forced = s.forced != nullptr && *s.forced != '\0';
  if (forced && std::strcmp(s.forced, "window") == 0) {
    if (!s.windowBuilt) return {{}, "TAVRO_DISPLAY=window: this tavro was built without SDL2"};
    // Forced, the window is tried whatever the variables say: SDL may reach a display by other
    // means (its own video drivers).
    return {{DisplayKind::window}, {}};
  }
  if (forced && std::strcmp(s.forced, "terminal") == 0) {
    if (!s.terminalBuilt) {
      return {{}, "TAVRO_DISPLAY=terminal: this tavro was built without ncursesw"};
    }
    if (!s.terminal) {
      return {{}, "TAVRO_DISPLAY=terminal: standard input and output are not a terminal"};
    }
    return {{DisplayKind::terminal}, {}};
  }
  if (forced) {
    // Only this return sets badSetting: the other forced failures name a known display.
    return {{},
            std::string("TAVRO_DISPLAY=") + s.forced + ": unknown display (use window or terminal)",
            true};
  }
  DisplayPlan plan;
  // With both usable the plan is window, then terminal, so the terminal remains if the window
  // cannot start.
  if (s.graphicalDisplay && s.windowBuilt) plan.candidates.push_back(DisplayKind::window);
  if (s.terminal && s.terminalBuilt) plan.candidates.push_back(DisplayKind::terminal);
  if (plan.candidates.empty()) {
    plan.problem =
        "no display: neither a graphical display (DISPLAY or WAYLAND_DISPLAY) for a window nor a "
        "terminal on standard input and output";
    // With no backend built in, a reachable display would not help, so this replaces the message
    // above.
    if (!s.windowBuilt && !s.terminalBuilt) {
      plan.problem = "no display: this tavro was built without SDL2 and without ncursesw";
    }
  }
  return plan;
}

bool terminalReachable() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

}  // namespace tavro
