// What the suites share: the glyphs, loaded once, and a headless screen.
#pragma once

#include <functional>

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

// The number of the error that `op` raises, or 0 when it raises none.
inline int errorOf(const std::function<void()>& op) {
  try {
    op();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace tavro::testing
