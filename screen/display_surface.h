// The one screen of the program: pixels, colour state, cursors, window and mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavro {

// Picture of the 320 x 200 four-colour mode, stored packed as the colour graphics adapter keeps
// it: four pixels to a byte, the leftmost pixel in the two highest bits, 80 bytes a row.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kBytesPerRow = 80;
inline constexpr int kPixelBytes = kBytesPerRow * kScreenHeight;
// Room after the last row, so that word-wide row operations may touch (and write back
// unchanged) a few bytes past the picture.
inline constexpr int kPixelSlack = 16;

inline constexpr int kTextColumnsMax = 80;
inline constexpr int kTextRowsMax = 25;

struct Point {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Inclusive rectangle.
struct Window {
  int16_t left = 0;
  int16_t right = 0;
  int16_t top = 0;
  int16_t bottom = 0;
  friend bool operator==(const Window&, const Window&) = default;
};

// 1-based row and column; column 0 marks a scroll that text output has left pending.
struct TextCursor {
  int16_t row = 1;
  int16_t column = 1;
  friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

// The drawing-macro interpreter's persistent turning angle and scale.
struct MacroState {
  int16_t angleDegrees = 0;
  float angleRadians = 0.0f;
  uint16_t scale = 4;
};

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

struct DisplaySurface {
  // Mode.
  uint8_t adapterMode = adapter::kText80;
  int16_t screenMode = 0;
  bool colorBurstOff = false;
  uint8_t startMode = adapter::kText80;

  // Picture (mode 1) and text cells (text modes: character in the low byte, attribute above).
  std::array<uint8_t, kPixelBytes + kPixelSlack> pixels{};
  std::array<uint16_t, kTextColumnsMax * kTextRowsMax> textCells{};

  // Colour state.
  uint8_t backgroundColor = 0;
  uint8_t paletteSelect = 1;
  bool brightPalette = true;
  uint8_t textAttribute = 7;
  uint8_t borderColor = 0;

  // Parameters of the current mode.
  uint16_t colorMask = 15;
  int16_t pictureWidth = 640;
  int16_t pictureHeight = 200;
  int16_t textColumns = 80;
  int16_t textRows = 25;
  uint8_t highestPage = 3;
  float aspectXtoY = 0.0f;
  float aspectYtoX = 0.0f;

  // Drawing state.
  uint16_t drawColor = 0;
  uint16_t textColor = 0;
  TextCursor textCursor{};
  uint8_t activePage = 0;
  uint8_t visiblePage = 0;
  bool keyLineShown = false;
  Window graphicsWindow{0, 639, 0, 199};
  Point viewportOrigin{};
  Point lastPoint{320, 100};
  MacroState macro{};
};

inline bool isGraphicsMode(const DisplaySurface& s) {
  return s.adapterMode >= adapter::kGraphics320 && s.adapterMode <= adapter::kGraphics640;
}
// The four-colour mode, the only one in which the screen layer draws.
inline bool isFourColourMode(const DisplaySurface& s) {
  return s.adapterMode == adapter::kGraphics320 || s.adapterMode == adapter::kGraphics320Mono;
}

// Colour index 0..3 of pixel (x, y) of the packed picture; (x, y) must lie on the screen.
inline uint8_t pixelAt(const DisplaySurface& s, int x, int y) {
  const uint8_t byte = s.pixels[static_cast<size_t>(y * kBytesPerRow + x / 4)];
  return static_cast<uint8_t>((byte >> (6 - 2 * (x % 4))) & 3);
}
inline void setPixel(DisplaySurface& s, int x, int y, uint8_t colour) {
  uint8_t& byte = s.pixels[static_cast<size_t>(y * kBytesPerRow + x / 4)];
  const int shift = 6 - 2 * (x % 4);
  byte = static_cast<uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
}

// The sixteen colours, as numbers 0..15, that pixel indices 0..3 show in the current colour state.
std::array<uint8_t, 4> shownColours(const DisplaySurface& s);

// The usual colour graphics adapter values of the sixteen colours, as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> kColourRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace tavro
