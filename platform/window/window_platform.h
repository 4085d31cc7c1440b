// The window backend: the program in a window of its own, with SDL2. The window opens when the
// program switches to a graphics mode and closes when the display is given back; the error
// report goes to the terminal the program was started from (standard output). The close button
// ends the program as the PC's power switch does: display given back, exit status 0.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/paced_platform.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_presenter.h"
#include "platform/window/x11_key_wake.h"
#include "platform/window/x11_window_watch.h"

namespace tavro {

inline constexpr const char* kWindowTitle = "Tavro - Helicopter moving";

// With no display to reach, SDL falls back on video drivers that show nothing (offscreen, dummy):
// a window nobody can see, nor close, is no display, unless that driver was asked for by name in
// SDL_VIDEODRIVER (`asked`, may be null).
bool isInvisibleFallback(const char* driver, const char* asked);

class WindowPlatform final : public PacedPlatform, private WindowKeyTaker {
 public:
  struct Options {
    PaceSetting pace;
    // Shows through an SDL renderer even where the window's own surface can be had (to measure
    // the one against the other).
    bool renderer = false;
  };

  // Initialises SDL's video; throws PlatformStartError when it cannot. Opens no window.
  WindowPlatform(const GlyphSet& glyphs, Options options);
  ~WindowPlatform() override;
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  // The open window, if any.
  SDL_Window* window() const { return window_; }
  // Refresh moments so far, pictures shown in them (a refresh whose picture is the one already
  // shown, or that nobody can see, shows none), and how ("surface" or "renderer"; empty before the
  // window opens).
  std::size_t refreshMoments() const { return refreshMoments_; }
  std::size_t picturesShown() const { return picturesShown_; }
  const char* presenterKind() const { return presenter_ ? presenter_->kind() : ""; }

 private:
  // Sleeps in slices, taking the window's events between them, so that a long wait (a slow
  // speed) leaves the window answering.
  class EventClock : public SteadyClock {
   public:
    explicit EventClock(WindowPlatform& owner) : owner_(owner) {}
    void sleepFor(std::chrono::nanoseconds duration) override;
    // A key pressed in the window ends the wait (X11KeyWake).
    bool sleepUnlessInput(std::chrono::nanoseconds duration) override;

   private:
    WindowPlatform& owner_;
  };

  void takeDisplay() override { openWindow(); }
  void giveDisplayBack() override { closeWindow(); }
  void showPicture(const VideoState& video) override;
  // On standard output, the terminal the program was started from.
  void showText(std::string_view text) override;
  void readInput() override { takeEvents(); }
  void keyWentDown(KeyPress key) override { keyDown(key); }
  void keyWentUp(KeyPress key) override { keyUp(key); }
  void typed(KeyPress key) override { keyQueue().push(key); }
  // The keyboard went to another window, or this one closes: no key of ours is held.
  void keysLost();
  void endRun() override { SDL_Quit(); }

  void openWindow();
  void closeWindow();
  void takeEvents();
  void windowEvent(const SDL_WindowEvent& event, bool& showAgain);
  bool seen() const;
  // `whole`: everything again, though the picture did not change (the window lost it).
  void showPicture(const VideoState& video, bool whole);
  void toggleFullScreen();
  [[noreturn]] void powerOff();

  WindowKeys keys_;

  Options options_;
  PictureScale scale_ = PictureScale::fit;     // TAVRO_SCALE
  PictureLook look_ = PictureLook::plain;      // TAVRO_LOOK: the window's own surface draws it
  WindowPut put_ = WindowPut::shm;             // TAVRO_WINDOW_PUT
  std::optional<X11ErrorHandlers> x11Errors_;  // from the start of the video on
  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowPresenter> presenter_;
  std::unique_ptr<X11WindowWatch> watch_;
  std::unique_ptr<X11KeyWake> keyWake_;
  std::size_t refreshMoments_ = 0;
  std::size_t picturesShown_ = 0;
  // Nothing is drawn while the window cannot be seen; the program runs on.
  bool hidden_ = false;
  bool minimised_ = false;
  WindowSize sdlSize_;  // the size SDL's events report
};

}  // namespace tavro
