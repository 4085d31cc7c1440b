#include "screen/region_fill.h"

#include <array>

#include "screen/pixel_runs.h"

namespace tavro {
namespace {

struct Seed {
  int16_t x;
  int16_t y;
};

// The working space of one fill: the waiting seeds and which pixels were already filled (needed
// because the fill colour may differ from the border colour, so filled pixels still look
// fillable).
class SpanFill {
 public:
  SpanFill(DisplaySurface& s, const Window& w, uint8_t fill, uint8_t border)
      : s_(s), w_(w), fill_(fill), border_(border) {}

  FillOutcome run(int x, int y) {
    FillOutcome out;
    if (!fillable(x, y)) return out;
    push(x, y);
    while (waiting_ > 0) {
      const Seed seed = seeds_[--waiting_];
      if (!fillable(seed.x, seed.y)) continue;  // reached from another side meanwhile
      int xl = seed.x;
      int xr = seed.x;
      while (xl > w_.left && fillable(xl - 1, seed.y)) --xl;
      while (xr < w_.right && fillable(xr + 1, seed.y)) ++xr;
      out.bytesWritten += setRun(s_, seed.y, xl, xr, fill_);
      for (int x2 = xl; x2 <= xr; ++x2) markFilled(x2, seed.y);
      if (!seedRow(xl, xr, seed.y - 1) || !seedRow(xl, xr, seed.y + 1)) {
        out.complete = false;
        return out;
      }
    }
    return out;
  }

 private:
  bool fillable(int x, int y) const { return !isFilled(x, y) && pixelAt(s_, x, y) != border_; }
  // One seed for every run of fillable pixels of row y under xl..xr.
  bool seedRow(int xl, int xr, int y) {
    if (y < w_.top || y > w_.bottom) return true;
    for (int x = xl; x <= xr; ++x) {
      if (!fillable(x, y)) continue;
      if (!push(x, y)) return false;
      while (x < xr && fillable(x + 1, y)) ++x;
    }
    return true;
  }
  bool push(int x, int y) {
    if (waiting_ == seeds_.size()) return false;
    seeds_[waiting_++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return true;
  }
  static std::size_t bit(int x, int y) { return static_cast<std::size_t>(y * kScreenWidth + x); }
  bool isFilled(int x, int y) const { return (filled_[bit(x, y) / 64] >> (bit(x, y) % 64)) & 1u; }
  void markFilled(int x, int y) { filled_[bit(x, y) / 64] |= uint64_t{1} << (bit(x, y) % 64); }

  DisplaySurface& s_;
  const Window w_;
  const uint8_t fill_;
  const uint8_t border_;
  std::array<Seed, kFillSeedCapacity> seeds_;  // written before it is read
  std::size_t waiting_ = 0;
  std::array<uint64_t, (kScreenWidth * kScreenHeight + 63) / 64> filled_{};
};

}  // namespace

FillOutcome fillRegion(DisplaySurface& surface, int seedX, int seedY, uint8_t fill,
                       uint8_t border) {
  Window w;
  if (!pictureWindow(surface.graphicsWindow, w)) return {};
  if (seedX < w.left || seedX > w.right || seedY < w.top || seedY > w.bottom) return {};
  SpanFill span(surface, w, static_cast<uint8_t>(fill & 3u), static_cast<uint8_t>(border & 3u));
  return span.run(seedX, seedY);
}

}  // namespace tavro
