// A four-colour screen for the drawing tests, with what they look at: the pen, the pixels that
// are not index 0, the error a macro stops with, and pictures made of known strokes.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "screen/line_plot.h"
#include "support/test_support.h"

namespace tavro::testing {

using ColouredPixel = std::tuple<int, int, int>;  // x, y, colour index

inline std::vector<ColouredPixel> litPixels(const DisplaySurface& s) {
  std::vector<ColouredPixel> out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (const int c = pixelAt(s, x, y); c != 0) out.emplace_back(x, y, c);
    }
  }
  return out;
}

struct Stroke {
  int x1, y1, x2, y2;
  int colour = 3;
};

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::feclearexcept(fault::kAllFlags);
    screen.setScreenMode(ModeArgs::leading(1));
    reference.setScreenMode(ModeArgs::leading(1));
  }
  // No drawing leaves an arithmetic fault for the program's check to find.
  void TearDown() override { EXPECT_EQ(std::fetestexcept(fault::kFaults), 0); }

  // Draws the macro; the error number it stops with, or nullopt.
  std::optional<int> draw(std::string_view macro) {
    try {
      screen.drawMacro(macro);
    } catch (const Error& e) {
      return e.number();
    }
    return std::nullopt;
  }
  Point pen() const { return screen.surface().lastPoint; }
  const MacroState& macroState() const { return screen.surface().macro; }
  std::vector<ColouredPixel> pixels() const { return litPixels(screen.surface()); }

  // The pixels that these strokes give, plotted in order on a cleared screen.
  std::vector<ColouredPixel> picture(const std::vector<Stroke>& strokes) {
    reference.clearScreen();
    for (const Stroke& s : strokes) {
      plotLineOn(reference.surface(), static_cast<int16_t>(s.x1), static_cast<int16_t>(s.y1),
                 static_cast<int16_t>(s.x2), static_cast<int16_t>(s.y2),
                 static_cast<uint16_t>(s.colour));
    }
    return litPixels(reference.surface());
  }

  HeadlessScreen h;
  HeadlessScreen other;
  Screen& screen = h.screen;
  Screen& reference = other.screen;
};

}  // namespace tavro::testing
