// The PC's glyphs: not loaded yet (an empty set).
#include "platform/glyphs.h"

namespace tavro {

GlyphSet loadPcGlyphs() {
  return GlyphSet{};
}

}  // namespace tavro
