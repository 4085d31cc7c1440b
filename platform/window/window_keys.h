// Keys in the window: SDL's key and text events turned into the PC's key presses. Characters
// come from text input, so that every keyboard layout gives what its keys show (ù on an Italian
// keyboard gives 0x97); keys without a character, and Ctrl or Alt with a key, come from the key
// events.
#pragma once

#include <SDL.h>

#include <optional>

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
void windowText(const char* utf8, KeyQueue& out);

// Feeds the queue from the key and text events in the order they come; text that follows a key
// taken as a key press (Ctrl+C, Alt+Q) is dropped.
class WindowKeys {
 public:
  // True when the event asks for full screen to be switched.
  bool handle(const SDL_Event& event, KeyQueue& out);

 private:
  bool textIsTaken_ = false;
};

}  // namespace tavro
