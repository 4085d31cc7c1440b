// The picture of a graphics mode as a backend shows it: its size, the colour index of each
// pixel and the colours the indices show. Shared by the real backends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/video_state.h"

namespace tavro {

// 320 in the four-colour mode, 640 in the two-colour mode.
inline int pictureWidth(const VideoState& s) {
  return s.adapterMode == adapter::kGraphics640 ? kWideScreenWidth : kScreenWidth;
}

// Colour index of pixel (x, y): 0..3, or 0..1 in the two-colour mode.
inline uint8_t pictureIndex(const VideoState& s, int x, int y) {
  if (s.adapterMode == adapter::kGraphics640) {
    const uint8_t byte = s.pixels[static_cast<std::size_t>(y * kBytesPerRow + x / 8)];
    return static_cast<uint8_t>((byte >> (7 - x % 8)) & 1);
  }
  return pixelAt(s, x, y);
}

// The sixteen colours (numbers 0..15) that indices 0..3 show; the two-colour mode shows black and
// bright white.
std::array<uint8_t, 4> pictureColours(const VideoState& s);

}  // namespace tavro
