// The line traced one pixel at a time, exactly as the tracing rule reads: the yardstick of the
// byte-wise plotter in the tests and the fuzz target.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "screen/display_surface.h"

namespace tavro::testing {

// (x1, y1) and (x2, y2) must lie on the screen; traced from the left end (from the start for a
// vertical line), the style's top bit deciding each pixel before it is rotated in.
inline void referenceLine(DisplaySurface& s, int x1, int y1, int x2, int y2, uint8_t colour,
                          uint16_t style) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = std::abs(y2 - y1);
  const int sy = y2 > y1 ? 1 : -1;
  int x = x1;
  int y = y1;
  const auto set = [&] {
    const bool on = (style & 0x8000u) != 0;
    style = static_cast<uint16_t>(style << 1 | style >> 15);
    if (on) setPixel(s, x, y, colour);
  };
  set();
  if (dx >= dy) {
    int e = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      if (e >= 0) {
        y += sy;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
      ++x;
      set();
    }
  } else {
    int e = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      if (e >= 0) {
        ++x;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      y += sy;
      set();
    }
  }
}

}  // namespace tavro::testing
