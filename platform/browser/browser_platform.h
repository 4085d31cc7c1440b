// The browser backend: the program on a page's canvas, on the paced base of the interactive
// backends. The picture is drawn at the display's refresh moments at its own size (320 x 200,
// or the text screen's 640 x 200), and the page scales it. The program's thread is the page's:
// the pacer's waits give the browser the thread (ASYNCIFY puts the program's stack aside), and
// nothing else does. A run either takes keys from the page, paced, or replays a key script on
// the pass clock, unpaced, and stops inside a chosen poll.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/paced_platform.h"
#include "platform/replay_script.h"
#include "platform/text_screen.h"

namespace tavro {

class BrowserPlatform final : public PacedPlatform {
 public:
  struct Options {
    PaceSetting pace;
    std::optional<ReplayScript> replay;  // unpaced, whatever `pace` says
    RepeatSetting repeat = RepeatSetting::pc;
  };

  BrowserPlatform(const GlyphSet& glyphs, Options options);

 private:
  // Sleeps give the browser the thread. The pacer reads the time only at refreshes (unpaced,
  // every few hundred writes and polls), so the browser's costly clock is read as it is.
  class PageClock : public SteadyClock {
   public:
    void sleepFor(std::chrono::nanoseconds duration) override;
  };

  void takeDisplay() override;
  void giveDisplayBack() override;
  void showPicture(const VideoState& video) override;
  void showText(std::string_view text) override;
  void readInput() override;
  void endRun() override;

  void drawPicture(const VideoState& video, bool whole);
  void showTextScreen();
  [[noreturn]] void stop();

  std::optional<ReplayScript> replay_;
  bool paced_;
  std::size_t nextKey_ = 0;
  TextScreen text_;
  std::vector<uint8_t> rgba_;
  std::vector<uint8_t> lastPicture_;
  std::array<uint8_t, 4> lastColours_{};
};

}  // namespace tavro
