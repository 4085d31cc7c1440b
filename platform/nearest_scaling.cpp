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

std::vector<int> nearestSpans(int from, int to) {
  std::vector<int> spans(static_cast<std::size_t>(std::max(from, 0)) + 1, std::max(to, 0));
  const std::vector<int> sources = nearestSources(from, to);
  for (int d = to - 1; d >= 0; --d) {
    // Sources never decrease along the pixels: every source up to this one starts here or before.
    for (int s = sources[static_cast<std::size_t>(d)];
         s >= 0 && spans[static_cast<std::size_t>(s)] > d; --s) {
      spans[static_cast<std::size_t>(s)] = d;
    }
  }
  return spans;
}

}  // namespace tavro
