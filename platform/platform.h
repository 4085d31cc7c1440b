// The host machine as the program sees it: a display, the PC's 8 x 8 glyphs, a keyboard queue
// and process exit. The flight program and the screen layer reach the host only through this
// interface, so that every backend (headless, terminal, window) can stand behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/glyphs.h"
#include "screen/display_surface.h"

namespace tavro {

// One key press as the PC's keyboard delivers it: a character code, or 0 and a scan code.
struct KeyPress {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// What the display looks like when the program starts.
struct DisplayStart {
  uint8_t adapterMode = adapter::kText80;  // 80 x 25 colour text
  TextCursor cursor{1, 1};
};

// How the process ends: by the program's own end, or after the error report.
enum class EndReason { programEnd, errorReport };

class Platform {
 public:
  virtual ~Platform() = default;

  // Display.
  virtual DisplayStart displayStart() = 0;
  // The surface that the display shows, for the whole run; called once by the screen layer.
  virtual void attach(const DisplaySurface& surface) = 0;
  // The display switches to another adapter mode. The surface still stands as it was shown
  // before the switch, so a backend can keep the last picture of a graphics mode.
  virtual void switchMode(uint8_t adapterMode) = 0;
  // The surface's pixels or colour state changed; `bytes` is how many picture bytes were written.
  virtual void surfaceWritten(std::size_t bytes) = 0;
  // Text written on the text screen (the error report), in code page 437 bytes.
  virtual void writeText(std::string_view text) = 0;

  // Glyphs: the 256 glyphs of code page 437, supplied once, like a character ROM.
  virtual const GlyphSet& glyphs() = 0;

  // Keyboard: the oldest pending key press, taken out of the queue; never waits.
  virtual std::optional<KeyPress> takeKey() = 0;

  // Process exit with a status; never returns to the caller.
  [[noreturn]] virtual void exit(int status, EndReason reason) = 0;
};

}  // namespace tavro
