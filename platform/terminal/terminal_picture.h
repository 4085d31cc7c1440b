// The picture in terminal cells. Each cell is split into sub-pixels (platform/terminal/
// cell_mosaic.h: two half blocks, four quadrants or six sextants) and shows them as one block
// character in two colours; each sub-pixel stands for a block of the picture's pixels. The text
// in it is shown as characters where they stand at full size, one terminal cell a text cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/video_state.h"
#include "platform/terminal/cell_mosaic.h"
#include "platform/terminal/terminal_text_cells.h"

namespace tavro {

// Where the picture stands in a terminal of `columns` x `rows` cells.
struct PictureLayout {
  int columns = 0;  // the terminal
  int rows = 0;
  int left = 0;  // first cell of the picture, 0-based
  int top = 0;
  int width = 0;   // cells across
  int height = 0;  // twice the cells down
  CellSymbols symbols = CellSymbols::halfBlocks;
  bool textAsCharacters = true;  // the text grid's glyphs shown as the characters they are
  int cellRows() const { return height / 2; }
  bool halfBlocks() const { return symbols == CellSymbols::halfBlocks; }
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// Centred, as large as fits, at the PC's 4:3 on a terminal whose cells are `cellWidth` x
// `cellHeight` pixels (unknown, 0: twice as tall as wide); black around it. Text as characters
// only where one terminal cell stands for one text cell, so that the characters show at full
// width and size; else the text is drawn as the rest of the picture.
PictureLayout layoutCells(int columns, int rows, CellSymbols symbols, int cellWidth = 0,
                          int cellHeight = 0);

// The picture as square half-block pixels, the 320 x 200 shape kept, full size exactly from
// 320 x 100 cells, text as characters wherever a text cell has terminal cells of its own: the
// cells the terminal drew before they kept the PC's shape, which the measurements of the cell
// picture compare with. `halfBlocks` false: one colour a cell.
PictureLayout layoutPicture(int columns, int rows, bool halfBlocks);

// One cell of the picture: the colour indices of its two pixels (half blocks; one colour a cell
// shows `upper`); or, when `character` is not 0, that character in colour `upper` on colour
// `lower`. Quadrants and sextants: `pattern` the sub-pixels in `upper`, the rest in `lower`.
struct PictureCell {
  uint8_t upper = 0;
  uint8_t lower = 0;
  char32_t character = 0;
  uint8_t pattern = 0;
  friend bool operator==(const PictureCell&, const PictureCell&) = default;
};

// The cells [first, end) of a cell row.
struct CellSpan {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

// Turns the frame into cells, working only on the cells that the frame's changed rectangle
// reaches. In a reduced
// picture each shown pixel takes the colour that is rarest around it among those in its block, so
// that a line one pixel wide, like the helicopter's strokes and the strokes of text, stays visible
// instead of falling between samples; in quadrants and sextants only where it has at least a
// line's pixels across the block, else the block's majority, so that text does not swell into
// blots. Each cell then takes the two colours that keep the most of it (chooseCell). Where the
// layout shows text as characters, the cells of the picture's text grid that hold a glyph are
// shown as its character instead: the terminal cells that the text cell covers become the
// character, in the first of them, and paper (index 0) in the rest.
class PictureRenderer {
 public:
  PictureRenderer() = default;  // shows no text as characters
  explicit PictureRenderer(GlyphLookup glyphs) : glyphs_(std::move(glyphs)) {}

  // Brings `cells` (layout.width x layout.cellRows(), row by row) up to date with the frame;
  // false when no cell changed. A whole frame, a new layout or a new `cells` redoes all.
  bool render(const Frame& frame, const PictureLayout& layout, std::vector<PictureCell>& cells);
  // The cells of row `row` from the first to the last that the last `render` changed (all of
  // them when it redid all); every other cell is as it was before it.
  CellSpan redone(int row) const { return redone_[static_cast<std::size_t>(row)]; }

 private:
  using Counts = std::array<uint16_t, 4>;
  using ChangedRows = std::array<bool, kScreenHeight>;
  using TextRows = std::array<bool, kPictureTextRows>;
  // Blocks [left, right) x [top, bottom).
  struct BlockRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    void add(int bx, int by);
  };
  // `area`: around every changed pixel. Each gives whether a cell changed.
  bool renderFullSize(const Frame& f, const ChangedRows& changed, const PixelRect& area, bool all,
                      std::vector<PictureCell>& cells);
  bool renderReduced(const Frame& f, const ChangedRows& changed, const PixelRect& area, bool all,
                     std::vector<PictureCell>& cells);
  void placeBlocks();
  // Counts again the blocks of the changed rows that hold a pixel of the area's columns (every
  // block when `all`); gives the blocks whose counts that changed.
  BlockRect recountBlocks(const Frame& f, const PixelRect& area, bool all);
  TextRows recogniseChangedText(const Frame& f, const ChangedRows& changed);
  // Whether cell row `r` shows a changed text row.
  bool textReaches(int r, const TextRows& textChanged) const;
  void countBlocks(const Frame& f, int by, int bxFirst, int bxEnd, BlockRect& moved);
  // Takes the cells of `span` of cell row `r`, `cellAt(x)` each, where they differ from those in
  // `cells` (all of them when `all`); false where none did.
  template <typename CellAt>
  bool takeChanged(int r, CellSpan span, std::vector<PictureCell>& cells, bool all, CellAt cellAt);
  uint8_t blockColour(int bx, int by) const;
  PictureCell mosaicCell(int x, int r) const;
  int strokeLeast(int bx, int by) const;
  void placeOnTextGrid(const Frame& f);
  void showText(int r, PictureCell* row, CellSpan span) const;

  PictureLayout layout_;
  int blocksAcross_ = 0;
  int blocksDown_ = 0;
  CellSplit split_;
  int frameWidth_ = kScreenWidth;
  std::vector<Counts> counts_;    // per block of the picture, reduced layouts only
  std::vector<int> blockLeft_;    // per block column: its first pixel column
  std::vector<int> blockRight_;   // and the one after its last
  std::vector<int> blockTop_;     // per block row: its first pixel row
  std::vector<int> blockBottom_;  // and the one after its last
  // Per pixel column 0..width: the first block column that ends after it, and the first that
  // begins at it or after; the same per pixel row 0..200. The blocks that a rectangle of pixels
  // reaches, looked up.
  std::vector<int> columnsAfter_;
  std::vector<int> columnsFrom_;
  std::vector<int> rowsAfter_;
  std::vector<int> rowsFrom_;
  std::vector<PictureCell> worked_;  // a cell row with its text, before it is taken
  std::vector<CellSpan> redone_;

  GlyphLookup glyphs_;
  bool showsText_ = false;  // in the current layout and mode
  std::array<TextCell, kPictureTextColumns * kPictureTextRows> text_{};
  std::vector<TextGridPlace> textColumnOf_;  // per terminal column
  std::vector<TextGridPlace> textRowOf_;     // per cell row
};

}  // namespace tavro
