// Picture files of the surface: the raw index dump (.pgm) and the picture as seen (.png).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/video_state.h"

namespace tavro {

// The 64,000 colour indices, row by row from the top.
std::vector<uint8_t> pixelIndices(const VideoState& surface);

// Binary PGM, maxval 3, of the raw indices. Returns false when the file cannot be written.
bool writePictureDump(const VideoState& surface, const std::string& path);

// 320 x 200 RGB PNG, each index in the colour the current colour state gives it.
bool writePicturePng(const VideoState& surface, const std::string& path);

}  // namespace tavro
