// Text output on the graphics screen: not built yet.
#include "screen/screen.h"

namespace tavro {

void Screen::printText(std::string_view) {
  raise(error::kIllegalCall);
}
void Screen::endLine() {
  raise(error::kIllegalCall);
}

}  // namespace tavro
