// The one screen of the program: the adapter's video state (pc/video_state.h) and what the
// screen layer keeps on top of it: mode parameters, text cells, cursors, pen, window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/video_state.h"

namespace tavro {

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

// The drawing-macro interpreter's persistent turning angle and scale.
struct MacroState {
  int16_t angleDegrees = 0;
  float angleRadians = 0.0f;
  uint16_t scale = 4;
};

// The adapter's mode, picture and colour state are the VideoState that the platform shows.
struct DisplaySurface : VideoState {
  // Mode.
  int16_t screenMode = 0;
  uint8_t startMode = adapter::kText80;

  // Text cells of the text modes: character in the low byte, attribute above.
  std::array<uint16_t, kTextColumnsMax * kTextRowsMax> textCells{};
  uint8_t textAttribute = 7;

  // Parameters of the current mode.
  uint16_t colorMask = 15;
  int16_t pictureWidth = kWideScreenWidth;
  int16_t pictureHeight = kScreenHeight;
  int16_t textColumns = kTextColumnsMax;
  int16_t textRows = kTextRowsMax;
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
  Point lastPoint{kWideScreenWidth / 2, kScreenHeight / 2};
  MacroState macro{};
};

}  // namespace tavro
