// Text output at the text cursor: in the four-colour mode as 8 x 8 glyph cells drawn into the
// picture, in the text modes as character cells. Both follow the same rules of wrapping and
// scrolling; no byte has a control meaning.
#include "screen/text.h"

#include <algorithm>
#include <cstring>

#include "screen/screen.h"

namespace tavro {
namespace {

// A glyph row spread to two bits a pixel: bit b of the byte becomes bits 2b and 2b + 1.
constexpr std::array<uint16_t, 256> kSpreadBits = [] {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    unsigned spread = 0;
    for (unsigned b = 0; b < 8; ++b) {
      if ((byte >> b) & 1) spread |= 3u << (2 * b);
    }
    table[byte] = static_cast<uint16_t>(spread);
  }
  return table;
}();

constexpr int kTextRowPixels = kGlyphPixels;
constexpr size_t kTextRowBytes = kTextRowPixels * kBytesPerRow;

// The picture of the four-colour mode as a grid of 40 x 25 glyph cells.
class PictureGrid {
 public:
  PictureGrid(DisplaySurface& s, const GlyphSet& glyphs) : s_(s), glyphs_(glyphs) {}
  int columns() const { return s_.textColumns; }
  void put(uint8_t code, int column, int row) {
    bytes_ += drawGlyph(s_, glyphs_.glyph[code], column, row);
  }
  void scroll() { bytes_ += scrollText(s_); }
  size_t bytes() const { return bytes_; }

 private:
  DisplaySurface& s_;
  const GlyphSet& glyphs_;
  size_t bytes_ = 0;
};

// The character cells of the text modes, textColumns x 25: a character goes in with the current
// textAttribute, and the scroll blanks the new row in it, as clearing the text screen does.
class CellGrid {
 public:
  explicit CellGrid(DisplaySurface& s) : s_(s) {}
  int columns() const { return s_.textColumns; }
  void put(uint8_t code, int column, int row) {
    s_.textCells[static_cast<size_t>((row - 1) * columns() + column - 1)] =
        static_cast<uint16_t>(s_.textAttribute << 8 | code);
  }
  void scroll() { scrollTextCells(s_); }

 private:
  DisplaySurface& s_;
};

// A cursor that no operation here leaves (a row outside 1 to 25, a column outside 0 to the row's
// width) is first brought to the nearest cell of the grid, so that no character lands outside it.
void bringOntoGrid(TextCursor& c, int columns) {
  c.row = static_cast<int16_t>(std::clamp<int>(c.row, 1, kTextRowsMax));
  if (c.column < 0) c.column = 1;
  if (c.column > columns) c.column = static_cast<int16_t>(columns);
}

template <typename Grid>
void endLineOn(TextCursor& c, Grid& grid) {
  if (c.column == 0) grid.scroll();  // the scroll that the last text left pending
  c.column = 1;
  // Leaving row 24 scrolls; from row 25 the cursor also comes back to row 24.
  if (c.row + 1 >= kTextRowsMax) {
    c.row = kTextScrollRows;
    grid.scroll();
  } else {
    ++c.row;
  }
}

template <typename Grid>
void printOn(TextCursor& c, Grid& grid, std::string_view text) {
  const size_t n = text.size();
  const auto columns = static_cast<size_t>(grid.columns());
  // A text that fits a row but not the rest of this one starts on the next row; a longer one
  // starts where the cursor is. At column 0 it always fits.
  if (n >= 1 && n <= columns && static_cast<size_t>(c.column) + n - 1 > columns) {
    endLineOn(c, grid);
  }
  if (n == 0) return;
  if (c.column == 0) grid.scroll();
  for (size_t k = 0; k < n; ++k) {
    grid.put(static_cast<uint8_t>(text[k]), c.column, c.row);
    if (static_cast<size_t>(c.column) < columns) {
      ++c.column;
      continue;
    }
    c.column = 1;
    if (c.row + 1 < kTextRowsMax) {
      ++c.row;
      continue;
    }
    // Past the end of row 24: scroll at once when more text follows, else leave it pending.
    c.row = kTextScrollRows;
    if (k + 1 < n) {
      grid.scroll();
    } else {
      c.column = 0;
    }
  }
}

}  // namespace

std::size_t drawGlyph(DisplaySurface& s, const Glyph& glyph, int column, int row) {
  const auto ink = static_cast<uint16_t>((s.textColor & s.colorMask & 3u) * 0x5555u);
  uint8_t* p = s.pixels.data() +
               static_cast<size_t>((row - 1) * kTextRowPixels * kBytesPerRow + (column - 1) * 2);
  // Opaque: both bytes of every row are written whole, blank pixels as index 0.
  for (const uint8_t bits : glyph) {
    const auto pair = static_cast<uint16_t>(kSpreadBits[bits] & ink);
    p[0] = static_cast<uint8_t>(pair >> 8);
    p[1] = static_cast<uint8_t>(pair);
    p += kBytesPerRow;
  }
  return 2 * glyph.size();
}

void scrollTextCells(DisplaySurface& s) {
  const auto width = static_cast<long>(s.textColumns);
  const auto first = s.textCells.begin();
  std::copy(first + width, first + width * kTextScrollRows, first);
  std::fill_n(first + width * (kTextScrollRows - 1), width,
              static_cast<uint16_t>(s.textAttribute << 8 | ' '));
  s.textCursor = {kTextScrollRows, 1};
}

std::size_t scrollText(DisplaySurface& s) {
  uint8_t* p = s.pixels.data();
  constexpr size_t kMoved = (kTextScrollRows - 1) * kTextRowBytes;
  std::memmove(p, p + kTextRowBytes, kMoved);
  std::memset(p + kMoved, 0, kTextRowBytes);
  s.textCursor = {kTextScrollRows, 1};
  return kMoved + kTextRowBytes;
}

// The 640 x 200 mode has no glyph cells here (it has no drawing at all), so text there is
// refused like blocks are. The text modes write character cells; no pixel is touched.
void Screen::printText(std::string_view text) {
  if (isGraphicsMode(surface_) && !isFourColourMode(surface_)) raise(error::kIllegalCall);
  if (text.empty()) return;  // nothing happens: a pending scroll stays pending
  TextCursor& cursor = surface_.textCursor;
  bringOntoGrid(cursor, surface_.textColumns);
  if (isFourColourMode(surface_)) {
    PictureGrid grid(surface_, platform_.glyphs());
    printOn(cursor, grid, text);
    platform_.surfaceWritten(grid.bytes());
  } else {
    CellGrid grid(surface_);
    printOn(cursor, grid, text);
    platform_.surfaceWritten(0);
  }
}

void Screen::endLine() {
  if (isGraphicsMode(surface_) && !isFourColourMode(surface_)) raise(error::kIllegalCall);
  TextCursor& cursor = surface_.textCursor;
  bringOntoGrid(cursor, surface_.textColumns);
  if (isFourColourMode(surface_)) {
    PictureGrid grid(surface_, platform_.glyphs());
    endLineOn(cursor, grid);
    platform_.surfaceWritten(grid.bytes());
  } else {
    CellGrid grid(surface_);
    endLineOn(cursor, grid);
    platform_.surfaceWritten(0);
  }
}

}  // namespace tavro
