// The one table of displays. A display is a folder platform/NAME/ with its backend, a line
// tavro_display(NAME) in the top CMakeLists.txt (which sets TAVRO_HAVE_NAME where its library is
// there) and a row here.
#include "app/displays.h"

#include <cstdlib>

#include "platform/backend_start.h"
#if TAVRO_HAVE_WINDOW
#include "platform/window/window_platform.h"
#endif
#if TAVRO_HAVE_TERMINAL
#include "platform/terminal/terminal_platform.h"
#endif

namespace tavro {
namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Starts a backend whose options begin with the pace, and records it and its keys where asked.
template <class Backend>
std::unique_ptr<Platform> startBackend(const DisplayOpening& s) {
  auto backend = std::make_unique<Backend>(s.glyphs, typename Backend::Options{s.pace});
  backend->record(s.recording);
  backend->writeKeys(s.keys);
  return backend;
}

const Display kDisplays[] = {
    {"window", "in a window", "SDL2",
     // Without the variables SDL may still reach a display by other means (its own video
     // drivers): tried when forced.
     [] { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") ? Reach::yes : Reach::maybe; },
     "neither DISPLAY nor WAYLAND_DISPLAY is set",
#if TAVRO_HAVE_WINDOW
     startBackend<WindowPlatform>
#endif
    },
    {"terminal", "in the terminal it was started from", "ncursesw",
     [] { return terminalReachable() ? Reach::yes : Reach::no; },
     "standard input and output are not a terminal",
#if TAVRO_HAVE_TERMINAL
     startBackend<TerminalPlatform>
#endif
    },
};

}  // namespace

std::span<const Display> displays() {
  return kDisplays;
}

std::vector<DisplayOption> displayOptions() {
  std::vector<DisplayOption> options;
  for (const Display& d : displays()) {
    options.push_back(
        {d.name, d.shows, d.builtWith, d.start != nullptr, d.reachable(), d.unreachable});
  }
  return options;
}

std::unique_ptr<Platform> startFirstDisplay(const std::vector<size_t>& candidates,
                                            const DisplayOpening& start, std::string& problems) {
  for (const size_t i : candidates) {
    const Display& d = displays()[i];
    try {
      return d.start(start);
    } catch (const PlatformStartError& e) {
      if (!problems.empty()) problems += "; ";
      problems += std::string("no ") + d.name + ": " + e.what;
    }
  }
  return nullptr;
}

}  // namespace tavro
