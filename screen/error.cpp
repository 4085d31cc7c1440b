#include "screen/error.h"

#include <cfenv>

namespace tavro {

void detail::raisePendingFault(int place) {
  const int raised = std::fetestexcept(fault::kFaults);
  std::feclearexcept(fault::kFaults);
  // A division by zero is named as such; an overflow or an invalid operation is an overflow.
  if ((raised & fault::kDivisionByZero) != 0) throw Error(error::kDivisionByZero, place);
  throw Error(error::kOverflow, place);
}

std::string errorReportText(const Error& e) {
  return "Error " + std::to_string(e.number()) + " at pgm-ctr: " + std::to_string(e.place());
}

}  // namespace tavro
