// Nearest-neighbour scaling, as the window and the terminal's pixels both scale the picture: each
// shown pixel shows exactly one source pixel, so the picture stays crisp at any size.
#pragma once

#include <vector>

namespace tavro {

// For each of `to` pixels, the pixel of `from` under its centre: floor((2d + 1) * from / (2 * to)).
// Empty when `to` is not positive.
std::vector<int> nearestSources(int from, int to);

}  // namespace tavro
