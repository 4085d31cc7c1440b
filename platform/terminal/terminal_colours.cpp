#include "platform/terminal/terminal_colours.h"

#include <cstddef>

namespace tavro {
namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int distance(int r, int g, int b, int r2, int g2, int b2) {
  return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

// The PC's colour numbers (blue 1, green 2, red 4) in ANSI's order (red 1, green 2, blue 4).
constexpr std::array<int, 16> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

}  // namespace

int nearestPaletteEntry(uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 16 & 0xFF);
  const int g = static_cast<int>(rgb >> 8 & 0xFF);
  const int b = static_cast<int>(rgb & 0xFF);
  int best = 16;
  int bestDistance = distance(r, g, b, 0, 0, 0);
  for (int i = 0; i < 216; ++i) {
    const int d = distance(r, g, b, kCubeLevels[static_cast<size_t>(i / 36)],
                           kCubeLevels[static_cast<size_t>(i / 6 % 6)],
                           kCubeLevels[static_cast<size_t>(i % 6)]);
    if (d < bestDistance) {
      best = 16 + i;
      bestDistance = d;
    }
  }
  for (int i = 0; i < 24; ++i) {
    const int v = 8 + 10 * i;
    const int d = distance(r, g, b, v, v, v);
    if (d < bestDistance) {
      best = 232 + i;
      bestDistance = d;
    }
  }
  return best;
}

int terminalColour(uint8_t colour, uint32_t rgb, int colours) {
  if (colours >= kDirectColours) {
    // Numbers below 256 may still be palette entries there (xterm-direct256 keeps 256, the
    // others 8 or 16): black and blue get green 1 of 255, which no eye sees, to stay RGB.
    return static_cast<int>(rgb < 0x100 ? rgb | 0x100 : rgb);
  }
  if (colours >= 256) return nearestPaletteEntry(rgb);
  if (colours >= 16) return kAnsiOf[colour & 15u];
  if (colours >= 8) return kAnsiOf[colour & 15u] % 8;
  return -1;
}

bool isLightColour(uint32_t rgb) {
  const unsigned luma = 299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF);
  return luma >= 1000 * 128;
}

}  // namespace tavro
