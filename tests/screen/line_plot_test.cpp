// Line plotting: the clip, the traced pixels and their order, the style, and the byte-wide runs.
#include "screen/line_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <random>
#include <tuple>
#include <vector>

#include "support/reference_line.h"
#include "support/test_support.h"

namespace tavro {
namespace {

using Pixel = std::tuple<int, int>;  // x, y
using Pixels = std::vector<Pixel>;
using testing::referenceLine;

constexpr Window kScreenWindow{0, 319, 0, 199};
constexpr int kFaultFlags = fault::kFaults;

// The pixels that are not index 0, by increasing x, then y.
Pixels litPixels(const DisplaySurface& s) {
  Pixels out;
  for (int x = 0; x < kScreenWidth; ++x) {
    for (int y = 0; y < kScreenHeight; ++y) {
      if (pixelAt(s, x, y) != 0) out.emplace_back(x, y);
    }
  }
  return out;
}

class LinePlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::feclearexcept(fault::kAllFlags);
    screen.setScreenMode(ModeArgs::leading(1));
  }
  void TearDown() override { EXPECT_EQ(std::fetestexcept(kFaultFlags), 0); }

  Pixels plot(int x1, int y1, int x2, int y2, uint16_t style = 0xFFFF) {
    screen.clearScreen();
    screen.plotLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                    static_cast<int16_t>(y2), 3, style);
    return litPixels(screen.surface());
  }

  testing::HeadlessScreen h;
  Screen& screen = h.screen;
};

struct WorkedExample {
  int x1, y1, x2, y2;
  Pixels pixels;
};

TEST_F(LinePlotTest, WorkedExamplesSetTheirPixelsInBothOrders) {
  const std::vector<WorkedExample> examples = {
      {160, 100, 158, 102, {{158, 102}, {159, 101}, {160, 100}}},
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},  // tie at x = 1: y steps
      {0, 1, 2, 0, {{0, 1}, {1, 0}, {2, 0}}},  // tie at x = 1: y steps
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {7, 4, 3, 6, {{3, 6}, {4, 5}, {5, 5}, {6, 4}, {7, 4}}},
      {10, 10, 10, 10, {{10, 10}}},
      {-20, 50, -5, 60, {}},
  };
  for (const WorkedExample& e : examples) {
    SCOPED_TRACE(::testing::Message() << e.x1 << "," << e.y1 << " -> " << e.x2 << "," << e.y2);
    EXPECT_EQ(plot(e.x1, e.y1, e.x2, e.y2), e.pixels);
    EXPECT_EQ(plot(e.x2, e.y2, e.x1, e.y1), e.pixels);
  }
}

TEST_F(LinePlotTest, ClippedWorkedExamplesRoundTheCutPointHalvesToEven) {
  // y = 104.75 at x = 319 rounds to 105; y = 108.5 rounds to the even 108.
  EXPECT_EQ(clipLine(kScreenWindow, 300, 100, 340, 110), (LineEnds{300, 100, 319, 105}));
  EXPECT_EQ(clipLine(kScreenWindow, 300, 99, 340, 119), (LineEnds{300, 99, 319, 108}));

  const Pixels first = plot(300, 100, 340, 110);
  ASSERT_EQ(first.size(), 20u);
  for (int y = 100; y <= 105; ++y) {
    const auto n = std::count_if(first.begin(), first.end(),
                                 [&](const Pixel& p) { return std::get<1>(p) == y; });
    EXPECT_EQ(n, y == 100 || y == 105 ? 2 : 4) << "row " << y;
  }
  EXPECT_EQ(first.front(), Pixel(300, 100));
  EXPECT_EQ(first.back(), Pixel(319, 105));
  EXPECT_EQ(plot(300, 99, 340, 119).back(), Pixel(319, 108));
}

