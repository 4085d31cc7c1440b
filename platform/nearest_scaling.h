// Nearest-neighbour scaling, as the window and the terminal's pixels both scale the picture: each
// shown pixel shows exactly one source pixel, so the picture stays crisp at any size.
#pragma once

#include <vector>

namespace tavro {

// For each of `to` pixels, the pixel of `from` under its centre: floor((2d + 1) * from / (2 * to)).
// Empty when `to` is not positive.
std::vector<int> nearestSources(int from, int to);

// The same scaling seen from the source: entry s is the first of the `to` pixels that shows
// source pixel s or a later one, so source pixel s covers [entry s, entry s + 1); `from` + 1
// entries.
std::vector<int> nearestSpans(int from, int to);

}  // namespace tavro
