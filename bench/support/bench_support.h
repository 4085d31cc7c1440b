// A headless screen for the benchmarks, with the glyphs loaded once.
#pragma once

#include "platform/headless/headless_platform.h"
#include "screen/screen.h"

namespace tavro::bench {

inline const GlyphSet& pcGlyphs() {
  static const GlyphSet glyphs = loadPcGlyphs();
  return glyphs;
}

struct HeadlessScreen {
  explicit HeadlessScreen(HeadlessPlatform::Options options = {})
      : platform(pcGlyphs(), std::move(options)), screen(platform) {}
  HeadlessPlatform platform;
  Screen screen;
};

}  // namespace tavro::bench
