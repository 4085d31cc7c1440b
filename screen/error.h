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

// Clears the fault flags and raises their error.
[[noreturn]] void raisePendingFault(int place);

}  // namespace detail

// Raises the error of a pending arithmetic fault (invalid operation or overflow: 6, division by
// zero: 11) left in the floating-point environment, if any, from the given place. A step that
// computed in single precision alone is checked with fault::Precision::single: every step that
// computes in extended precision is checked with the default and so leaves no fault of its unit
// pending, and the platform's work never raises one.
template <fault::Precision kPrecision = fault::Precision::any>
inline void checkPendingFault(int place) {
  if constexpr (fault::kPlatformHasFlags) {
    if (fault::pendingFaults<kPrecision>() != 0) [[unlikely]] {
      detail::raisePendingFault(place);
    }
  }
}

// The text of the error report: "Error N at pgm-ctr: P", without a line break.
std::string errorReportText(const Error& e);

}  // namespace tavro
