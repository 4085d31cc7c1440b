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

void TextScreen::draw(const GlyphSet& glyphs, std::vector<uint8_t>& rgba) const {
  const int width = pixelWidth();
  rgba.assign(static_cast<std::size_t>(width * pixelHeight() * 4), 0);
  const uint32_t ink = kColourRgb[kAttribute & 15];
  const uint32_t paper = kColourRgb[kAttribute >> 4];
  for (int y = 0; y < pixelHeight(); ++y) {
    for (int x = 0; x < width; ++x) {
      const Glyph& g = glyphs.glyph[codeAt(y / kCellPixels, x / kCellPixels)];
      const bool on =
          ((g[static_cast<std::size_t>(y % kCellPixels)] >> (7 - x % kCellPixels)) & 1) != 0;
      const uint32_t rgb = on ? ink : paper;
      uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
      p[0] = static_cast<uint8_t>(rgb >> 16);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb);
      p[3] = 255;
    }
  }
}

}  // namespace tavro
