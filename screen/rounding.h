// Conversion of reals to 16-bit integers: the nearest integer, halves to the even neighbour, as
// every coordinate conversion here does.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "pc/bits.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#define TAVRO_INLINE_SINGLE_ROUNDING 1
#else
#define TAVRO_INLINE_SINGLE_ROUNDING 0
#endif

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

// Whether a single-precision value lies within ±32767.5, so that it surely rounds into 16 bits
// (of the rest, -32768.5 to -32767.5 do too). Read from its bits, which flags nothing, not even
// for a NaN, which fails.
[[gnu::always_inline]] inline bool withinInt16(float value) {
  constexpr uint32_t kLimit = 0x46FFFF00u;  // 32767.5
  return (bitCast<uint32_t>(value) & 0x7FFFFFFFu) < kLimit;
}

// The nearest integer of a value withinInt16, halves to even, without a call. x86-64 has no
// rounding instruction before SSE4.1, so nearbyint is a call into the maths library there,
// while the conversion instruction rounds in the rounding mode: in this program always to
// nearest, halves to even (the platform keeps it so). It flags no fault on such a value, only
// the inexact flag after a fraction, which is none. In WebAssembly a conversion to an integer is
// guarded by the engine (a conversion back and a comparison, after the rounding instruction),
// while every sum rounds to nearest, halves to even: adding 1.5 x 2^23 leaves a value within
// ±2^22 rounded to an integer in the low bits of the sum's mantissa. Elsewhere nearbyint is an
// instruction.
[[gnu::always_inline]] inline int16_t roundWithinInt16(float value) {
#if TAVRO_INLINE_SINGLE_ROUNDING
  return static_cast<int16_t>(_mm_cvtss_si32(_mm_set_ss(value)));
#elif defined(__wasm__)
  constexpr float kIntegerInMantissa = 12582912.0f;  // 1.5 x 2^23: a unit in its last place is 1
  constexpr uint32_t kItsBits = 0x4B400000u;
  return static_cast<int16_t>(bitCast<uint32_t>(value + kIntegerInMantissa) - kItsBits);
#else
  return static_cast<int16_t>(std::nearbyint(value));
#endif
}

// roundToInt16 of a single-precision value, inline for every value within ±32767.5.
[[gnu::always_inline]] inline std::optional<int16_t> roundSingleToInt16(float value) {
  if (withinInt16(value)) [[likely]] {
    return roundWithinInt16(value);
  }
  return roundToInt16(value);
}

}  // namespace tavro
