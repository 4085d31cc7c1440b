#include "platform/terminal/terminal_picture.h"

#include <algorithm>

#include "platform/picture.h"

namespace tavro {
namespace {

constexpr int kShapeWidth = 320;  // the picture's shape, in cells and half cells at full size
constexpr int kShapeHeight = 200;

}  // namespace

PictureLayout layoutPicture(int columns, int rows, bool halfBlocks) {
  PictureLayout l;
  l.columns = std::max(columns, 0);
  l.rows = std::max(rows, 0);
  l.halfBlocks = halfBlocks;
  if (l.columns >= kShapeWidth && 2 * l.rows >= kShapeHeight) {
    l.width = kShapeWidth;
    l.height = kShapeHeight;
  } else {
    // The larger of the two reductions that fit, in whole pixels; the height kept even so that
    // every cell has both its pixels.
    const long across = static_cast<long>(l.columns) * kShapeHeight;
    const long down = 2L * l.rows * kShapeWidth;
    if (across <= down) {
      l.width = l.columns;
      l.height = static_cast<int>(across / kShapeWidth);
    } else {
      l.height = 2 * l.rows;
      l.width = static_cast<int>(down / kShapeHeight);
    }
    l.height -= l.height % 2;
    if (l.width == 0 || l.height == 0) l.width = l.height = 0;
  }
  l.left = (l.columns - l.width) / 2;
  l.top = (l.rows - l.cellRows()) / 2;
  return l;
}

void PictureRenderer::countBlocks(const DisplaySurface& s, int blocksAcross, int blocksDown) {
  blocksAcross_ = blocksAcross;
  blocksDown_ = blocksDown;
  counts_.assign(static_cast<size_t>(blocksAcross) * static_cast<size_t>(blocksDown), Counts{});
  const int w = pictureWidth(s);
  for (int by = 0; by < blocksDown; ++by) {
    const int y0 = by * kShapeHeight / blocksDown;
    const int y1 = (by + 1) * kShapeHeight / blocksDown;
    for (int bx = 0; bx < blocksAcross; ++bx) {
      const int x0 = bx * w / blocksAcross;
      const int x1 = std::max((bx + 1) * w / blocksAcross, x0 + 1);
      Counts& c = counts_[static_cast<size_t>(by * blocksAcross + bx)];
      for (int y = y0; y < std::max(y1, y0 + 1); ++y) {
        for (int x = x0; x < x1; ++x) ++c[pictureIndex(s, x, y)];
      }
    }
  }
}

uint8_t PictureRenderer::blockColour(int bx, int by) const {
  const Counts& own = counts_[static_cast<size_t>(by * blocksAcross_ + bx)];
  int present = 0;
  uint8_t only = 0;
  for (uint8_t i = 0; i < 4; ++i) {
    if (own[i] != 0) {
      ++present;
      only = i;
    }
  }
  if (present == 1) return only;
  // Several colours: the one rarest in the 3 x 3 blocks around, then the one rarest in the block.
  Counts around{};
  for (int y = std::max(by - 1, 0); y <= std::min(by + 1, blocksDown_ - 1); ++y) {
    for (int x = std::max(bx - 1, 0); x <= std::min(bx + 1, blocksAcross_ - 1); ++x) {
      const Counts& c = counts_[static_cast<size_t>(y * blocksAcross_ + x)];
      for (size_t i = 0; i < 4; ++i) around[i] = static_cast<uint16_t>(around[i] + c[i]);
    }
  }
  uint8_t best = 0;
  bool found = false;
  for (uint8_t i = 0; i < 4; ++i) {
    if (own[i] == 0) continue;
    if (!found || around[i] < around[best] || (around[i] == around[best] && own[i] < own[best])) {
      best = i;
      found = true;
    }
  }
  return best;
}

void PictureRenderer::render(const DisplaySurface& s, const PictureLayout& layout,
                             std::vector<PictureCell>& cells) {
  const int cellRows = layout.cellRows();
  cells.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(cellRows));
  if (layout.width == 0) return;
  const int blocksDown = layout.halfBlocks ? layout.height : cellRows;
  countBlocks(s, layout.width, blocksDown);
  for (int r = 0; r < cellRows; ++r) {
    for (int x = 0; x < layout.width; ++x) {
      PictureCell& cell = cells[static_cast<size_t>(r * layout.width + x)];
      if (layout.halfBlocks) {
        cell.upper = blockColour(x, 2 * r);
        cell.lower = blockColour(x, 2 * r + 1);
      } else {
        cell.upper = cell.lower = blockColour(x, r);
      }
    }
  }
}

}  // namespace tavro
