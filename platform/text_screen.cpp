/*
 * Keeps a grid of character codes and a cursor that moves on with each one stored; a line feed on
 * the bottom row scrolls the grid instead.
 */
#include "platform/text_screen.h"

#include <algorithm>

#include "pc/video_state.h"

namespace tavro {

void TextScreen::clear(int columns) {
  columns_ = columns;
  cells_.assign(static_cast<std::size_t>(columns_ * kRows), ' ');
  row_ = 0;
  column_ = 0;
}

void TextScreen::lineFeed() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  // Rows 1 to 24 move up by one row of cells, so the old top row is lost and the cursor stays on
  // row 24.
  std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), ' ');
}

void TextScreen::write(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '\r':
        column_ = 0;
        break;
      case '\n':
        lineFeed();
        break;
      case '\b':
        if (column_ > 0) --column_;
        break;
      case 0x07:  // the bell rings; nothing shows
        break;
      default:
        cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = c;
        if (++column_ == columns_) {
          column_ = 0;
          lineFeed();
        }
    }
  }
}

}  // namespace tavro
