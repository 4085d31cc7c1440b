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
    l.columns = (l.width + g.cellWidth - 1) / g.cellWidth;
    l.rows = (l.height + g.cellHeight - 1) / g.cellHeight;
  }
  l.column = (columns - l.columns) / 2;
  l.row = (usableRows - l.rows) / 2;
  return l;
}

PixelRect changedRect(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
  PixelRect r{width, 0, 0, 0};
  if (a.size() != b.size() || width <= 0) return {0, 0, 0, 0};
  const int height = static_cast<int>(a.size()) / width;
  bool any = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* pa = a.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    const uint8_t* pb = b.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (std::equal(pa, pa + width, pb)) continue;
    if (!any) r.top = y;
    any = true;
    r.bottom = y + 1;
    int x = 0;
    while (pa[x] == pb[x]) ++x;
    r.left = std::min(r.left, x);
    int e = width - 1;
    while (pa[e] == pb[e]) --e;
    r.right = std::max(r.right, e + 1);
  }
  if (!any) return {0, 0, 0, 0};
  return r;
}

}  // namespace tavro
