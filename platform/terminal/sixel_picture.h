// The picture in sixel, encoded by libsixel from its colour indices (PAL8: no quantizing, the
// colours exactly as given, as far as sixel's percentages allow).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

// The sixel image of `width` x `height` pixels, each an index into `rgb` (0xRRGGBB); empty when
// libsixel fails.
std::string sixelImage(const uint8_t* pixels, int width, int height,
                       const std::vector<uint32_t>& rgb);

}  // namespace tavro
