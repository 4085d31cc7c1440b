// The program's errors: an error number and the place in the program it was raised from.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "pc/fault_flags.h"

namespace tavro {

namespace error {
inline constexpr int kIllegalCall = 5;      // argument out of range, or not allowed in this mode
inline constexpr int kOverflow = 6;         // arithmetic overflow, number too large for an integer
inline constexpr int kDivisionByZero = 11;  //
inline constexpr int kFillSpace = 201;      // the region fill ran out of working space
}  // namespace error

// Travels as the one exception to the program's entry, which runs the error report.
class Error : public std::exception {
 public:
  Error(int number, int place) : number_(number), place_(place) {}
  int number() const { return number_; }
  int place() const { return place_; }
  const char* what() const noexcept override { return "tavro error"; }

 private:
  int number_;
  int place_;
};

namespace detail {

// The invalid-operation, division-by-zero and overflow flags raised since they were last
// cleared, from both the x87 status word (extended precision) and the SSE status register
// (single and double precision). Read inline, as fetestexcept reads them but without its call
// and its stack round trip: the flight loop looks after every step.
inline int pendingFaultFlags() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  uint16_t status;
  uint32_t sse;
  // Volatile and clobbering memory, so that no computation stored before it moves past it.
  asm volatile("fnstsw %0\n\tstmxcsr %1" : "=a"(status), "=m"(sse) : : "memory");
  return static_cast<int>((status | sse) & fault::kFaults);
#else
  if constexpr (!fault::kPlatformHasFlags) return 0;
  return std::fetestexcept(fault::kFaults);
#endif
}

// Clears the fault flags and raises their error.
[[noreturn]] void raisePendingFault(int place);

}  // namespace detail

// Raises the error of a pending arithmetic fault (invalid operation or overflow: 6, division by
// zero: 11) left in the floating-point environment, if any, from the given place.
inline void checkPendingFault(int place) {
  if constexpr (!fault::kPlatformHasFlags) return;
  if (detail::pendingFaultFlags() != 0) [[unlikely]] {
    detail::raisePendingFault(place);
  }
}

// The text of the error report: "Error N at pgm-ctr: P", without a line break.
std::string errorReportText(const Error& e);

}  // namespace tavro
