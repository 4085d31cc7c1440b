// The floating-point fault flags that the program looks for, named once for every file that
// touches them, and read from the hardware. Where the platform has no floating-point flags
// (WebAssembly defines no FE_ names and its fetestexcept is always 0) they are all 0, and the
// fault check compiles to nothing.
#pragma once

#include <cfenv>
#include <cstdint>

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

// The precision a step computed in, which decides where its faults are flagged. On x86-64 single
// and double precision compute in the SSE unit and flag in its status register (MXCSR), extended
// precision in the x87 unit and its status word; elsewhere one status register holds them all.
enum class Precision : uint8_t {
  single,  // the SSE unit's flags alone on x86-64
  any,     // every unit's
};

// The fault flags raised and not yet cleared by the arithmetic of the given precision. Read
// inline, as fetestexcept reads them but without its call: the flight loop looks after every
// step, and each status read waits for the arithmetic before it, so a pass reads only the status
// its own steps can have flagged. Volatile and clobbering memory, so that no computation stored
// before it moves past it. The bits of both x86 status registers and of the arm64 one are the
// FE_ values themselves.
template <Precision kPrecision = Precision::any>
inline int pendingFaults() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  uint32_t sse;
  if constexpr (kPrecision == Precision::single) {
    asm volatile("stmxcsr %0" : "=m"(sse) : : "memory");
    return static_cast<int>(sse & kFaults);
  } else {
    uint16_t status;
    asm volatile("fnstsw %0\n\tstmxcsr %1" : "=a"(status), "=m"(sse) : : "memory");
    return static_cast<int>((status | sse) & kFaults);
  }
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
  uint64_t status;
  asm volatile("mrs %0, fpsr" : "=r"(status) : : "memory");
  return static_cast<int>(status & kFaults);
#else
  if constexpr (!kPlatformHasFlags) {
    return 0;
  } else {
    return std::fetestexcept(kFaults);
  }
#endif
}

}  // namespace tavro::fault
