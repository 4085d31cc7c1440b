// The floating-point fault flags that the program looks for, named once for every file that
// touches them. Where the platform has no floating-point flags (WebAssembly defines no FE_ names
// and its fetestexcept is always 0) they are all 0, and the fault check compiles to nothing.
#pragma once

#include <cfenv>

#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW) && defined(FE_ALL_EXCEPT)
#define TAVRO_HAS_FP_FLAGS 1
#else
#define TAVRO_HAS_FP_FLAGS 0
#endif

namespace tavro::fault {

#if TAVRO_HAS_FP_FLAGS
inline constexpr bool kPlatformHasFlags = true;
inline constexpr int kInvalid = FE_INVALID;
inline constexpr int kDivisionByZero = FE_DIVBYZERO;
inline constexpr int kOverflow = FE_OVERFLOW;
inline constexpr int kAllFlags = FE_ALL_EXCEPT;
#else
inline constexpr bool kPlatformHasFlags = false;
inline constexpr int kInvalid = 0;
inline constexpr int kDivisionByZero = 0;
inline constexpr int kOverflow = 0;
inline constexpr int kAllFlags = 0;
#endif

// Invalid operation, division by zero and overflow; rounding and underflow are no fault.
inline constexpr int kFaults = kInvalid | kDivisionByZero | kOverflow;

}  // namespace tavro::fault
