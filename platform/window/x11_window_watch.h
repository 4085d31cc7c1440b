// What SDL2 does not tell about a window on X11, read from the window's own X events:
// - its real size: asked for full screen with no window manager to grant it, SDL reports the
//   screen's size while the window keeps its own;
// - whether another window covers it fully (SDL2 has no event for that);
// - whether it was destroyed from outside (`xdotool windowclose`, a killed client).
// And the error handlers that keep Xlib from ending the process with its raw report when the
// window has gone: the program then ends as the close button ends it.
#pragma once

#include <SDL.h>

#include <optional>

namespace tavro {

struct WindowSize {
  int width = 0;
  int height = 0;
};

class X11WindowWatch {
 public:
  // Watches `window` when SDL's video driver is X11; otherwise watches nothing.
  explicit X11WindowWatch(SDL_Window* window);
  ~X11WindowWatch();
  X11WindowWatch(const X11WindowWatch&) = delete;
  X11WindowWatch& operator=(const X11WindowWatch&) = delete;

  bool watching() const { return window_ != 0; }
  // An SDL_SYSWMEVENT.
  void handle(const SDL_SysWMmsg& message);
  // After SDL destroyed the window: the errors about it still on their way are taken quietly.
  void windowDestroyed();

  std::optional<WindowSize> size() const { return size_; }
  bool covered() const { return covered_; }
  bool destroyedFromOutside() const { return destroyed_; }

 private:
  void* display_ = nullptr;   // Display*
  unsigned long window_ = 0;  // Window
  std::optional<WindowSize> size_;
  bool covered_ = false;
  bool destroyed_ = false;
};

// While it lives: X errors about windows that no longer exist are taken quietly (SDL still calls
// on its window after it was destroyed from outside), and a lost connection to the X server ends
// the program with one line and exit status 1, instead of Xlib's report. Does nothing off X11.
class X11ErrorHandlers {
 public:
  X11ErrorHandlers();
  ~X11ErrorHandlers();
  X11ErrorHandlers(const X11ErrorHandlers&) = delete;
  X11ErrorHandlers& operator=(const X11ErrorHandlers&) = delete;

 private:
  bool installed_ = false;
};

}  // namespace tavro
