// The PC's 8 x 8 character glyphs, as its character ROM holds them.
#pragma once

#include <array>
#include <cstdint>

#include "pc/picture.h"

namespace tavro {

// Eight bytes a glyph, one per pixel row from the top; the most significant bit is the leftmost
// pixel.
using Glyph = std::array<uint8_t, kGlyphPixels>;
// One glyph for each of the 256 codes of code page 437.
struct GlyphSet {
  std::array<Glyph, 256> glyph{};
};

}  // namespace tavro
