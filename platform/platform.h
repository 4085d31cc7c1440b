// The host machine as the program sees it: a display, the PC's 8 x 8 glyphs, a keyboard queue
// and process exit. The flight program and the screen layer reach the host only through this
// interface, so that every backend (headless, terminal, window) can stand behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/glyph.h"
#include "pc/key_press.h"
#include "pc/video_state.h"

namespace tavro {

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
  // The adapter's state that the display shows, for the whole run; called once by the screen
  // layer, whose surface holds it.
  virtual void attach(const VideoState& video) = 0;
  // The display switches to another adapter mode. The video state still stands as it was shown
  // before the switch, so a backend can keep the last picture of a graphics mode.
  virtual void switchMode(uint8_t adapterMode) = 0;
  // The pixels or the colour state changed; `bytes` is how many picture bytes were written.
  // Not virtual, so that a write the backend lets pass is one count where it is made.
  void surfaceWritten(std::size_t bytes) {
    if (quiet_.calls != 0) {
      --quiet_.calls;
      quiet_.bytes += bytes;
      return;
    }
    written(bytes);
  }
  // Text written on the text screen (the error report), in code page 437 bytes.
  virtual void writeText(std::string_view text) = 0;

  // Glyphs: the 256 glyphs of code page 437, supplied once, like a character ROM.
  virtual const GlyphSet& glyphs() = 0;

  // Keyboard: the oldest pending key press, taken out of the queue; never waits.
  std::optional<KeyPress> takeKey() {
    if (quiet_.calls != 0) {
      --quiet_.calls;
      ++quiet_.polls;
      return std::nullopt;
    }
    return polled();
  }

  // Process exit with a status; never returns to the caller.
  [[noreturn]] virtual void exit(int status, EndReason reason) = 0;

  // Whether every call leaves the floating-point exception flags as it found them, whatever the
  // host does meanwhile. Then a fault can be pending after a step only by the step's own
  // arithmetic, and a step that has none (a placement: its rounding of the point flags nothing)
  // needs no look at the status after it. Fixed for the platform's life.
  bool keepsFlags() const { return keepsFlags_; }

 protected:
  // For a backend that keeps the flags across all of its work, in every call.
  void sayKeepsFlags() { keepsFlags_ = true; }

  // Writes and polls the backend lets pass without being called: each only counted, until the
  // backend ends the allowance. A backend allows what it knows to be uneventful (no key
  // waiting, no input or refresh or clock look due), so that the count is all that would have
  // happened; it ends the allowance before it looks at its own state again.
  struct QuietCalls {
    uint32_t calls = 0;     // left, when allowed; made, when ended
    uint32_t polls = 0;     // of those made
    std::size_t bytes = 0;  // written by the writes of those made
  };
  void allowQuietCalls(uint32_t calls) {
    quiet_ = {calls, 0, 0};
    allowed_ = calls;
  }
  uint32_t quietPollsMade() const { return quiet_.polls; }
  std::size_t quietBytesMade() const { return quiet_.bytes; }
  QuietCalls endQuietCalls() {
    const QuietCalls made{allowed_ - quiet_.calls, quiet_.polls, quiet_.bytes};
    quiet_ = {};
    allowed_ = 0;
    return made;
  }

 private:
  // The backend's part of surfaceWritten and takeKey, for each call not let pass.
  virtual void written(std::size_t bytes) = 0;
  virtual std::optional<KeyPress> polled() = 0;

  bool keepsFlags_ = false;
  QuietCalls quiet_;
  uint32_t allowed_ = 0;
};

}  // namespace tavro
