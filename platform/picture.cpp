/*
 * Maps colour indices to colours: fixed in the two-colour mode, otherwise taken from the video
 * state.
 */
#include "platform/picture.h"

namespace tavro {

std::array<uint8_t, 4> pictureColours(const VideoState& s) {
  if (s.adapterMode == adapter::kGraphics640) return {0, 15, 15, 15};
  return shownColours(s);
}

}  // namespace tavro
