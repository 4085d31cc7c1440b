// The finest picture that text cells give: each cell split into sub-pixels (1 x 1 without block
// characters, 1 x 2 half blocks, 2 x 2 quadrants, 2 x 3 sextants), shown as the block character
// of its pattern in two colours. Which split a terminal gets follows what it is known to draw
// itself: a font without sextants shows them as boxes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavro {

enum class CellSymbols : uint8_t { blanks, halfBlocks, quadrants, sextants };

const char* cellSymbolsName(CellSymbols symbols);

// What the terminal says it is: the locale's character set, TERM, TERM_PROGRAM, VTE_VERSION
// (absent: null) and the XTVERSION answer (empty where none came).
struct TerminalIdentity {
  bool utf8 = true;
  const char* term = nullptr;
  const char* termProgram = nullptr;
  const char* vteVersion = nullptr;
  std::string_view version;
};

// Sextants where the terminal draws them itself (kitty, foot, WezTerm, Ghostty, contour, VTE
// from 0.64); half blocks on the Linux console, whose fonts have no quadrants; blanks without
// UTF-8; quadrants everywhere else.
CellSymbols cellSymbolsFor(const TerminalIdentity& identity);

// Sub-pixels of a cell across and down.
struct CellSplit {
  int across = 1;
  int down = 1;
  int count() const { return across * down; }
};
CellSplit cellSplit(CellSymbols symbols);

inline constexpr int kMostSubPixels = 6;

// One cell of a split: `pattern` has bit k (sub-pixel k, row by row from the top left) set where
// the sub-pixel shows `ink`, clear where it shows `paper`. One colour only: pattern 0 on it.
struct MosaicCell {
  uint8_t ink = 0;
  uint8_t paper = 0;
  uint8_t pattern = 0;
  friend bool operator==(const MosaicCell&, const MosaicCell&) = default;
};

// The sub-pixels' colours, and for each the count of its source pixels in each of the four
// colours: the two colours that the most sub-pixels have (a tie to the one with more source
// pixels), every other sub-pixel given the one of the two that more of its source pixels have.
using ColourCounts = std::array<uint16_t, 4>;
MosaicCell chooseCell(const uint8_t* colours, const ColourCounts* counts, int subPixels);

// The block character of a pattern of quadrants (4 bits) or sextants (6 bits): space for none,
// the full block for all, the half blocks where the pattern is one.
char32_t quadrantCharacter(uint8_t pattern);
char32_t sextantCharacter(uint8_t pattern);

}  // namespace tavro
