/*
 * Turns the adapter's colour state into the colours that pixel indices show; a colour burst that
 * is off overrides the palette selection.
 */
#include "pc/video_state.h"

namespace tavro {

std::array<uint8_t, 4> shownColours(const VideoState& s) {
  // Adding 8 picks the bright half of the sixteen: by default indices 1 to 3 show 11, 13 and 15.
  const uint8_t bright = s.brightPalette ? 8 : 0;
  if (s.colorBurstOff) {
    return {s.backgroundColor, static_cast<uint8_t>(3 + bright), static_cast<uint8_t>(4 + bright),
            static_cast<uint8_t>(7 + bright)};
  }
  if (s.paletteSelect == 0) {
    return {s.backgroundColor, static_cast<uint8_t>(2 + bright), static_cast<uint8_t>(4 + bright),
            static_cast<uint8_t>(6 + bright)};
  }
  return {s.backgroundColor, static_cast<uint8_t>(3 + bright), static_cast<uint8_t>(5 + bright),
          static_cast<uint8_t>(7 + bright)};
}

std::array<uint8_t, 4> pictureColours(const VideoState& s) {
  if (s.adapterMode == adapter::kGraphics640) return {0, 15, 15, 15};
  return shownColours(s);
}

}  // namespace tavro
