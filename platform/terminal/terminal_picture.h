// The picture in terminal cells. Each cell shows two pixels, one above the other, as the upper
// half block in the upper pixel's colour on the lower pixel's colour. A terminal of at least
// 320 x 100 cells shows every pixel; a smaller one a reduced picture of the same shape, in which
// each cell's pixel stands for a block of the picture's pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "screen/display_surface.h"

namespace tavro {

// Where the picture stands in a terminal of `columns` x `rows` cells.
struct PictureLayout {
  int columns = 0;  // the terminal
  int rows = 0;
  int left = 0;  // first cell of the picture, 0-based
  int top = 0;
  int width = 0;           // cells across: one pixel of the shown picture each
  int height = 0;          // pixels down of the shown picture, two a cell; even
  bool halfBlocks = true;  // else each cell shows one colour, for both its pixels
  int cellRows() const { return height / 2; }
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// Centred, as large as fits, the 320 x 200 shape kept; full size exactly when the terminal has at
// least 320 x 100 cells. `halfBlocks` false where the terminal cannot show the half block.
PictureLayout layoutPicture(int columns, int rows, bool halfBlocks);

// One cell of the picture: the colour indices of its two pixels.
struct PictureCell {
  uint8_t upper = 0;
  uint8_t lower = 0;
  friend bool operator==(const PictureCell&, const PictureCell&) = default;
};

// Turns the surface's picture into cells, working only on the rows that changed since the last
// call. In a reduced picture each shown pixel takes the colour that is rarest around it among
// those in its block, so that a line one pixel wide, like the helicopter's strokes and the
// strokes of text, stays visible instead of falling between samples.
class PictureRenderer {
 public:
  // Brings `cells` (layout.width x layout.cellRows(), row by row) up to date with the picture;
  // false when no cell row had to be worked out again. A new layout or a new `cells` redoes all.
  bool render(const DisplaySurface& s, const PictureLayout& layout,
              std::vector<PictureCell>& cells);
  // Whether the last `render` worked out cell row `row` again.
  bool rowRedone(int row) const { return rowsRedone_[static_cast<std::size_t>(row)] != 0; }

 private:
  using Counts = std::array<uint16_t, 4>;
  void countBlockRow(const DisplaySurface& s, int by);
  uint8_t blockColour(int bx, int by) const;

  PictureLayout layout_;
  uint8_t adapterMode_ = 0xFF;
  std::array<uint8_t, kPixelBytes> picture_{};  // as last rendered
  int blocksAcross_ = 0;
  int blocksDown_ = 0;
  std::vector<Counts> counts_;  // per block of the picture, reduced layouts only
  std::vector<uint8_t> blockRowsRecounted_;
  std::vector<uint8_t> rowsRedone_;
};

}  // namespace tavro
