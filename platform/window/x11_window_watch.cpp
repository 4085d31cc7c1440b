#include "platform/window/x11_window_watch.h"

// Before any X11 header, whose macros (KeyPress among them) would rename the PC's types.
#include "platform/paced_platform.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace tavro {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib's handlers are the process's, and take no context: the ones they replaced are kept here.
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIoErrorHandler = nullptr;

int quietAboutGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

int connectionLost(Display*) {
  // The one late-failure end: the recording, if any, is finished before the process goes.
  PacedPlatform::endAfterFailure("the connection to the window's X server was lost");
}

bool onX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace

X11WindowWatch::X11WindowWatch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !onX11() || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  Display* display = info.info.x11.display;
  display_ = display;
  window_ = info.info.x11.window;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window_, &attributes) != 0) {
    size_ = WindowSize{attributes.width, attributes.height};
    // Added to what SDL asked for: visibility, to know when the window is fully covered.
    XSelectInput(display, window_, attributes.your_event_mask | VisibilityChangeMask);
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

X11WindowWatch::~X11WindowWatch() {
  if (watching()) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void X11WindowWatch::handle(const SDL_SysWMmsg& message) {
  if (!watching() || message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.window == window_) {
        size_ = WindowSize{event.xconfigure.width, event.xconfigure.height};
      }
      break;
    case VisibilityNotify:
      if (event.xvisibility.window == window_) {
        covered_ = event.xvisibility.state == VisibilityFullyObscured;
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == window_) destroyed_ = true;
      break;
    default:
      break;
  }
}

void X11WindowWatch::windowDestroyed() {
  // The replies to SDL's last calls on the window, errors among them, are taken now, while the
  // quiet handler is in place.
  if (display_ != nullptr) XSync(static_cast<Display*>(display_), False);
  display_ = nullptr;
  window_ = 0;
}

X11ErrorHandlers::X11ErrorHandlers() {
  if (!onX11()) return;
  previousErrorHandler = XSetErrorHandler(quietAboutGoneWindows);
  previousIoErrorHandler = XSetIOErrorHandler(connectionLost);
  installed_ = true;
}

X11ErrorHandlers::~X11ErrorHandlers() {
  if (!installed_) return;
  XSetErrorHandler(previousErrorHandler);
  XSetIOErrorHandler(previousIoErrorHandler);
}

#else  // SDL without X11: nothing to watch.

X11WindowWatch::X11WindowWatch(SDL_Window*) {}
X11WindowWatch::~X11WindowWatch() = default;
void X11WindowWatch::handle(const SDL_SysWMmsg&) {}
void X11WindowWatch::windowDestroyed() {}
X11ErrorHandlers::X11ErrorHandlers() = default;
X11ErrorHandlers::~X11ErrorHandlers() = default;

#endif

}  // namespace tavro
