// How the window shows a picture. Three ways: put from X11 shared memory by our own hand, never
// waiting for the server (the cheapest); SDL's window surface (where the X server has no shared
// memory for us, or off X11), which waits for the server after each picture; and an SDL renderer
// where the window has no surface of its own that can be sent without one (Wayland, for example).
// All scale the picture nearest-neighbour, as the scale setting lays it out (the 4:3 shape as
// large as fits, or whole pixels), with black bars.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/frame.h"
#include "platform/picture_settings.h"

namespace tavro {

class WindowPresenter {
 public:
  virtual ~WindowPresenter() = default;
  // Shows the frame in a drawing area of `width` x `height` pixels from the window's top left:
  // the rows it says changed since the frame shown last, or everything when it is whole (the
  // first picture, or the window lost what it showed). A different drawing area always draws
  // everything. False when the window cannot show it. A frame that changed nothing puts what is
  // owed (owes()).
  virtual bool show(const Frame& frame, int width, int height) = 0;
  // "x11-shm", "surface" or "renderer".
  virtual const char* kind() const = 0;
  // Whether part of a picture shown waits to be put, so that the next refresh must call show
  // even when the picture has not changed since.
  virtual bool owes() const { return false; }
  // Whether it can show nothing more (the window then takes another presenter).
  virtual bool lost() const { return false; }
  // An event of the window system that SDL read (SDL_SYSWMEVENT).
  virtual void handle(const SDL_SysWMmsg&) {}
};

// Where SDL's video driver is X11 and the server, on this machine, has shared memory (MIT-SHM)
// that it can attach: the picture drawn as the surface presenter draws it, into two shared
// images put without waiting; else null.
std::unique_ptr<WindowPresenter> makeX11ShmPresenter(SDL_Window* window, PictureScale scale,
                                                     PictureLook look = PictureLook::plain);

// The window's own surface, when SDL can give one that is sent without a renderer (hint
// SDL_HINT_FRAMEBUFFER_ACCELERATION "0", set before the window is first asked for it) and has
// four bytes a pixel; else null. With the crt look its rows are drawn through crt_look.h.
std::unique_ptr<WindowPresenter> makeSurfacePresenter(SDL_Window* window, PictureScale scale,
                                                      PictureLook look = PictureLook::plain);

// An SDL renderer with a streaming texture, scaled nearest; null when SDL has none for it.
std::unique_ptr<WindowPresenter> makeRendererPresenter(SDL_Window* window, PictureScale scale);

}  // namespace tavro
