// Arbitrary 16-bit end points, colours and styles for plotLine, 12 bytes a line (x1, y1, x2, y2,
// colour, style, little-endian). Each line must set exactly the pixels of the one-pixel-at-a-time
// tracing of its clipped end points, and nothing else.
#include <algorithm>
#include <cfenv>
#include <cstring>
#include <memory>

#include "platform/headless/headless_platform.h"
#include "screen/line_plot.h"
#include "screen/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/reference_line.h"

namespace {

using namespace tavro;

struct Line {
  int16_t x1, y1, x2, y2;
  uint16_t colour, style;
};

bool samePixels(const DisplaySurface& a, const DisplaySurface& b) {
  return std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Screen& screen = fuzz::fourColourScreen();
  screen.clearScreen();
  // A patterned picture, so that a stray write shows.
  for (int b = 0; b < kPixelBytes; ++b)
    screen.surface().pixels[static_cast<size_t>(b)] = static_cast<uint8_t>(b * 29);

  auto before = std::make_unique<DisplaySurface>();
  auto expected = std::make_unique<DisplaySurface>();
  for (size_t at = 0; at + sizeof(Line) <= size; at += sizeof(Line)) {
    Line l;
    std::memcpy(&l, data + at, sizeof l);
    *before = screen.surface();
    std::feclearexcept(FE_ALL_EXCEPT);
    screen.plotLine(l.x1, l.y1, l.x2, l.y2, l.colour, l.style);
    fuzz::checkNoArithmeticFault();
    fuzz::checkSurface(*before, screen.surface(), fuzz::Allowed::pixelsOnly);

    *expected = *before;
    const std::optional<LineEnds> c = clipLine(before->graphicsWindow, l.x1, l.y1, l.x2, l.y2);
    fuzz::checkNoArithmeticFault();
    if (c) {
      for (const auto& [x, y] : {std::pair{c->x1, c->y1}, std::pair{c->x2, c->y2}}) {
        if (x < 0 || x > 319 || y < 0 || y > 199) fuzz::fail("clipped end point outside");
      }
      testing::referenceLine(*expected, c->x1, c->y1, c->x2, c->y2,
                             static_cast<uint8_t>(l.colour & 3u), l.style);
    }
    if (!samePixels(*expected, screen.surface())) fuzz::fail("pixels differ from the tracing");

    // Named the other way round, a line that needs no clip sets the same pixels (a vertical one
    // with a broken style runs from its start, so only solid ones there).
    const Window& w = before->graphicsWindow;
    const auto inside = [&](int x, int y) {
      return w.left <= x && x <= w.right && w.top <= y && y <= w.bottom;
    };
    if (inside(l.x1, l.y1) && inside(l.x2, l.y2) && (l.x1 != l.x2 || l.style == 0xFFFF)) {
      *expected = *before;
      plotLineOn(*expected, l.x2, l.y2, l.x1, l.y1, l.colour, l.style);
      if (!samePixels(*expected, screen.surface())) fuzz::fail("the two orders differ");
    }
  }
  return 0;
}