TEST_F(LinePlotTest, CutsAtEveryEdgeRoundHalvesToEven) {
  struct Case {
    int x1, y1, x2, y2;
    LineEnds clipped;
  };
  const std::vector<Case> cases = {
      // x = (top - b) / m = 10.5 and 11.5 on the top edge.
      {10, 10, 11, -10, {10, 10, 10, 0}},
      {11, 10, 12, -10, {11, 10, 12, 0}},
      // The same on the bottom edge (y = 199 + 0.5 away from the start).
      {10, 189, 11, 209, {10, 189, 10, 199}},
      {11, 189, 12, 209, {11, 189, 12, 199}},
      // Left edge: y = 0.5 * 0 + b with b = 50.5 and 51.5.
      {-1, 50, 1, 51, {0, 50, 1, 51}},
      {-1, 51, 1, 52, {0, 52, 1, 52}},
      // Both ends outside, on opposite edges.
      {-10, 100, 330, 100, {0, 100, 319, 100}},
      {100, -30, 100, 250, {100, 0, 100, 199}},
      {-100, -100, 400, 400, {0, 0, 199, 199}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    EXPECT_EQ(clipLine(kScreenWindow, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
                       static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2)),
              c.clipped);
  }
}

TEST_F(LinePlotTest, EndPointsOnTheEdgesAreInside) {
  for (const LineEnds& l : {LineEnds{0, 0, 319, 199}, LineEnds{319, 0, 0, 199},
                            LineEnds{0, 5, 0, 6}, LineEnds{319, 199, 319, 199}}) {
    EXPECT_EQ(clipLine(kScreenWindow, l.x1, l.y1, l.x2, l.y2), l);
  }
}

TEST_F(LinePlotTest, LinesWhollyBeyondOneEdgeDrawNothing) {
  EXPECT_EQ(clipLine(kScreenWindow, -20, 50, -5, 60), std::nullopt);
  EXPECT_EQ(clipLine(kScreenWindow, 320, 0, 32767, 199), std::nullopt);
  EXPECT_EQ(clipLine(kScreenWindow, 0, -1, 319, -32768), std::nullopt);
  EXPECT_EQ(clipLine(kScreenWindow, 5, 200, 5, 300), std::nullopt);
  // Beyond two different edges, but passing outside the corner.
  EXPECT_EQ(clipLine(kScreenWindow, -10, 5, 5, -10), std::nullopt);
  EXPECT_TRUE(plot(-10, 5, 5, -10).empty());
}

TEST_F(LinePlotTest, VerticalLineAcrossTheWindowFillsTheColumn) {
  const Pixels column = plot(40, -30, 40, 250);
  ASSERT_EQ(column.size(), 200u);
  EXPECT_EQ(column.front(), Pixel(40, 0));
  EXPECT_EQ(column.back(), Pixel(40, 199));
}

TEST_F(LinePlotTest, PassBoundEndsALineThatBouncesBetweenTwoEdges) {
  // The slope 386 / 3 rounds up, so the intercept comes out a hair below the bottom edge: the
  // end point is put on the left edge below the bottom, then on the bottom edge left of the
  // left edge, and so on. The bound stops it; the line is dropped.
  EXPECT_EQ(clipLine(kScreenWindow, 0, 199, -3, -187), std::nullopt);
  EXPECT_TRUE(plot(0, 199, -3, -187).empty());
  // Named the other way round, the intercept is taken from the corner itself and the line
  // settles on the corner pixel.
  EXPECT_EQ(clipLine(kScreenWindow, -3, -187, 0, 199), (LineEnds{0, 199, 0, 199}));
}

TEST_F(LinePlotTest, EndPointIsMovedFirstWhileItLiesOutside) {
  // This line meets the window only in its corner (319, 199). Moved end point first, the
  // rounding keeps the corner; moved start point first, it would lose it.
  EXPECT_EQ(clipLine(kScreenWindow, 378, -118, 260, 516), (LineEnds{319, 199, 319, 199}));
  EXPECT_EQ(plot(378, -118, 260, 516), (Pixels{{319, 199}}));
}

TEST_F(LinePlotTest, RandomClippedLinesSettleInsideTheWindow) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::uniform_int_distribution<int> near(-400, 700);
  int drawn = 0;
  for (int i = 0; i < 200000; ++i) {
    auto& d = i % 2 == 0 ? any : near;
    const auto x1 = static_cast<int16_t>(d(random)), y1 = static_cast<int16_t>(d(random));
    const auto x2 = static_cast<int16_t>(i % 7 == 0 ? x1 : d(random));   // some vertical
    const auto y2 = static_cast<int16_t>(i % 11 == 0 ? y1 : d(random));  // some horizontal
    const std::optional<LineEnds> c = clipLine(kScreenWindow, x1, y1, x2, y2);
    if (!c) continue;
    ++drawn;
    for (const auto& [x, y] : {std::pair{c->x1, c->y1}, std::pair{c->x2, c->y2}}) {
      ASSERT_TRUE(x >= 0 && x <= 319 && y >= 0 && y <= 199)
          << x1 << "," << y1 << " -> " << x2 << "," << y2;
    }
  }
  EXPECT_GT(drawn, 20000);  // the property was tested on many drawn lines
  EXPECT_EQ(std::fetestexcept(kFaultFlags), 0);
}

