/*
 * Turns the display variables into an ordered list of tries, starts SDL's video with one after
 * another, and throws the collected failures when the list runs out. An empty driver name in a try
 * means that no hint is set and SDL chooses. quietVideoLogs has to run before startVideo to keep
 * the messages of the start itself off the terminal.
 */
#include "platform/window/video_start.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstring>

#include "platform/backend_start.h"
#include "platform/window/window_platform.h"

namespace tavro {
namespace {

bool isSet(const char* value) {
  return value != nullptr && *value != '\0';
}

void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}
void discardWaylandLog(const char*, va_list) {}

}  // namespace

std::vector<VideoTry> videoTries(const char* display, const char* waylandDisplay,
                                 const char* askedDriver) {
  // SDL reads SDL_VIDEODRIVER by itself, so the driver stays empty here and the text serves the
  // failure message.
  if (isSet(askedDriver)) return {{"", std::string("SDL_VIDEODRIVER=") + askedDriver}};
  std::vector<VideoTry> tries;
  if (isSet(display)) tries.push_back({"x11", std::string("the X display DISPLAY=") + display});
  if (isSet(waylandDisplay)) {
    tries.push_back(
        {"wayland", std::string("the Wayland display WAYLAND_DISPLAY=") + waylandDisplay});
  }
  if (tries.empty()) {
    tries.push_back({"", "SDL's own search (neither DISPLAY nor WAYLAND_DISPLAY is set)"});
  }
  return tries;
}

void startVideo(const std::vector<VideoTry>& tries, const char* askedDriver) {
  std::string failures;
  for (const VideoTry& t : tries) {
    // SDL reads the hint while it starts; null removes the name that an earlier try left behind.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, t.driver.empty() ? nullptr : t.driver.c_str());
    std::string failure;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      // For a driver asked for by name SDL only says that it is not available.
      failure = t.driver.empty() ? t.what + ": " + SDL_GetError() : t.what + " does not answer";
    } else if (const char* driver = SDL_GetCurrentVideoDriver();
               isInvisibleFallback(driver, askedDriver)) {
      // This start succeeded, and SDL counts starts: left running, the driver would stay in place
      // and the next try would not look for another.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      failure =
          t.what + ": SDL found only its " + std::string(driver) + " driver, which shows nothing";
    }
    if (failure.empty()) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
      return;
    }
    if (!failures.empty()) failures += "; ";
    failures += failure;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  throw PlatformStartError{failures};
}

void quietVideoLogs() {
  SDL_LogSetOutputFunction(discardSdlLog, nullptr);
  // SDL links the Wayland client library, which prints its own complaints (a missing
  // XDG_RUNTIME_DIR) while SDL looks for a compositor.
  using WaylandLog = void (*)(const char*, va_list);
  using SetWaylandLog = void (*)(WaylandLog);
  // Looked up among the libraries already loaded, so the program needs no link to Wayland; where
  // the symbol is absent, nothing is set.
  if (void* set = dlsym(RTLD_DEFAULT, "wl_log_set_handler_client"); set != nullptr) {
    reinterpret_cast<SetWaylandLog>(set)(discardWaylandLog);
  }
}

}  // namespace tavro
