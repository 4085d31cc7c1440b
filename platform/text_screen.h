// The text screen of a text mode as the PC keeps it: columns x 25 cells of a character and its
// attribute, written like the BIOS's teletype output (carriage return, line feed, backspace,
// bell; wrap at the right edge, scroll at the bottom), drawn with the PC's glyphs (as a frame:
// platform/frame.h). A backend that draws its own picture (the browser) shows the error report on
// it, as the PC did.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/glyph.h"

namespace tavro {

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCellPixels = 8;
  static constexpr uint8_t kAttribute = 0x07;  // light grey on black

  explicit TextScreen(int columns = 80) { clear(columns); }

  // A mode set: every cell blank, the cursor at the top left.
  void clear(int columns);
  void write(std::string_view text);

  int columns() const { return columns_; }
  int pixelWidth() const { return columns_ * kCellPixels; }
  int pixelHeight() const { return kRows * kCellPixels; }
  uint8_t codeAt(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * columns_ + column)];
  }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }

 private:
  void lineFeed();

  int columns_ = 80;
  std::vector<uint8_t> cells_;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace tavro
