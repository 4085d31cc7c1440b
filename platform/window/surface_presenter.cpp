// The picture drawn by hand into the window's surface and sent with SDL_UpdateWindowSurfaceRects:
// on X11 one image (shared memory where the server has it), and only what changed is sent. SDL
// waits for the server after every picture it sends (XSync); the X11 presenter
// (x11_shm_presenter.cpp) does not, and is preferred where it can be had.
#include <algorithm>
#include <vector>

#include "platform/window/picture_drawing.h"
#include "platform/window/window_presenter.h"

namespace tavro {
namespace {

class SurfacePresenter final : public WindowPresenter {
 public:
  SurfacePresenter(SDL_Window* window, PictureScale scale, PictureLook look)
      : window_(window), drawing_(scale, look) {}

  bool show(const Frame& picture, int width, int height) override {
    bool whole = picture.whole;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
    // The surface can be larger than the window when SDL believes in a size the window never got
    // (full screen asked for without a window manager): only the window's own part is seen.
    const bool moved = surface != surface_ || surface->pixels != pixels_ ||
                       surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
    surface_ = surface;
    pixels_ = surface->pixels;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    if (drawing_.layOut(std::min(width, surface->w), std::min(height, surface->h), picture) ||
        moved) {
      whole = true;
    }
    const SDL_PixelFormat& f = *surface->format;
    const PixelTarget target{static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w,
                             surface->h, PixelLayout{f.Rshift, f.Gshift, f.Bshift, f.Amask}};
    if (whole) {
      drawing_.clear(target);
      drawing_.draw(target, picture, {0, picture.height}, 0, picture.width);
      return SDL_UpdateWindowSurface(window_) == 0;
    }
    const auto [left, right] = drawing_.reach(picture.changed.left, picture.changed.right);
    const int x = drawing_.columnAt(left);
    const int w = drawing_.columnAt(right) - x;
    sent_.clear();
    for (const RowSpan& span : picture.changedRows) {
      const int top = drawing_.rowAt(span.first);
      const int bottom = drawing_.rowAt(span.end);
      if (bottom == top || w <= 0) continue;
      drawing_.draw(target, picture, span, left, right);
      sent_.push_back({x, top, w, bottom - top});
    }
    if (sent_.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0;
  }

  const char* kind() const override { return "surface"; }

 private:
  SDL_Window* window_;
  PictureDrawing drawing_;
  const SDL_Surface* surface_ = nullptr;
  const void* pixels_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  std::vector<SDL_Rect> sent_;
};

}  // namespace

std::unique_ptr<WindowPresenter> makeSurfacePresenter(SDL_Window* window, PictureScale scale,
                                                      PictureLook look) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return nullptr;
  return std::make_unique<SurfacePresenter>(window, scale, look);
}

}  // namespace tavro
