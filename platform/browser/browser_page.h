// The page around the program: its canvas, the line under it, its address and its key events.
// Everything the browser backend says to JavaScript goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavro::page {

// The query of the page's address, with its '?', or empty.
std::string query();

// What happened to a key, as the page tells it.
enum class KeyChange { down, up, allUp };
struct PageKey {
  KeyChange change;
  int packed;  // the key press (see browser_keys.h); 0 for allUp
};

// From now on the page's key events on the focused page wait for takeKey (the browser's
// shortcuts stay the browser's): each key down and up, and all keys up when the page loses the
// keyboard; or, with `taking` false, no longer. With `hostRepeats` false the browser's own
// repeats of a held key are dropped.
void takeKeys(bool taking, bool hostRepeats);
// The oldest key event since the last call.
std::optional<PageKey> takeKey();

// Shows `width` x `height` RGBA pixels on the canvas, which takes that size; only the rows from
// `firstRow` to `lastRow` changed since the last picture of that size.
void showPicture(const uint8_t* rgba, int width, int height, int firstRow, int lastRow);
// The canvas's data-state ("running", "stopped", "ended") and data-passes.
void setState(const char* state);
void setPasses(uint64_t passes);
// The line under the keys: how the run stands, or what is wrong with the address.
void say(const std::string& line);

// Gives the browser the thread for `ms` milliseconds, or for a moment (its pending events, a
// repaint): the program's stack is put aside meanwhile (ASYNCIFY) and taken up again after.
void sleepFor(double ms);
void yieldMoment();

}  // namespace tavro::page
