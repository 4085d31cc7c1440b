// The program's errors: an error number and the place in the program it was raised from.
#pragma once

#include <exception>
#include <string>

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

// Raises the error of a pending arithmetic fault (invalid operation or overflow: 6, division by
// zero: 11) left in the floating-point environment, if any, from the given place.
void checkPendingFault(int place);

// The text of the error report: "Error N at pgm-ctr: P", without a line break.
std::string errorReportText(const Error& e);

}  // namespace tavro
