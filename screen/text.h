// The two steps of text output on the four-colour screen: painting one 8 x 8 cell and scrolling
// the text area. Screen::printText and Screen::endLine are built from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/glyph.h"
#include "screen/display_surface.h"

namespace tavro {

// Rows 1 to 24 scroll; row 25 (pixel rows 192 to 199) is never moved or cleared by text.
inline constexpr int kTextScrollRows = kTextRowsMax - 1;

// Paints the cell at `column` (1 to 40) and `row` (1 to 25) opaquely with `glyph`: ink in
// `textColor` AND `colorMask`, the rest in index 0. Returns the picture bytes written (16).
std::size_t drawGlyph(DisplaySurface& s, const Glyph& glyph, int column, int row);

// Moves pixel rows 8 to 191 up by 8, clears rows 184 to 191 to index 0 and puts the cursor at
// row 24, column 1. Returns the picture bytes written.
std::size_t scrollText(DisplaySurface& s);

// The same for the character cells of the text modes: rows 2 to 24 move up by one, row 24 is
// blanked in textAttribute, and the cursor goes to row 24, column 1.
void scrollTextCells(DisplaySurface& s);

}  // namespace tavro
