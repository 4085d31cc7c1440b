// The window backend: the program in a window of its own, with SDL2. The window opens when the
// program switches to a graphics mode and closes when the display is given back; the error
// report goes to the terminal the program was started from (standard output). The close button
// ends the program as the PC's power switch does: display given back, exit status 0.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "platform/paced_platform.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_layout.h"

namespace tavro {

inline constexpr const char* kWindowTitle = "Tavro - Helicopter moving";

// With no display to reach, SDL falls back on video drivers that show nothing (offscreen, dummy):
// a window nobody can see, nor close, is no display, unless that driver was asked for by name in
// SDL_VIDEODRIVER (`asked`, may be null).
bool isInvisibleFallback(const char* driver, const char* asked);

class WindowPlatform final : public PacedPlatform {
 public:
  struct Options {
    PaceSetting pace;
  };

  // Initialises SDL's video; throws PlatformStartError when it cannot. Opens no window.
  WindowPlatform(const GlyphSet& glyphs, Options options);
  ~WindowPlatform() override;
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  // The open window, if any.
  SDL_Window* window() const { return window_; }

 private:
  // Sleeps in slices, taking the window's events between them, so that a long wait (a slow
  // speed) leaves the window answering.
  class EventClock : public SteadyClock {
   public:
    explicit EventClock(WindowPlatform& owner) : owner_(owner) {}
    void sleepFor(std::chrono::nanoseconds duration) override;

   private:
    WindowPlatform& owner_;
  };

  void takeDisplay() override { openWindow(); }
  void giveDisplayBack() override { closeWindow(); }
  void showPicture(const VideoState& video) override { showPicture(video, false); }
  // On standard output, the terminal the program was started from.
  void showText(std::string_view text) override;
  void readInput() override { takeEvents(); }
  void endRun() override { SDL_Quit(); }

  void openWindow();
  void closeWindow();
  void takeEvents();
  void showPicture(const VideoState& video, bool evenIfUnchanged);
  void toggleFullScreen();
  [[noreturn]] void powerOff();

  WindowKeys keys_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  std::vector<uint32_t> argb_;
  std::array<uint8_t, kPixelBytes> lastPicture_{};
  std::array<uint8_t, 4> lastColours_{};
  PictureRect lastRect_;
  bool shownOnce_ = false;
};

}  // namespace tavro
