// What the suites share: the glyphs, loaded once, and a headless screen.
#pragma once

#include "platform/headless/headless_platform.h"
#include "screen/screen.h"

namespace tavro::testing {

const GlyphSet& pcGlyphs();

// A fresh display surface on a fresh headless platform, in the state found at start.
struct HeadlessScreen {
  explicit HeadlessScreen(HeadlessPlatform::Options options = {})
      : platform(pcGlyphs(), std::move(options)), screen(platform) {}
  HeadlessPlatform platform;
  Screen screen;
};

}  // namespace tavro::testing
