// Conversion of reals to 16-bit integers: the nearest integer, halves to the even neighbour, as
// every coordinate conversion here does.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace tavro {

// Empty when the rounded value does not fit in 16 bits (NaN and infinities included). Uses the
// default rounding mode and quiet comparisons, so it leaves no floating-point flag behind.
template <typename Real>
std::optional<int16_t> roundToInt16(Real value) {
  const Real r = std::nearbyint(value);
  if (!std::isgreaterequal(r, Real(-32768)) || !std::islessequal(r, Real(32767))) {
    return std::nullopt;
  }
  return static_cast<int16_t>(r);
}

}  // namespace tavro
