// Runs of pixels on one row of the packed picture, written a byte (four pixels) at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "screen/display_surface.h"

namespace tavro {

// The colour index replicated into all four pixels of a byte.
inline uint8_t colourByte(uint8_t colour) {
  return static_cast<uint8_t>((colour & 3u) * 0x55u);
}

// Sets pixels xl..xr (xl <= xr, both on the screen) of row y to `colour`: the inner bytes whole,
// the two end bytes masked. Returns the number of bytes written.
inline std::size_t setRun(DisplaySurface& s, int y, int xl, int xr, uint8_t colour) {
  uint8_t* row = s.pixels.data() + y * kBytesPerRow;
  const uint8_t fill = colourByte(colour);
  const int first = xl / 4;
  const int last = xr / 4;
  auto firstMask = static_cast<uint8_t>(0xFFu >> (2 * (xl % 4)));
  const auto lastMask = static_cast<uint8_t>(0xFFu << (6 - 2 * (xr % 4)));
  if (first == last) firstMask &= lastMask;
  row[first] = static_cast<uint8_t>((row[first] & ~firstMask) | (fill & firstMask));
  if (first == last) return 1;
  std::memset(row + first + 1, fill, static_cast<std::size_t>(last - first - 1));
  row[last] = static_cast<uint8_t>((row[last] & ~lastMask) | (fill & lastMask));
  return static_cast<std::size_t>(last - first + 1);
}

// The window cut down to the picture of the four-colour mode, so that nothing drawn inside it
// can land outside the pixels; false when nothing of it is left.
inline bool pictureWindow(const Window& w, Window& out) {
  out.left = w.left < 0 ? int16_t{0} : w.left;
  out.top = w.top < 0 ? int16_t{0} : w.top;
  out.right = w.right > kScreenWidth - 1 ? int16_t{kScreenWidth - 1} : w.right;
  out.bottom = w.bottom > kScreenHeight - 1 ? int16_t{kScreenHeight - 1} : w.bottom;
  return out.left <= out.right && out.top <= out.bottom;
}

}  // namespace tavro
