// How the window shows a picture. Two ways: straight into the window's own surface (X11 shared
// memory, no renderer: the cheap way, about what the terminal costs), and through an SDL renderer
// where the window has no surface of its own that can be sent without one (Wayland, for example).
// Both scale the picture nearest-neighbour, as the scale setting lays it out (the 4:3 shape as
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
  // everything. False when the window cannot show it.
  virtual bool show(const Frame& frame, int width, int height) = 0;
  // "surface" or "renderer".
  virtual const char* kind() const = 0;
};

// The window's own surface, when SDL can give one that is sent without a renderer (hint
// SDL_HINT_FRAMEBUFFER_ACCELERATION "0", set before the window is first asked for it) and has
// four bytes a pixel; else null. With the crt look its rows are drawn through crt_look.h.
std::unique_ptr<WindowPresenter> makeSurfacePresenter(SDL_Window* window, PictureScale scale,
                                                      PictureLook look = PictureLook::plain);

// An SDL renderer with a streaming texture, scaled nearest; null when SDL has none for it.
std::unique_ptr<WindowPresenter> makeRendererPresenter(SDL_Window* window, PictureScale scale);

}  // namespace tavro
