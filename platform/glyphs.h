// The IBM PC's 8 x 8 character glyphs of code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavro {

// Eight bytes a glyph, one per pixel row from the top; the most significant bit is the leftmost
// pixel.
using Glyph = std::array<uint8_t, 8>;
struct GlyphSet {
  std::array<Glyph, 256> glyph{};
};

// The glyphs could not be had: `what` says what is missing and how to install it.
struct GlyphLoadError {
  std::string what;
};

// Loads the 256 glyphs from the PC's 8 x 8 font (see glyphs.cpp for where it is looked for).
// Throws GlyphLoadError when the font is missing or unusable.
GlyphSet loadPcGlyphs();

}  // namespace tavro
