// The picture in terminal cells. Each cell shows two pixels, one above the other, as the upper
// half block in the upper pixel's colour on the lower pixel's colour. A terminal of at least
// 320 x 100 cells shows every pixel; a smaller one a reduced picture of the same shape, in which
// each cell's pixel stands for a block of the picture's pixels, and the text in it is shown as
// characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pc/video_state.h"
#include "platform/terminal/terminal_text_cells.h"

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

// One cell of the picture: the colour indices of its two pixels; or, when `character` is not 0,
// that character in colour `upper` on colour `lower`.
struct PictureCell {
  uint8_t upper = 0;
  uint8_t lower = 0;
  char32_t character = 0;
  friend bool operator==(const PictureCell&, const PictureCell&) = default;
};

// Turns the frame into cells, working only on the rows that the frame says changed. In a reduced
// picture each shown pixel takes the colour that is rarest around it among those in its block, so
// that a line one pixel wide, like the helicopter's strokes and the strokes of text, stays visible
// instead of falling between samples. The cells of the picture's text grid that hold a glyph are
// shown as its character instead: the terminal cells that the text cell covers become the
// character, in the first of them, and paper (index 0) in the rest.
class PictureRenderer {
 public:
  PictureRenderer() = default;  // shows no text as characters
  explicit PictureRenderer(GlyphLookup glyphs) : glyphs_(std::move(glyphs)) {}

  // Brings `cells` (layout.width x layout.cellRows(), row by row) up to date with the frame;
  // false when no cell row had to be worked out again. A whole frame, a new layout or a new
  // `cells` redoes all.
  bool render(const Frame& frame, const PictureLayout& layout, std::vector<PictureCell>& cells);
  // Whether the last `render` worked out cell row `row` again.
  bool rowRedone(int row) const { return rowsRedone_[static_cast<std::size_t>(row)] != 0; }

 private:
  using Counts = std::array<uint16_t, 4>;
  using ChangedRows = std::array<bool, kScreenHeight>;
  using TextRows = std::array<bool, kPictureTextRows>;
  void renderFullSize(const Frame& f, const ChangedRows& changed, std::vector<PictureCell>& cells);
  void renderReduced(const Frame& f, const ChangedRows& changed, bool all,
                     std::vector<PictureCell>& cells);
  void recountBlockRows(const Frame& f, const ChangedRows& changed);
  TextRows recogniseChangedText(const Frame& f, const ChangedRows& changed);
  // Whether block row `by` takes a colour from a recounted row; cell row `r` a changed text row.
  bool countsReach(int by) const;
  bool textReaches(int r, const TextRows& textChanged) const;
  void countBlockRow(const Frame& f, int by);
  uint8_t blockColour(int bx, int by) const;
  void placeOnTextGrid(const Frame& f);
  void showText(int r, PictureCell* row) const;

  PictureLayout layout_;
  int blocksAcross_ = 0;
  int blocksDown_ = 0;
  std::vector<Counts> counts_;  // per block of the picture, reduced layouts only
  std::vector<uint8_t> blockRowsRecounted_;
  std::vector<uint8_t> rowsRedone_;

  GlyphLookup glyphs_;
  bool showsText_ = false;  // in the current layout and mode
  std::array<TextCell, kPictureTextColumns * kPictureTextRows> text_{};
  std::vector<TextGridPlace> textColumnOf_;  // per terminal column
  std::vector<TextGridPlace> textRowOf_;     // per cell row
};

}  // namespace tavro
