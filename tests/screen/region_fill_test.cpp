// The region fill of the P command: what it fills, where it stops, and running out of space.
#include "screen/region_fill.h"

#include <algorithm>

#include "drawing_fixture.h"

namespace tavro {
namespace {

class RegionFillTest : public testing::DrawingTest {
 protected:
  int at(int x, int y) const { return pixelAt(screen.surface(), x, y); }
  // A box of colour 3 with corners (100, 50) and (120, 60), the pen left inside it.
  void drawBox() { ASSERT_EQ(draw("c3bm100,50r20d10l20u10bm110,55"), std::nullopt); }
  int count(int colour) const {
    int n = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) n += at(x, y) == colour;
    }
    return n;
  }
};

TEST_F(RegionFillTest, FillsInsideTheBorderAndLeavesThePen) {
  drawBox();
  ASSERT_EQ(draw("p1,3"), std::nullopt);
  EXPECT_EQ(pen(), (Point{110, 55}));
  EXPECT_EQ(count(1), 19 * 9);  // x 101..119, y 51..59
  EXPECT_EQ(count(3), 2 * 21 + 2 * 9);
  for (int y = 51; y <= 59; ++y) {
    EXPECT_EQ(at(101, y), 1);
    EXPECT_EQ(at(119, y), 1);
    EXPECT_EQ(at(99, y), 0);
    EXPECT_EQ(at(121, y), 0);
  }
}

TEST_F(RegionFillTest, PassesThroughEveryColourButTheBorder) {
  drawBox();
  // Lines of the fill colour and of another colour across the box do not split it.
  ASSERT_EQ(draw("c1bm105,51d8c2bm115,51d8c3bm103,55"), std::nullopt);
  ASSERT_EQ(draw("p1,3"), std::nullopt);
  EXPECT_EQ(count(1), 19 * 9);
  EXPECT_EQ(count(2), 0);
}

TEST_F(RegionFillTest, FourConnectedRegionDoesNotLeakThroughADiagonal) {
  ASSERT_EQ(draw("bm0,0m199,199bm150,20p2,3"), std::nullopt);
  EXPECT_EQ(at(150, 20), 2);
  EXPECT_EQ(at(319, 199), 2);
  EXPECT_EQ(at(10, 100), 0);  // the other side of the diagonal
  EXPECT_EQ(at(1, 0), 2);
  EXPECT_EQ(at(0, 1), 0);
}

TEST_F(RegionFillTest, ColoursAreMaskedAndPrefixesHaveNoEffect) {
  drawBox();
  ASSERT_EQ(draw("bnp5,7"), std::nullopt);  // fill 1, border 3
  EXPECT_EQ(count(1), 19 * 9);
  EXPECT_EQ(pen(), (Point{110, 55}));
  // The B went to P: the next move is plotted.
  ASSERT_EQ(draw("bp2,3u3"), std::nullopt);
  EXPECT_EQ(count(2), 19 * 9 - 4);
  EXPECT_EQ(at(110, 52), 3);
}

TEST_F(RegionFillTest, FillsTheWholeWindowAndNothingBeyond) {
  ASSERT_EQ(draw("p2,3"), std::nullopt);
  EXPECT_EQ(count(2), kScreenWidth * kScreenHeight);
  const auto& px = screen.surface().pixels;
  EXPECT_TRUE(std::all_of(px.begin() + kPixelBytes, px.end(), [](uint8_t b) { return b == 0; }));
  // The border colour as the fill colour; then a seed on the border colour fills nothing.
  ASSERT_EQ(draw("p3,3"), std::nullopt);
  EXPECT_EQ(count(3), kScreenWidth * kScreenHeight);
  ASSERT_EQ(draw("p1,3"), std::nullopt);
  EXPECT_EQ(count(3), kScreenWidth * kScreenHeight);
}

TEST_F(RegionFillTest, NothingWhenThePenIsOffTheScreen) {
  ASSERT_EQ(draw("br400p1,3"), std::nullopt);
  EXPECT_EQ(count(0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(pen(), (Point{560, 100}));
}

TEST_F(RegionFillTest, MissingNumbersOrCommaAreIllegal) {
  for (std::string_view bad : {"p", "p1", "p1,", "p,1", "p1 2", "p-1,3", "p1,+3"}) {
    screen.clearScreen();
    EXPECT_EQ(draw(bad), 5) << bad;
    EXPECT_EQ(count(0), kScreenWidth * kScreenHeight) << bad;
  }
}

TEST_F(RegionFillTest, RunningOutOfWorkingSpaceStopsWithWhatIsFilled) {
  // Open rows between rows of border pixels at every odd x: every open row leaves a seed for
  // each of the 160 gaps above and below it waiting, more than the working space holds.
  DisplaySurface& s = screen.surface();
  for (int y = 1; y < kScreenHeight; y += 2) {
    for (int x = 1; x < kScreenWidth; x += 2) setPixel(s, x, y, 3);
  }
  ASSERT_EQ(draw("bm0,0"), std::nullopt);
  EXPECT_EQ(draw("p1,3"), 201);
  EXPECT_EQ(pen(), (Point{0, 0}));
  for (int x = 0; x < kScreenWidth; ++x) EXPECT_EQ(at(x, 0), 1) << x;  // filled so far
  EXPECT_EQ(at(0, 198), 0);                                            // not reached
  EXPECT_EQ(count(3), 160 * 100);                                      // the border intact
  // The same picture with fewer gaps per row fits.
  screen.clearScreen();
  for (int y = 1; y < kScreenHeight; y += 2) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x % 40 != 0) setPixel(s, x, y, 3);
    }
  }
  ASSERT_EQ(draw("bm0,0p1,3"), std::nullopt);
  EXPECT_EQ(count(0), 0);
}

TEST_F(RegionFillTest, ReportsTheBytesItWrites) {
  const FillOutcome whole = fillRegion(screen.surface(), 5, 5, 2, 3);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(whole.bytesWritten, static_cast<std::size_t>(kPixelBytes));
  EXPECT_EQ(fillRegion(screen.surface(), -1, 5, 1, 3).bytesWritten, 0u);
}

}  // namespace
}  // namespace tavro