TEST_F(LinePlotTest, MatchesTheOnePixelAtATimeTracingForAnyLineColourAndStyle) {
  // On a patterned picture, so that a write outside a line's own pixels shows.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-60, 380);
  std::uniform_int_distribution<int> word(0, 0xFFFF);
  testing::HeadlessScreen other;
  other.screen.setScreenMode(ModeArgs::leading(1));
  DisplaySurface& expected = other.screen.surface();
  DisplaySurface& actual = screen.surface();
  for (int i = 0; i < 3000; ++i) {
    for (int b = 0; b < kPixelBytes; ++b) {
      expected.pixels[static_cast<size_t>(b)] = static_cast<uint8_t>(b * 37 + i);
    }
    actual.pixels = expected.pixels;
    int x1 = coordinate(random), y1 = coordinate(random) % 200;
    int x2 = coordinate(random), y2 = coordinate(random) % 200;
    if (i % 5 == 0) y2 = y1;  // horizontal runs, solid and styled
    x1 = std::clamp(x1, 0, 319);
    x2 = std::clamp(x2, 0, 319);
    y1 = std::clamp(y1, 0, 199);
    y2 = std::clamp(y2, 0, 199);
    const auto colour = static_cast<uint8_t>(i % 4);
    const auto style = static_cast<uint16_t>(i % 3 == 0 ? 0xFFFF : word(random));
    referenceLine(expected, x1, y1, x2, y2, colour, style);
    plotLineOn(actual, static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
               static_cast<int16_t>(y2), colour, style);
    ASSERT_TRUE(std::equal(actual.pixels.begin(), actual.pixels.end(), expected.pixels.begin()))
        << x1 << "," << y1 << " -> " << x2 << "," << y2 << " colour " << int{colour} << " style "
        << style;
  }
}

TEST_F(LinePlotTest, StyleRunsFromTheLeftEndOrTheStartOfAVerticalLine) {
  const Pixels everyOther = {{0, 5}, {2, 5}, {4, 5}, {6, 5}, {8, 5}};
  EXPECT_EQ(plot(0, 5, 9, 5, 0xAAAA), everyOther);
  EXPECT_EQ(plot(9, 5, 0, 5, 0xAAAA), everyOther);
  // The style is rotated, not shifted: its top bit comes round every 16 pixels.
  EXPECT_EQ(plot(0, 7, 40, 7, 0x8000), (Pixels{{0, 7}, {16, 7}, {32, 7}}));
  EXPECT_EQ(plot(0, 7, 40, 7, 0x0001), (Pixels{{15, 7}, {31, 7}}));
  EXPECT_TRUE(plot(0, 7, 40, 7, 0).empty());
  // A vertical line runs from its start point.
  EXPECT_EQ(plot(5, 0, 5, 4, 0xA000), (Pixels{{5, 0}, {5, 2}}));
  EXPECT_EQ(plot(5, 4, 5, 0, 0xA000), (Pixels{{5, 2}, {5, 4}}));
}

TEST_F(LinePlotTest, ColourReplacesOnlyTheLinesOwnPixels) {
  DisplaySurface& s = screen.surface();
  std::fill_n(s.pixels.begin(), kPixelBytes, uint8_t{0xFF});  // all index 3
  screen.plotLine(1, 10, 6, 10, 0);                           // colour 0 erases
  screen.plotLine(3, 11, 3, 11, 2);                           // one pixel
  screen.plotLine(1, 12, 2, 12, 4 + 1);                       // colours are taken modulo 4
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(pixelAt(s, x, 10), x >= 1 && x <= 6 ? 0 : 3) << x;
    EXPECT_EQ(pixelAt(s, x, 11), x == 3 ? 2 : 3) << x;
    EXPECT_EQ(pixelAt(s, x, 12), x == 1 || x == 2 ? 1 : 3) << x;
  }
  EXPECT_EQ(pixelAt(s, 0, 9), 3);
}

