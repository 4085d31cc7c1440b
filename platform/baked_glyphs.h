// The PC's glyphs baked into the program at build time, for a platform that has no fonts to load
// them from (the browser): the 256 glyphs that the font loader gave on the build machine, bit for
// bit, written as a source file by tavro-glyph-source.
#pragma once

#include "pc/glyph.h"

namespace tavro {

const GlyphSet& bakedPcGlyphs();

}  // namespace tavro
