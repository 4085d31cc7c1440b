// Picture files of the surface: the raw index dump (.pgm) and the picture as seen (.png).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/video_state.h"

namespace tavro {

// The 64,000 colour indices, row by row from the top.
std::vector<uint8_t> pixelIndices(const VideoState& surface);

// Both write through OutputFile (a failure leaves the target as it was) and return empty when
// done, else why the file could not be written.

// Binary PGM, maxval 3, of the raw indices.
std::optional<std::string> writePictureDump(const VideoState& surface, const std::string& path);

// 320 x 200 RGB PNG, each index in the colour the current colour state gives it.
std::optional<std::string> writePicturePng(const VideoState& surface, const std::string& path);

}  // namespace tavro
