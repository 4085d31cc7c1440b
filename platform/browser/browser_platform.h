// The browser backend: the program on a page's canvas, on the paced base of the interactive
// backends. The picture is drawn at the display's refresh moments at its own size (320 x 200,
// or the text screen's 640 x 200), and the page scales it. The program's thread is the page's:
// the pacer's waits give the browser the thread (ASYNCIFY puts the program's stack aside), and
// so do the waits for the person's choice. A run either takes keys from the page or plays a
// shared flight (a key script on the pass clock, at its pace or unpaced) to a chosen poll, where
// it holds until the person flies on from there, live, or asks to fly again from the start
// (RunAgain). Share holds a run at a poll too, showing that poll's picture, and offers the link
// that replays the flight to it; so does the end of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/browser/browser_page.h"
#include "platform/paced_platform.h"
#include "platform/replay_script.h"
#include "platform/text_screen.h"

namespace tavro {

class BrowserPlatform final : public PacedPlatform {
 public:
  // The query that replays these keys and stops inside poll `passes`.
  using LinkWriter = std::function<std::string(std::span<const ReplayKey> keys, uint64_t passes)>;
  // The animated GIF of these keys replayed to poll `passes` at `passesPerSecond`, as
  // tavro-replay --gif makes it; empty when it could not be made.
  using GifWriter = std::function<std::vector<uint8_t>(std::span<const ReplayKey> keys,
                                                       uint64_t passes, uint32_t passesPerSecond)>;
  struct Options {
    PaceSetting pace;
    std::optional<ReplayScript> replay;  // a shared flight, played at `pace`
    LinkWriter linkOf;
    GifWriter gifOf;
    RepeatSetting repeat = RepeatSetting::pc;  // repeat=host: the browser's own repeats
  };

  BrowserPlatform(const GlyphSet& glyphs, Options options);

 private:
  // Sleeps give the browser the thread. The pacer reads the time only at refreshes (unpaced,
  // every few hundred writes and polls), so the browser's costly clock is read as it is.
  class PageClock : public SteadyClock {
   public:
    void sleepFor(std::chrono::nanoseconds duration) override;
    bool sleepUnlessInput(std::chrono::nanoseconds duration) override;
  };

  void takeDisplay() override;
  void giveDisplayBack() override;
  void showPicture(const VideoState& video) override;
  void showText(std::string_view text) override;
  void readInput() override;
  void endRun() override;

  void drawPicture(const VideoState& video);
  void showTextScreen();
  void showFrame(const Frame& frame);
  void showPlayed();
  // Holds the run inside this poll with the picture as it stands and the link to it, until the
  // person flies on (true when from a stop) or asks to fly again (throws RunAgain).
  void holdHere(const char* state, const std::string& line);
  void flyOnLive();
  void offerLinkToHere(uint64_t passes);
  // Save GIF: the flight to this poll, recorded as tavro-replay records it.
  void offerGifToHere(uint64_t passes);
  // A choice that the page's buttons make at any moment (Save GIF); the others, for the caller.
  page::Choice takeChoice(uint64_t passes);

  std::optional<ReplayWalk> replay_;
  uint64_t replayPasses_ = 0;
  PaceSetting pace_;
  LinkWriter linkOf_;
  GifWriter gifOf_;
  bool paced_;
  bool choiceDue_ = true;  // the page's buttons are looked at once a refresh
  TextScreen text_;
  std::vector<uint8_t> rgba_;
};

}  // namespace tavro
