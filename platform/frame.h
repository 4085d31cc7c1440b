// The picture as every display and recording draws it: one colour index a pixel, the colours the
// indices show, and what changed since the frame taken before. The one place that unpacks the
// adapter's packed pixels and looks colours up in the PC's table; a display draws from the frame
// and never reads the video state's pixels itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/glyph.h"
#include "pc/video_state.h"
#include "platform/text_screen.h"

namespace tavro {

// Rows [first, end) of a picture.
struct RowSpan {
  int first = 0;
  int end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// A rectangle of pixels, the right and bottom edges excluded.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Frame {
  int width = 0;  // 320, 640 in the two-colour mode, or the text screen's width
  int height = 0;
  const uint8_t* indices = nullptr;  // width x height, row by row from the top
  int colourCount = 4;               // indices in use: 4, or 2 (two-colour mode, text screen)
  std::array<uint8_t, 4> colours{};  // the sixteen colours' numbers that the indices show
  std::array<uint32_t, 4> rgb{};     // the same as 0xRRGGBB
  // What differs from the frame taken before. `whole`: everything (the first frame, a new size,
  // mode or colours, or the one before forgotten); `changedRows` then holds every row.
  bool whole = true;
  std::vector<RowSpan> changedRows;
  PixelRect changed;  // around every pixel whose index differs; all of it when whole

  bool unchanged() const { return !whole && changedRows.empty(); }
  uint8_t at(int x, int y) const {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
  }
};

// The red, green and blue bytes of 0xRRGGBB.
inline constexpr std::array<uint8_t, 3> rgbBytes(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb)};
}
// The 0xRRGGBB of one of the sixteen colours.
inline constexpr uint32_t rgbOfColour(uint8_t colour) {
  return kColourRgb[colour & 15u];
}

// Makes frames one after another, each telling what changed since the one before. Only the rows
// whose packed bytes differ are unpacked again.
class FrameMaker {
 public:
  // The picture of a graphics mode (a text mode's pixels are read as the four-colour picture).
  const Frame& take(const VideoState& s);
  // The text screen, ink and paper; always whole, and the frame after it whole too.
  const Frame& take(const TextScreen& text, const GlyphSet& glyphs);
  // The frame before is no longer known (a display lost what it showed): the next is whole.
  void forget() { known_ = false; }
  const Frame& last() const { return frame_; }

 private:
  void changeRow(int y, const uint8_t* now);

  Frame frame_;
  std::vector<uint8_t> indices_;
  std::array<uint8_t, kPixelBytes> packed_{};  // as last taken
  uint8_t adapterMode_ = 0;
  bool known_ = false;
};

}  // namespace tavro
