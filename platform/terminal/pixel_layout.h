// Where a picture drawn in pixels stands in the terminal and how its pixels are scaled: as large
// as fits at the PC's 4:3 shape, above the last row (a picture that reached it would scroll the
// screen), within the largest picture the terminal draws, centred; nearest neighbour, each
// shown pixel taking the picture's pixel under its centre (nearestSources, as the window scales).
#pragma once

#include <cstdint>

#include "platform/terminal/terminal_capabilities.h"

namespace tavro {

struct PixelLayout {
  int column = 0;  // the first cell, 0-based
  int row = 0;
  int columns = 0;  // cells covered
  int rows = 0;
  int width = 0;  // pixels shown
  int height = 0;
  bool shown() const { return width > 0 && height > 0; }
  friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

// For a terminal of `columns` x `rows` cells. Kitty places the picture on whole cells and
// scales it itself: the cells whose shape is nearest 4:3. Sixel is scaled here to any size in
// pixels. Nothing is shown (width 0) where not one row is left above the last.
PixelLayout layoutPixels(int columns, int rows, const TerminalGraphics& graphics);

}  // namespace tavro
