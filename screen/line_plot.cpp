// Line plotting: not built yet.
#include "screen/screen.h"

namespace tavro {

void Screen::plotLine(int16_t, int16_t, int16_t, int16_t, uint16_t, uint16_t) {
  raise(error::kIllegalCall);
}

}  // namespace tavro
