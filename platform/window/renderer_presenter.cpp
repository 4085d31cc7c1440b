// The picture through an SDL renderer: a streaming texture of the picture's own size, of which
// only the changed rows are updated, scaled nearest onto the window.
#include <algorithm>
#include <vector>

#include "platform/window/window_layout.h"
#include "platform/window/window_presenter.h"

namespace tavro {
namespace {

// Owns the renderer and the texture. show brings the texture up to date, from argb_, before it
// clears, copies and presents, so the texture must hold the whole picture even when few rows
// changed.
class RendererPresenter final : public WindowPresenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, PictureScale scale)
      : renderer_(renderer), scale_(scale) {}
  ~RendererPresenter() override {
    // The texture goes first, because destroying a renderer also frees its textures and the
    // pointer would then be stale.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  // A copy would destroy the same renderer and texture a second time.
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  bool show(const Frame& picture, int width, int height) override {
    bool whole = picture.whole;
    if (texture_ == nullptr || textureWidth_ != picture.width || textureHeight_ != picture.height) {
      if (!makeTexture(picture)) return false;
      // A new texture holds nothing of the picture yet, so the changed rows alone would not fill
      // it.
      whole = true;
    }
    if (whole) {
      update(picture, {0, picture.height});
    } else {
      for (const RowSpan& span : picture.changedRows) update(picture, span);
    }
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    // The picture is placed in the smaller of the two sizes, so it does not extend past the output
    // when the window's stated size is larger.
    const PictureRect rect =
        placePicture(scale_, std::min(width, outputWidth), std::min(height, outputHeight),
                     picture.width, picture.height);
    // What the renderer showed before is gone after a present: every present draws it all.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect to{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    SDL_RenderPresent(renderer_);
    return true;
  }

  const char* kind() const override { return "renderer"; }

 private:
  // Replaces the texture after a change of picture size. On failure texture_ is null, so the next
  // show tries again.
  bool makeTexture(const Frame& picture) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 picture.width, picture.height);
    if (texture_ == nullptr) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);  // crisp pixels
    textureWidth_ = picture.width;
    textureHeight_ = picture.height;
    argb_.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                 0);
    return true;
  }

  // Converts the rows of span in argb_ and uploads just those. For a picture 320 wide, span {2, 4}
  // covers pixels 640 to 1279 and goes to a rectangle at y 2, 2 rows high.
  void update(const Frame& picture, RowSpan span) {
    std::array<uint32_t, 4> argb{};
    // The top byte is alpha in ARGB8888; 0xFF makes the colours opaque.
    for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | picture.rgb[i];
    const std::size_t from =
        static_cast<std::size_t>(span.first) * static_cast<std::size_t>(picture.width);
    const std::size_t to =
        static_cast<std::size_t>(span.end) * static_cast<std::size_t>(picture.width);
    for (std::size_t i = from; i < to; ++i) argb_[i] = argb[picture.indices[i]];
    const SDL_Rect rows{0, span.first, picture.width, span.end - span.first};
    // The source pointer starts at the span's first pixel, not at the buffer's, and the pitch is
    // in bytes, four to a pixel.
    SDL_UpdateTexture(texture_, &rows, argb_.data() + from, picture.width * 4);
  }

  SDL_Renderer* renderer_;
  PictureScale scale_;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::vector<uint32_t> argb_;
};

}  // namespace

std::unique_ptr<WindowPresenter> makeRendererPresenter(SDL_Window* window, PictureScale scale) {
  // No vertical sync: the pacer keeps time, and a present that waited would upset it.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  // Without flags SDL picks a render driver itself; its software renderer is the second attempt,
  // and null tells the caller that neither could be made.
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) return nullptr;
  return std::make_unique<RendererPresenter>(renderer, scale);
}

}  // namespace tavro
