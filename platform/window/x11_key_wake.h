// A key pressed in the window ends the pacer's wait for the next refresh. The wait cannot be on
// SDL's own connection to the X server: the completions of the pictures put through shared
// memory come on it too, tens of times a second, and each would end the wait. So a second
// connection hears the window's key presses alone; SDL's connection brings the same keys to the
// program, read at the poll after the wait.
#pragma once

#include <SDL.h>

#include <chrono>

namespace tavro {

class X11KeyWake {
 public:
  // Hears `window`'s key presses when SDL's video driver is X11 and its server takes a second
  // connection; otherwise hears nothing.
  explicit X11KeyWake(SDL_Window* window);
  ~X11KeyWake();
  X11KeyWake(const X11KeyWake&) = delete;
  X11KeyWake& operator=(const X11KeyWake&) = delete;

  bool hearing() const { return display_ != nullptr; }
  // Waits up to `duration`: true as soon as a key is pressed in the window (a signal also ends
  // the wait, as it ends a sleep, with false).
  bool waitForKey(std::chrono::nanoseconds duration);

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace tavro
