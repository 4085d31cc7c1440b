// The picture drawn by hand into the window's surface and sent with SDL_UpdateWindowSurfaceRects:
// on X11 that is one shared-memory image, and only the rows that changed are sent.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/window/crt_look.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_presenter.h"

namespace tavro {
namespace {

class SurfacePresenter final : public WindowPresenter {
 public:
  SurfacePresenter(SDL_Window* window, PictureScale scale, PictureLook look)
      : window_(window), scale_(scale), look_(look) {}

  bool show(const Frame& picture, int width, int height) override {
    bool whole = picture.whole;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
    // The surface can be larger than the window when SDL believes in a size the window never got
    // (full screen asked for without a window manager): only the window's own part is seen.
    const PictureRect rect =
        placePicture(scale_, std::min(width, surface->w), std::min(height, surface->h),
                     picture.width, picture.height);
    if (!sameLayout(surface, rect, picture)) {
      layOut(surface, rect, picture);
      whole = true;
    }
    std::array<uint32_t, 4> native{};
    for (std::size_t i = 0; i < native.size(); ++i) {
      const uint32_t c = picture.rgb[i];
      native[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(c >> 16),
                             static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
    }
    if (whole) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      drawRows(surface, picture, native, {0, picture.height});
      return SDL_UpdateWindowSurface(window_) == 0;
    }
    std::vector<SDL_Rect> sent;
    for (const RowSpan& span : picture.changedRows) {
      const int top = rows_[static_cast<std::size_t>(span.first)];
      const int bottom = rows_[static_cast<std::size_t>(span.end)];
      if (bottom == top) continue;
      drawRows(surface, picture, native, span);
      sent.push_back({rect_.x, rect_.y + top, rect_.width, bottom - top});
    }
    if (sent.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) == 0;
  }

  const char* kind() const override { return "surface"; }

 private:
  bool sameLayout(const SDL_Surface* surface, const PictureRect& rect, const Frame& picture) const {
    return surface == surface_ && surface->pixels == pixels_ && surface->w == surfaceWidth_ &&
           surface->h == surfaceHeight_ && rect == rect_ && picture.width == pictureWidth_ &&
           picture.height == pictureHeight_;
  }

  void layOut(const SDL_Surface* surface, const PictureRect& rect, const Frame& picture) {
    surface_ = surface;
    pixels_ = surface->pixels;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    rect_ = rect;
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    columns_ = nearestSources(picture.width, rect.width);
    rows_ = nearestSpans(picture.height, rect.height);
    bands_.clear();
    crtColumns_ = nearestSpans(picture.width, rect.width);
    source_.assign(static_cast<std::size_t>(picture.width), 0);
    spare_.assign(static_cast<std::size_t>(rect.width), 0);
  }

  // The band of a source row `rows` tall, prepared once for each height the layout has.
  const CrtBand& band(int rows) {
    for (const auto& [height, b] : bands_) {
      if (height == rows) return b;
    }
    return bands_.emplace_back(rows, crtBand(rows)).second;
  }

  // The monitor's look over the rows of `span`: each source row's lit lines and gap drawn once
  // (crt_look.h), then copied down its band; the beam softened where a source pixel is at least
  // kCrtLeastRows wide.
  void drawCrtRows(SDL_Surface* surface, const Frame& picture, RowSpan span) {
    const SDL_PixelFormat& f = *surface->format;
    const PixelLayout layout{f.Rshift, f.Gshift, f.Bshift, f.Amask};
    const bool beam = rect_.width >= kCrtLeastRows * picture.width;
    const auto width = static_cast<std::size_t>(rect_.width);
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const auto at = [&](int row) {
      return base + static_cast<std::ptrdiff_t>(row) * surface->pitch +
             static_cast<std::ptrdiff_t>(rect_.x) * 4;
    };
    for (int y = span.first; y < span.end; ++y) {
      const int top = rect_.y + rows_[static_cast<std::size_t>(y)];
      const int bottom = rect_.y + rows_[static_cast<std::size_t>(y) + 1];
      if (bottom == top) continue;
      const uint8_t* in = picture.indices + static_cast<std::ptrdiff_t>(y) * picture.width;
      for (std::size_t x = 0; x < source_.size(); ++x) source_[x] = picture.rgb[in[x] & 3u];
      const CrtBand& b = band(bottom - top);
      const int gapTop = bottom - b.gapRows;
      auto* lit = reinterpret_cast<uint32_t*>(at(top));
      // The gap's row is drawn in place where there is one, else aside.
      uint32_t* gap = gapTop < bottom ? reinterpret_cast<uint32_t*>(at(gapTop)) : spare_.data();
      crtRow(source_, crtColumns_, b, beam, layout, {lit, width}, {gap, width});
      for (int row = top + 1; row < gapTop; ++row) std::memcpy(at(row), at(top), width * 4);
      for (int row = gapTop + 1; row < bottom; ++row) std::memcpy(at(row), at(gapTop), width * 4);
    }
  }

  // Picture rows of `span`, each drawn once and copied down over the window rows it covers.
  void drawRows(SDL_Surface* surface, const Frame& picture, const std::array<uint32_t, 4>& native,
                RowSpan span) {
    if (look_ == PictureLook::crt) {
      drawCrtRows(surface, picture, span);
      return;
    }
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(rect_.width) * 4;
    for (int y = span.first; y < span.end; ++y) {
      const int top = rect_.y + rows_[static_cast<std::size_t>(y)];
      const int bottom = rect_.y + rows_[static_cast<std::size_t>(y) + 1];
      if (bottom == top) continue;
      auto* first =
          reinterpret_cast<uint32_t*>(base + static_cast<std::ptrdiff_t>(top) * surface->pitch) +
          rect_.x;
      const uint8_t* in = picture.indices + static_cast<std::ptrdiff_t>(y) * picture.width;
      for (int x = 0; x < rect_.width; ++x) {
        first[x] = native[in[columns_[static_cast<std::size_t>(x)]]];
      }
      for (int row = top + 1; row < bottom; ++row) {
        std::memcpy(base + static_cast<std::ptrdiff_t>(row) * surface->pitch +
                        static_cast<std::ptrdiff_t>(rect_.x) * 4,
                    first, rowBytes);
      }
    }
  }

  SDL_Window* window_;
  PictureScale scale_;
  PictureLook look_;
  const SDL_Surface* surface_ = nullptr;
  const void* pixels_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  PictureRect rect_;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  std::vector<int> columns_;  // the picture column each drawn column shows
  std::vector<int> rows_;     // the first drawn row of each picture row, and the end
  // The crt look's bands by height, the drawn columns of each picture column, a picture row in
  // 0xRRGGBB, and a drawn row that nobody sees (the gap of a band that has none).
  std::vector<std::pair<int, CrtBand>> bands_;
  std::vector<int> crtColumns_;
  std::vector<uint32_t> source_, spare_;
};

}  // namespace

std::unique_ptr<WindowPresenter> makeSurfacePresenter(SDL_Window* window, PictureScale scale,
                                                      PictureLook look) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return nullptr;
  return std::make_unique<SurfacePresenter>(window, scale, look);
}

}  // namespace tavro
