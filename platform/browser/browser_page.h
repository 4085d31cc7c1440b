// The page around the program: its canvas, the line under it, its address and its key events.
// Everything the browser backend says to JavaScript goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::page {

// The query of the page's address, with its '?', or empty.
std::string query();

// From now on the page's key-down events on the focused page become key presses waiting for
// takeKey (the browser's shortcuts stay the browser's); or, with false, no longer.
void takeKeys(bool taking);
// The oldest key event since the last call: a key press packed (see browser_keys.h), going down
// (again, when `repeat`: the browser's own repeat of a held key) or up.
struct KeyEvent {
  int packed = 0;
  bool up = false;
  bool repeat = false;
  bool allUp = false;  // the page lost the keyboard: every key is up
};
std::optional<KeyEvent> takeKey();

// Shows `width` x `height` RGBA pixels on the canvas, which takes that size; only the rectangle
// from `left`, `top` to `right`, `bottom` (those two excluded) changed since the last picture of
// that size, and only it is drawn. The pixels stay where they are until the next picture: the
// page draws them all again when the browser has lost the canvas's.
void showPicture(const uint8_t* rgba, int width, int height, int left, int top, int right,
                 int bottom);
// The canvas's data-state and data-passes. The states: "running" (flown by hand), "playing" (a
// shared flight at its pace), "stopped" (a shared flight at its last poll), "paused" (held at a
// poll for Share), "ended" (after x or the error report). The page shows its buttons by state.
void setState(const char* state);
void setPasses(uint64_t passes);
// The line under the keys: how the run stands, or what is wrong with the address.
void say(const std::string& line);
// The shared flight playing: `shown` of `total` seconds, with the progress bar; or none.
void showProgress(double shown, double total);
void hideProgress();
// The query (without '?') that replays the run to where it stands, for Share.
void offerLink(const std::string& query);
// Save GIF: the flight's GIF (empty: it could not be made), to poll `passes` at `speed`.
void offerGif(const std::vector<uint8_t>& gif, uint64_t passes, uint32_t speed);

// What the person asked for with the page's buttons since the last call.
enum class Choice { none, share, flyOn, flyAgain, saveGif };
Choice takeChoice();

// Gives the browser the thread for `ms` milliseconds, or for a moment (its pending events, a
// repaint): the program's stack is put aside meanwhile (ASYNCIFY) and taken up again after.
void sleepFor(double ms);
// The same, but a key going down on the page ends the wait: true when one did.
bool sleepUnlessKey(double ms);
void yieldMoment();

}  // namespace tavro::page
