// Line plotting: a clip in single precision, run only when an end point lies outside the window,
// then an integer line traced from left to right on the packed picture.
#include "screen/line_plot.h"

#include <bit>
#include <utility>

#include "screen/pixel_runs.h"
#include "screen/rounding.h"
#include "screen/screen.h"

namespace tavro {
namespace {

struct ClipPoint {
  float x;
  float y;
};

struct ClipEdges {
  float left, right, top, bottom;
};

unsigned regionCode(const ClipPoint& p, const ClipEdges& e) {
  unsigned code = 0;
  if (p.x < e.left) code |= 1;
  if (p.x > e.right) code |= 2;
  if (p.y < e.top) code |= 4;
  if (p.y > e.bottom) code |= 8;
  return code;
}

// Moves the outside point `p` onto the window's edge. The products and quotients are formed in
// extended precision and each moved value is stored in single precision. The slope is never 0
// where it divides: a horizontal line outside the top or bottom edge has both points beyond that
// edge and is rejected before any move.
bool moveOutsidePoint(ClipPoint& p, const ClipEdges& e, bool vertical, float m, float b) {
  using LD = long double;
  if (vertical) {
    if (p.y < e.top) p.y = e.top;
    if (p.y > e.bottom) p.y = e.bottom;
    return true;
  }
  if (p.x < e.left) {
    p.x = e.left;
    p.y = static_cast<float>(LD{e.left} * LD{m} + LD{b});
  } else if (p.x > e.right) {
    p.x = e.right;
    p.y = static_cast<float>(LD{e.right} * LD{m} + LD{b});
  } else if (p.y < e.top) {
    if (m == 0.0f) return false;
    p.y = e.top;
    p.x = static_cast<float>((LD{e.top} - LD{b}) / LD{m});
  } else if (p.y > e.bottom) {
    if (m == 0.0f) return false;
    p.y = e.bottom;
    p.x = static_cast<float>((LD{e.bottom} - LD{b}) / LD{m});
  }
  return true;
}

// Sets the pixels of the line from (xs, ys) to (xe, ye), xs <= xe, both inside the picture.
// Integer steps over a byte pointer and a pixel mask; no pixel is tested against the screen.
// Returns the number of bytes written: for a solid line counted per row (a mostly vertical line
// has each pixel on a row of its own, a mostly horizontal one a run of pixels on each row), for
// a broken style per pixel written.
template <bool kSolid>
std::size_t traceLine(DisplaySurface& s, int xs, int ys, int xe, int ye, uint8_t colour,
                      uint16_t style) {
  const int dx = xe - xs;
  const int dy = ye > ys ? ye - ys : ys - ye;
  const std::ptrdiff_t rowStep = ye > ys ? kBytesPerRow : -kBytesPerRow;
  const uint8_t fill = colourByte(colour);
  uint8_t* p = s.pixels.data() + ys * kBytesPerRow + xs / 4;
  auto mask = static_cast<uint8_t>(0xC0u >> (2 * (xs % 4)));
  const uint8_t* lastWritten = nullptr;
  std::size_t bytes = 0;
  const auto plot = [&] {
    if constexpr (!kSolid) {
      // The style turns before every pixel; the bit that leaves the top decides.
      style = std::rotl(style, 1);
      if ((style & 1u) == 0) return;
      if (p != lastWritten) {
        ++bytes;  // pixels come in x order, so a byte once left is never written again
        lastWritten = p;
      }
    }
    *p = static_cast<uint8_t>((*p & ~mask) | (fill & mask));
  };
  const auto stepRight = [&] {
    mask = static_cast<uint8_t>(mask >> 2);
    if (mask == 0) {
      mask = 0xC0;
      ++p;
    }
  };
  plot();
  if (dx >= dy) {
    int e = 2 * dy - dx;
    int x = xs;
    int runStart = xs;  // first x of the current row's run
    for (int i = 0; i < dx; ++i) {
      if (e >= 0) {
        if constexpr (kSolid) {
          bytes += static_cast<std::size_t>(x / 4 - runStart / 4 + 1);
          runStart = x + 1;
        }
        p += rowStep;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
      ++x;
      stepRight();
      plot();
    }
    if constexpr (kSolid) bytes += static_cast<std::size_t>(x / 4 - runStart / 4 + 1);
  } else {
    int e = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      if (e >= 0) {
        stepRight();
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      p += rowStep;
      plot();
    }
    if constexpr (kSolid) bytes = static_cast<std::size_t>(dy + 1);
  }
  return bytes;
}

}  // namespace

std::optional<LineEnds> clipLine(const Window& window, int16_t x1, int16_t y1, int16_t x2,
                                 int16_t y2) {
  const auto inside = [&](int16_t x, int16_t y) {
    return window.left <= x && x <= window.right && window.top <= y && y <= window.bottom;
  };
  if (inside(x1, y1) && inside(x2, y2)) return LineEnds{x1, y1, x2, y2};

  const auto f = [](int16_t v) { return static_cast<float>(v); };  // exact
  const ClipEdges e{f(window.left), f(window.right), f(window.top), f(window.bottom)};
  ClipPoint a{f(x1), f(y1)};
  ClipPoint z{f(x2), f(y2)};
  const bool vertical = x1 == x2;
  float m = 0.0f;
  float b = 0.0f;
  if (!vertical) {
    // From the unclipped points, once; both differences are exact in single precision.
    using LD = long double;
    m = static_cast<float>((LD{a.y} - LD{z.y}) / (LD{a.x} - LD{z.x}));
    b = static_cast<float>(LD{z.y} - LD{z.x} * LD{m});
  }
  for (int pass = 0;; ++pass) {
    if (pass == kClipPassLimit) return std::nullopt;  // bouncing between two edges
    const unsigned codeA = regionCode(a, e);
    const unsigned codeZ = regionCode(z, e);
    if ((codeA | codeZ) == 0) break;
    if ((codeA & codeZ) != 0) return std::nullopt;
    // The end point is moved while it lies outside, otherwise the start point.
    ClipPoint& outside = codeZ != 0 ? z : a;
    if (!moveOutsidePoint(outside, e, vertical, m, b)) return std::nullopt;
  }
  const std::optional<int16_t> cx1 = roundToInt16(a.x);
  const std::optional<int16_t> cy1 = roundToInt16(a.y);
  const std::optional<int16_t> cx2 = roundToInt16(z.x);
  const std::optional<int16_t> cy2 = roundToInt16(z.y);
  if (!cx1 || !cy1 || !cx2 || !cy2) return std::nullopt;  // cannot happen: all lie inside
  return LineEnds{*cx1, *cy1, *cx2, *cy2};
}

std::size_t plotLineOn(DisplaySurface& surface, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       uint16_t colour, uint16_t style) {
  Window window;
  if (!pictureWindow(surface.graphicsWindow, window)) return 0;
  const std::optional<LineEnds> clipped = clipLine(window, x1, y1, x2, y2);
  if (!clipped) return 0;
  LineEnds l = *clipped;
  // Always from the left end, so that both orders of the end points give the same pixels.
  if (l.x2 < l.x1) {
    std::swap(l.x1, l.x2);
    std::swap(l.y1, l.y2);
  }
  const auto c = static_cast<uint8_t>(colour & 3u);
  if (style == 0xFFFF) {
    if (l.y1 == l.y2) return setRun(surface, l.y1, l.x1, l.x2, c);
    return traceLine<true>(surface, l.x1, l.y1, l.x2, l.y2, c, style);
  }
  return traceLine<false>(surface, l.x1, l.y1, l.x2, l.y2, c, style);
}

// Lines are drawn in the four-colour mode only: the other graphics mode has no packed picture
// here, and in the text modes there is nothing to draw on. Elsewhere the call draws nothing.
void Screen::plotLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour,
                      uint16_t style) {
  std::size_t bytes = 0;
  if (isFourColourMode(surface_)) bytes = plotLineOn(surface_, x1, y1, x2, y2, colour, style);
  platform_.surfaceWritten(bytes);
}

}  // namespace tavro
