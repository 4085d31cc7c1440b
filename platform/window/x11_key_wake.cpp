#include "platform/window/x11_key_wake.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include "platform/timed_wait.h"

namespace tavro {

#if defined(SDL_VIDEO_DRIVER_X11)

X11KeyWake::X11KeyWake(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0 ||
      !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (display == nullptr) return;
  // Any number of clients may hear a window's key presses; this one hears nothing else.
  XSelectInput(display, info.info.x11.window, KeyPressMask);
  XFlush(display);
  display_ = display;
}

X11KeyWake::~X11KeyWake() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool X11KeyWake::waitForKey(std::chrono::nanoseconds duration) {
  auto* display = static_cast<Display*>(display_);
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    if (pollFor(p, std::chrono::duration_cast<std::chrono::nanoseconds>(left)) <= 0) return false;
    // Read and let go: the program takes the key from SDL's connection. What the server sends
    // every client (a keyboard mapping changed) waits on.
    bool key = false;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      key = key || event.type == KeyPress;
    }
    if (key) return true;
  }
}

#else  // SDL without X11: nothing to hear.

X11KeyWake::X11KeyWake(SDL_Window*) {}
X11KeyWake::~X11KeyWake() = default;
bool X11KeyWake::waitForKey(std::chrono::nanoseconds) {
  return false;
}

#endif

}  // namespace tavro
