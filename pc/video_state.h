// The colour graphics adapter's state as a display shows it: the adapter mode, the packed
// picture and the colour state. This is everything a backend needs to draw the picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/picture.h"

namespace tavro {

// Adapter modes of the colour graphics adapter.
namespace adapter {
inline constexpr uint8_t kText40Mono = 0;
inline constexpr uint8_t kText40 = 1;
inline constexpr uint8_t kText80Mono = 2;
inline constexpr uint8_t kText80 = 3;
inline constexpr uint8_t kGraphics320 = 4;
inline constexpr uint8_t kGraphics320Mono = 5;  // colour signal off
inline constexpr uint8_t kGraphics640 = 6;
}  // namespace adapter

inline constexpr bool isGraphicsMode(uint8_t adapterMode) {
  return adapterMode >= adapter::kGraphics320 && adapterMode <= adapter::kGraphics640;
}
// The four-colour mode, the only one in which the screen layer draws.
inline constexpr bool isFourColourMode(uint8_t adapterMode) {
  return adapterMode == adapter::kGraphics320 || adapterMode == adapter::kGraphics320Mono;
}

// 1-based row and column on the text screen; column 0 marks a scroll that text output has left
// pending.
struct TextCursor {
  int16_t row = 1;
  int16_t column = 1;
  friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

struct VideoState {
  uint8_t adapterMode = adapter::kText80;
  bool colorBurstOff = false;

  // The picture of the graphics modes, packed: the leftmost pixel in the highest bits.
  std::array<uint8_t, kPixelBytes + kPixelSlack> pixels{};

  // Colour state.
  uint8_t backgroundColor = 0;
  uint8_t paletteSelect = 1;
  bool brightPalette = true;
  uint8_t borderColor = 0;
};

inline bool isGraphicsMode(const VideoState& s) {
  return isGraphicsMode(s.adapterMode);
}
inline bool isFourColourMode(const VideoState& s) {
  return isFourColourMode(s.adapterMode);
}

// Colour index 0..3 of pixel (x, y) of the four-colour picture; (x, y) must lie on the screen.
inline uint8_t pixelAt(const VideoState& s, int x, int y) {
  const uint8_t byte = s.pixels[static_cast<size_t>(y * kBytesPerRow + x / kPixelsPerByte)];
  return static_cast<uint8_t>((byte >> (6 - 2 * (x % kPixelsPerByte))) & 3);
}
inline void setPixel(VideoState& s, int x, int y, uint8_t colour) {
  uint8_t& byte = s.pixels[static_cast<size_t>(y * kBytesPerRow + x / kPixelsPerByte)];
  const int shift = 6 - 2 * (x % kPixelsPerByte);
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
}

// The sixteen colours, as numbers 0..15, that pixel indices 0..3 show in the current colour state.
std::array<uint8_t, 4> shownColours(const VideoState& s);

// The picture of a graphics mode as a display shows it: 320 pixels across in the four-colour
// mode, 640 in the two-colour mode.
inline int pictureWidth(const VideoState& s) {
  return s.adapterMode == adapter::kGraphics640 ? kWideScreenWidth : kScreenWidth;
}

// Colour index of pixel (x, y) of a graphics mode's picture: 0..3, or 0..1 in the two-colour mode.
inline uint8_t pictureIndex(const VideoState& s, int x, int y) {
  if (s.adapterMode == adapter::kGraphics640) {
    const uint8_t byte =
        s.pixels[static_cast<std::size_t>(y * kBytesPerRow + x / kWidePixelsPerByte)];
    return static_cast<uint8_t>((byte >> (kWidePixelsPerByte - 1 - x % kWidePixelsPerByte)) & 1);
  }
  return pixelAt(s, x, y);
}

// The sixteen colours that the indices show in a graphics mode: shownColours, and black and
// bright white in the two-colour mode.
std::array<uint8_t, 4> pictureColours(const VideoState& s);

// The usual colour graphics adapter values of the sixteen colours, as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> kColourRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace tavro
