// The picture drawn by hand into 32-bit pixels, as the window's software presenters draw it:
// scaled nearest-neighbour as the scale setting lays it out, black bars around, plain or with
// the monitor's look (crt_look.h). Only what is asked for is drawn: a span of picture rows, and
// of those the columns that changed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/frame.h"
#include "platform/picture_settings.h"
#include "platform/window/crt_look.h"
#include "platform/window/window_layout.h"

namespace tavro {

// Pixels of four bytes, `pitch` bytes a row, `width` x `height` of them seen.
struct PixelTarget {
  uint8_t* start = nullptr;  // the first row
  int pitch = 0;
  int width = 0;
  int height = 0;
  PixelLayout layout;
};

class PictureDrawing {
 public:
  PictureDrawing(PictureScale scale, PictureLook look) : scale_(scale), look_(look) {}

  // Lays `picture` out in a drawing area of `width` x `height`; false when it was laid out so
  // already.
  bool layOut(int width, int height, const Frame& picture);
  const PictureRect& rect() const { return rect_; }
  // Where picture row `y` (0 to the height) and column `x` begin in the drawing area.
  int rowAt(int y) const { return rect_.y + rows_[static_cast<std::size_t>(y)]; }
  int columnAt(int x) const { return rect_.x + columns_[static_cast<std::size_t>(x)]; }
  // The picture columns that change when those of [left, right) do: with the look, the beam
  // softens each pixel's edges with its neighbours' light.
  std::pair<int, int> reach(int left, int right) const;

  // Black over the whole drawing area.
  void clear(const PixelTarget& target) const;
  // Picture rows `rows`, columns [left, right) of them (with the look, whole rows).
  void draw(const PixelTarget& target, const Frame& picture, RowSpan rows, int left, int right);

 private:
  void drawCrtRows(const PixelTarget& target, const Frame& picture, RowSpan rows);
  // The band of a source row `rows` tall, prepared once for each height the layout has.
  const CrtBand& band(int rows);

  PictureScale scale_;
  PictureLook look_;
  PictureRect rect_;
  int areaWidth_ = -1;
  int areaHeight_ = -1;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  std::vector<int> sources_;  // the picture column each drawn column shows
  std::vector<int> columns_;  // the first drawn column of each picture column, and the end
  std::vector<int> rows_;     // the first drawn row of each picture row, and the end
  // The crt look's bands by height, a picture row in 0xRRGGBB, and a drawn row that nobody sees
  // (the gap of a band that has none).
  std::vector<std::pair<int, CrtBand>> bands_;
  std::vector<uint32_t> source_, spare_;
};

}  // namespace tavro
