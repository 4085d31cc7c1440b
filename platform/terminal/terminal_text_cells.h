// The text in the picture: the cells of its 40 x 25 grid of 8 x 8 pixels that hold exactly one
// glyph drawn as text output draws it, opaque, in one ink on index 0. A reduced picture shows
// them as the characters they are, since their strokes are too fine to survive the reduction.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pc/code_page_437.h"
#include "pc/glyph.h"
#include "pc/video_state.h"
#include "platform/frame.h"

namespace tavro {

// What a cell of the text grid holds: the glyph of `code` in ink `ink` (not 0), or nothing but
// index 0 (blank), or neither (a picture).
struct TextCell {
  uint8_t code = 0;
  uint8_t ink = 0;
  bool blank = false;
  bool glyph() const { return ink != 0; }
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// The codes of a glyph set by their glyphs' pixels.
class GlyphLookup {
 public:
  GlyphLookup() = default;  // knows no glyph
  // Every code whose character `shown` accepts, but for the blank glyphs (a blank cell is just
  // paper) and the block elements (pictures of the cell rather than characters: the reduced
  // picture shows them as well, and a solid area of them would come out striped). Among codes
  // of the same glyph the printable ASCII one.
  GlyphLookup(const GlyphSet& glyphs, const std::function<bool(char32_t)>& shown);

  bool empty() const { return codes_.empty(); }
  // The code whose glyph has these rows (the top row in the highest byte), if any.
  std::optional<uint8_t> codeOf(uint64_t rows) const {
    const auto found = codes_.find(rows);
    if (found == codes_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<uint64_t, uint8_t> codes_;
};

// Text cell (column, row), 0-based, of the four-colour picture's frame: a glyph of `glyphs` when
// every pixel of the cell is index 0 or one same ink and the ink's pixels are that glyph.
TextCell recogniseTextCell(const Frame& frame, const GlyphLookup& glyphs, int column, int row);

// Where a terminal column (or cell row) of a reduced picture stands on the text grid: the text
// columns (rows) it covers, from the one its first pixel lies in, whether it is the first
// terminal column of that one, and whether each text column it covers has a terminal column of
// its own (else it stands for a text column that nothing else shows, which it must show as the
// plain picture does).
struct TextGridPlace {
  uint8_t index = 0;
  uint8_t last = 0;
  bool first = false;
  bool owned = false;
  friend bool operator==(const TextGridPlace&, const TextGridPlace&) = default;
};

// The places of the terminal cells that cover `pixels` pixels across (or down), cell k from
// pixel starts[k] (increasing, the first 0) to the next cell's first pixel.
std::vector<TextGridPlace> placeOnTextGrid(const std::vector<int>& starts, int pixels);

}  // namespace tavro
