/*
 * Computes the largest 4:3 picture that fits above the last row and centres it in whole cells.
 * Kitty gets a whole number of cells in both directions, while any other protocol gets an exact
 * pixel size with the covered cells rounded up. A default layout, which is not shown, means that
 * nothing fits.
 */
#include "platform/terminal/pixel_layout.h"

#include <algorithm>

namespace tavro {

PixelLayout layoutPixels(int columns, int rows, const TerminalGraphics& g) {
  PixelLayout l;
  const int usableRows = rows - 1;
  if (columns < 1 || usableRows < 1 || g.cellWidth < 1 || g.cellHeight < 1) return l;
  if (g.protocol == GraphicsProtocol::kitty) {
    // The most rows whose nearest whole number of columns at 4:3 still fits.
    for (int r = usableRows; r >= 1; --r) {
      const long long down = static_cast<long long>(r) * g.cellHeight * 4;
      const long long across = 3LL * g.cellWidth;
      // Adding half the divisor rounds to nearest. With 10 x 20 cells, 23 rows give (1840 + 15) /
      // 30 = 61 columns, a picture of 610 x 460.
      const int c = static_cast<int>((down + across / 2) / across);
      if (c >= 1 && c <= columns) {
        l.columns = c;
        l.rows = r;
        l.width = c * g.cellWidth;
        l.height = r * g.cellHeight;
        break;
      }
    }
    if (l.columns == 0) return l;
  } else {
    long long width =
        std::min<long long>(static_cast<long long>(columns) * g.cellWidth,
                            static_cast<long long>(usableRows) * g.cellHeight * 4 / 3);
    if (g.mostWidth > 0) width = std::min<long long>(width, g.mostWidth);
    if (g.mostHeight > 0) width = std::min<long long>(width, g.mostHeight * 4LL / 3);
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(width * 3 / 4);
    if (!l.shown()) return PixelLayout{};
    // A partly covered cell counts as covered: 613 pixels over cells of 10 take 62 columns.
    l.columns = (l.width + g.cellWidth - 1) / g.cellWidth;
    l.rows = (l.height + g.cellHeight - 1) / g.cellHeight;
  }
  l.column = (columns - l.columns) / 2;
  l.row = (usableRows - l.rows) / 2;
  return l;
}

}  // namespace tavro
