// Line plotting: the clip against the graphics window and the integer line on the packed
// picture of the four-colour mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "screen/display_surface.h"

namespace tavro {

struct LineEnds {
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;
  friend bool operator==(const LineEnds&, const LineEnds&) = default;
};

// In exact arithmetic every end point is moved at most twice (once onto a vertical edge, once
// onto a horizontal one), so four moves and one deciding pass settle any line. Single-precision
// rounding can put a moved point a hair outside the neighbouring edge, and near a corner it can
// then be moved back and forth between the two edges for ever; the passes are therefore
// counted, and a line not settled after this many is dropped. The bound leaves ample room over
// the five passes that any line needs when the rounding does not bounce.
inline constexpr int kClipPassLimit = 16;

// The part of the line from (x1, y1) to (x2, y2) inside `window` (inclusive edges), start first;
// empty when nothing of it lies inside, or when the clip cannot settle (see kClipPassLimit).
std::optional<LineEnds> clipLine(const Window& window, int16_t x1, int16_t y1, int16_t x2,
                                 int16_t y2);

// Clips the line to the surface's graphics window and sets its pixels on the packed picture,
// traced from its left end; `colour` is taken modulo 4. Only the pixels of the line change.
// Returns the number of picture bytes written.
std::size_t plotLineOn(DisplaySurface& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       uint16_t colour, uint16_t style = 0xFFFF);

}  // namespace tavro
