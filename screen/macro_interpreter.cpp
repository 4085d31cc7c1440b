// The drawing-macro interpreter: not built yet.
#include "screen/screen.h"

namespace tavro {

void Screen::drawMacro(std::string_view) {
  raise(error::kIllegalCall);
}

}  // namespace tavro
