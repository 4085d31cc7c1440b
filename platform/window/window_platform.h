// The window backend: the program in a window of its own, with SDL2. The window opens when the
// program switches to a graphics mode and closes when the display is given back; the error
// report goes to the terminal the program was started from (standard output). The close button
// ends the program as the PC's power switch does: display given back, exit status 0.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/key_queue.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/window/picture_changes.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_presenter.h"
#include "platform/window/x11_window_watch.h"

namespace tavro {

inline constexpr const char* kWindowTitle = "Tavro - Helicopter moving";

// With no display to reach, SDL falls back on video drivers that show nothing (offscreen, dummy):
// a window nobody can see, nor close, is no display, unless that driver was asked for by name in
// SDL_VIDEODRIVER (`asked`, may be null).
bool isInvisibleFallback(const char* driver, const char* asked);

class WindowPlatform final : public Platform {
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

  DisplayStart displayStart() override { return DisplayStart{}; }
  void attach(const DisplaySurface& surface) override { surface_ = &surface; }
  void switchMode(uint8_t adapterMode) override;
  void surfaceWritten(std::size_t bytes) override;
  void writeText(std::string_view text) override;
  const GlyphSet& glyphs() override { return glyphs_; }
  std::optional<KeyPress> takeKey() override;
  [[noreturn]] void exit(int status, EndReason reason) override;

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

   private:
    WindowPlatform& owner_;
  };

  void openWindow();
  void closeWindow();
  void takeEvents();
  void windowEvent(const SDL_WindowEvent& event, bool& showAgain);
  void refresh();
  bool seen() const;
  void showPicture(bool whole);
  void toggleFullScreen();
  [[noreturn]] void powerOff();

  const GlyphSet& glyphs_;
  const DisplaySurface* surface_ = nullptr;
  EventClock clock_;
  Pacer pacer_;
  KeyQueue queue_;
  WindowKeys keys_;

  Options options_;
  std::optional<X11ErrorHandlers> x11Errors_;  // from the start of the video on
  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowPresenter> presenter_;
  std::unique_ptr<X11WindowWatch> watch_;
  PictureChanges changes_;
  std::vector<uint8_t> indices_;  // the picture as shown, one colour index a pixel
  std::size_t refreshMoments_ = 0;
  std::size_t picturesShown_ = 0;
  // Nothing is drawn while the window cannot be seen; the program runs on.
  bool hidden_ = false;
  bool minimised_ = false;
  WindowSize sdlSize_;  // the size SDL's events report
};

}  // namespace tavro