TEST_F(LinePlotTest, ReportsTheBytesItWrites) {
  const auto bytesFor = [&](int x1, int y1, int x2, int y2, uint16_t style) {
    const std::size_t before = h.platform.bytesWritten();
    screen.plotLine(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                    static_cast<int16_t>(y2), 3, style);
    return h.platform.bytesWritten() - before;
  };
  EXPECT_EQ(bytesFor(2, 0, 9, 0, 0xFFFF), 3u);     // bytes 0, 1 and 2 of the row
  EXPECT_EQ(bytesFor(0, 0, 319, 0, 0xFFFF), 80u);  // the whole row
  EXPECT_EQ(bytesFor(2, 0, 9, 0, 0xF000), 2u);     // pixels 2..5 only
  EXPECT_EQ(bytesFor(0, 0, 0, 9, 0xFFFF), 10u);    // one byte a row
  EXPECT_EQ(bytesFor(0, 0, 7, 1, 0xFFFF), 2u);     // x 0..3 on row 0, x 4..7 on row 1
  EXPECT_EQ(bytesFor(-5, 0, -1, 9, 0xFFFF), 0u);
}

TEST_F(LinePlotTest, ReportedBytesAreTheBytesHoldingTheLinesPixels) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> coordinate(-100, 420);
  std::uniform_int_distribution<int> word(0, 0xFFFF);
  DisplaySurface& s = screen.surface();
  for (int i = 0; i < 3000; ++i) {
    const auto x1 = static_cast<int16_t>(coordinate(random));
    const auto y1 = static_cast<int16_t>(coordinate(random) / 2);
    const auto x2 = static_cast<int16_t>(i % 4 == 0 ? x1 + i % 9 : coordinate(random));
    const auto y2 = static_cast<int16_t>(i % 6 == 0 ? y1 : coordinate(random) / 2);
    const auto style = static_cast<uint16_t>(i % 2 == 0 ? 0xFFFF : word(random));
    std::fill_n(s.pixels.begin(), kPixelBytes, uint8_t{0});
    const std::size_t reported = plotLineOn(s, x1, y1, x2, y2, 3, style);
    const auto holding =
        std::count_if(s.pixels.begin(), s.pixels.end(), [](uint8_t b) { return b != 0; });
    ASSERT_EQ(reported, static_cast<std::size_t>(holding))
        << x1 << "," << y1 << " -> " << x2 << "," << y2 << " style " << style;
  }
}

TEST_F(LinePlotTest, DrawsNothingOutsideTheFourColourMode) {
  testing::HeadlessScreen text;  // 80-column text mode, as found at start
  text.screen.plotLine(0, 0, 100, 100, 3);
  EXPECT_TRUE(litPixels(text.screen.surface()).empty());
  screen.setScreenMode(ModeArgs::leading(2));
  screen.plotLine(0, 0, 100, 100, 3);
  EXPECT_TRUE(std::all_of(screen.surface().pixels.begin(), screen.surface().pixels.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST_F(LinePlotTest, NeverLeavesAnArithmeticFaultWhateverTheEndPoints) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> any(-32768, 32767);
  std::vector<int16_t> extremes = {-32768, -32767, -1, 0, 1, 199, 200, 319, 320, 32766, 32767};
  for (int16_t a : extremes) {
    for (int16_t b : extremes) {
      screen.plotLine(a, b, b, a, 3);
      screen.plotLine(a, a, b, a, 3);  // horizontal
      screen.plotLine(a, a, a, b, 3);  // vertical
      screen.plotLine(a, b, static_cast<int16_t>(-a - 1), b, 3);
      ASSERT_EQ(std::fetestexcept(kFaultFlags), 0) << a << " " << b;
    }
  }
  for (int i = 0; i < 100000; ++i) {
    screen.plotLine(static_cast<int16_t>(any(random)), static_cast<int16_t>(any(random)),
                    static_cast<int16_t>(any(random)), static_cast<int16_t>(any(random)),
                    static_cast<uint16_t>(any(random)), static_cast<uint16_t>(any(random)));
  }
  EXPECT_EQ(std::fetestexcept(kFaultFlags), 0);
  // Nothing beyond the picture was touched.
  const auto& px = screen.surface().pixels;
  EXPECT_TRUE(std::all_of(px.begin() + kPixelBytes, px.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace tavro
