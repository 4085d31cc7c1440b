#include "support/test_support.h"

#include "platform/glyphs.h"

namespace tavro::testing {

const GlyphSet& pcGlyphs() {
  static const GlyphSet glyphs = loadPcGlyphs();
  return glyphs;
}

}  // namespace tavro::testing
