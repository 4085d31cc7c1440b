// The region fill of the drawing macros' P command.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/display_surface.h"

namespace tavro {

// Seeds (one per run of pixels still to fill) that the fill keeps waiting at most; a fixed
// working space, so that no picture makes the fill grow without bound.
inline constexpr std::size_t kFillSeedCapacity = 4096;

struct FillOutcome {
  bool complete = true;          // false: the working space ran out; what was filled stays
  std::size_t bytesWritten = 0;  // picture bytes written
};

// Fills, in the four-colour picture, the 4-connected region around `seed`: every pixel that can
// be reached from the seed through horizontally or vertically adjacent pixels inside the
// graphics window, none of them of `border` colour, becomes `fill` colour. Pixels of the fill
// colour inside the region are passed through like any other. Nothing is filled when the seed
// lies outside the window or on a pixel of the border colour. Works row span by row span with a
// fixed stack of seeds; never recursion per pixel.
FillOutcome fillRegion(DisplaySurface& surface, int seedX, int seedY, uint8_t fill, uint8_t border);

}  // namespace tavro
