// Keys in the window: SDL's key and text events turned into the PC's key presses. Characters
// come from text input, so that every keyboard layout gives what its keys show (ù on an Italian
// keyboard gives 0x97); keys without a character, and Ctrl or Alt with a key, come from the key
// events.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/key_queue.h"
#include "platform/platform.h"

namespace tavro {

// What a key going down does.
struct WindowKeyDown {
  std::optional<KeyPress> key;
  bool toggleFullScreen = false;  // Alt+Enter
  // The key press was taken from the key itself; text that SDL sends for it is not a key.
  bool taken() const { return key.has_value() || toggleFullScreen; }
};

// A key going down, with SDL's keycode (the key as the layout names it) and modifiers.
WindowKeyDown windowKeyDown(SDL_Keycode key, uint16_t modifiers);

// Text typed: each character of code page 437 as one key press; the others give nothing.
std::vector<KeyPress> windowText(const char* utf8);

// Where the key presses go: a key that went down and will come up (it may repeat while held),
// its coming up, and text typed with no key of its own (an input method's).
class WindowKeyTaker {
 public:
  virtual void keyWentDown(KeyPress key) = 0;
  virtual void keyWentUp(KeyPress key) = 0;
  virtual void typed(KeyPress key) = 0;

 protected:
  ~WindowKeyTaker() = default;
};

// Turns the key and text events, in the order they come, into key presses and releases. Text
// that follows a key taken as a key press (Ctrl+C, Alt+Q) is dropped. With `hostRepeats` false,
// SDL's repeats of a held key are dropped with the text that follows them: the repeat is then
// timed by whoever takes the keys.
class WindowKeys {
 public:
  explicit WindowKeys(bool hostRepeats = true) : hostRepeats_(hostRepeats) {}
  void keepHostRepeats(bool keep) { hostRepeats_ = keep; }
  // True when the event asks for full screen to be switched.
  bool handle(const SDL_Event& event, WindowKeyTaker& out);
  // The keyboard went elsewhere: no key is down any more.
  void forgetHeldKeys() {
    held_.clear();
    textOf_.reset();
  }

 private:
  struct Held {
    SDL_Scancode scancode;
    KeyPress key;
  };
  void down(SDL_Scancode scancode, KeyPress key, WindowKeyTaker& out);

  bool hostRepeats_;
  bool textIsTaken_ = false;
  std::optional<SDL_Scancode> textOf_;  // the key whose text is awaited
  std::vector<Held> held_;              // the keys down, each with the press it gave
};

}  // namespace tavro
