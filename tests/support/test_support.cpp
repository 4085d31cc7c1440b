#include "support/test_support.h"

#if TAVRO_BAKED_GLYPHS
#include "platform/baked_glyphs.h"
#else
#include "platform/glyphs.h"
#endif

namespace tavro::testing {

const GlyphSet& pcGlyphs() {
#if TAVRO_BAKED_GLYPHS
  // A build without the font loader (WebAssembly) has the loader's glyphs baked in.
  static const GlyphSet& glyphs = bakedPcGlyphs();
#else
  static const GlyphSet glyphs = loadPcGlyphs();
#endif
  return glyphs;
}

}  // namespace tavro::testing
