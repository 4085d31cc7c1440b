// Optional 16-bit arguments of the screen operations, with their presence mask.
#pragma once

#include <array>
#include <cstdint>

namespace tavro {

// The first argument has the highest bit of the mask (8, 4, 2, 1 for four arguments; 4, 2, 1 for
// three); an absent argument takes the operation's default.
template <int N>
struct OptionalArgs {
  std::array<int16_t, N> value{};
  unsigned presence = 0;

  bool has(int i) const { return (presence >> (N - 1 - i)) & 1u; }
  // Builds the arguments from the leading present values: args(1) is mask 8 of four.
  template <typename... V>
  static OptionalArgs leading(V... v) {
    OptionalArgs a;
    int i = 0;
    ((a.value[static_cast<size_t>(i)] = static_cast<int16_t>(v), a.presence |= 1u << (N - 1 - i),
      ++i),
     ...);
    return a;
  }
};

using ModeArgs = OptionalArgs<4>;    // mode, colour switch, active page, visible page
using ColourArgs = OptionalArgs<3>;  // first, second, third

}  // namespace tavro
