// The browser backend: the program on a page's canvas. The picture is drawn at the display's
// refresh moments as the native backends draw it, at its own size (320 x 200, or the text
// screen's 640 x 200), and the page scales it. The program's thread is the page's: the pacer's
// waits give the browser the thread (ASYNCIFY puts the program's stack aside), and nothing else
// does. A run either takes keys from the page, paced, or replays a key script on the pass clock,
// unpaced, and stops inside a chosen poll.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/key_queue.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/text_screen.h"

namespace tavro {

// Thrown where a native backend would end the process; the entry catches it and returns, and
// the page shows the end.
struct BrowserEnd {
  enum class Kind { exit, error, stopped };
  int status = 0;
  Kind kind = Kind::exit;
};

class BrowserPlatform final : public Platform {
 public:
  struct ScriptedKey {
    uint64_t pass = 1;  // enters the queue just before poll number `pass`
    KeyPress key;
  };
  struct Replay {
    std::vector<ScriptedKey> keys;
    uint64_t passes = 1;  // stop inside this poll, before it takes a key
  };
  struct Options {
    PaceSetting pace;
    std::optional<Replay> replay;  // unpaced, whatever `pace` says
  };

  BrowserPlatform(const GlyphSet& glyphs, Options options);

  DisplayStart displayStart() override { return DisplayStart{}; }
  void attach(const DisplaySurface& surface) override { surface_ = &surface; }
  void switchMode(uint8_t adapterMode) override;
  void surfaceWritten(std::size_t bytes) override;
  void writeText(std::string_view text) override;
  const GlyphSet& glyphs() override { return glyphs_; }
  std::optional<KeyPress> takeKey() override;
  [[noreturn]] void exit(int status, EndReason reason) override;

 private:
  // Sleeps give the browser the thread. Unpaced, the pacer asks the time at every write and
  // poll only to find the refresh moments, and the browser's clock costs more to read than a
  // whole pass: so then it is read every kReadsPerLook-th time (microseconds apart), and the
  // time in between stands still.
  class PageClock : public SteadyClock {
   public:
    static constexpr unsigned kReadsPerLook = 64;
    explicit PageClock(bool coarse) : coarse_(coarse) {}
    std::chrono::nanoseconds now() override;
    void sleepFor(std::chrono::nanoseconds duration) override;

   private:
    bool coarse_;
    unsigned reads_ = 0;
    std::chrono::nanoseconds last_{};
  };

  void refresh();
  void showPicture(bool evenIfUnchanged);
  void showTextScreen();
  [[noreturn]] void stop();

  const GlyphSet& glyphs_;
  const DisplaySurface* surface_ = nullptr;
  std::optional<Replay> replay_;
  std::size_t nextKey_ = 0;
  PageClock clock_;
  Pacer pacer_;
  KeyQueue queue_;
  TextScreen text_;
  bool textShown_ = true;
  uint64_t passes_ = 0;
  std::vector<uint8_t> rgba_;
  std::vector<uint8_t> lastPicture_;
  std::array<uint8_t, 4> lastColours_{};
};

}  // namespace tavro
