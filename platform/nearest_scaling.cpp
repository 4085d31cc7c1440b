#include "platform/nearest_scaling.h"

#include <algorithm>

namespace tavro {

std::vector<int> nearestSources(int from, int to) {
  std::vector<int> sources(static_cast<std::size_t>(std::max(to, 0)));
  for (int d = 0; d < to; ++d) {
    // 64 bits: the product outgrows an int at large sizes.
    sources[static_cast<std::size_t>(d)] = static_cast<int>((2LL * d + 1) * from / (2LL * to));
  }
  return sources;
}

}  // namespace tavro
