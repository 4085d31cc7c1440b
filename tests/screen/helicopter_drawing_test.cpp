// The four helicopter frames as the program draws them: each macro after a clear of the
// four-colour screen, the angle carried from one call to the next.
#include <string>

#include "drawing_fixture.h"

namespace tavro {
namespace {

const std::string kLevelMacroA = "gr2g2r4frfrdgl5h2lhl6ed2br6ur4d2nr4lhbr7bu4lbl2lbl6lbl2l";
// Macro A leaves the pen at (153, 101). The added strokes move unseen to (152, 104), draw four
// diagonals from there and erase with c0; c3 then restores index 3, bu2br2 returns to (153, 101)
// and r14 ends at (167, 101).
const std::string kLevelMacroB = kLevelMacroA + "blbd3nenfngnhc0ud2hr2lc3hbu2br2r14";
const std::string kTiltedMacroA = "ta-24" + kLevelMacroA;
const std::string kTiltedMacroB = "ta-24" + kLevelMacroB;

struct Drawing {
  const std::string* macro;
  Point pen;
  // Inclusive bounds.
  int left, right, top, bottom;  // of the pixels of index 3
  int count;
};

// The level rows must come first: they set no angle and clearing the screen keeps the last one, so
// after a ta-24 row they would be drawn turned.
const Drawing kDrawings[] = {
    {&kLevelMacroA, {153, 101}, 151, 167, 100, 107, 54},
    {&kLevelMacroB, {167, 101}, 151, 167, 100, 107, 58},
    {&kTiltedMacroA, {153, 98}, 151, 166, 98, 108, 47},
    {&kTiltedMacroB, {167, 105}, 151, 167, 98, 108, 60},
};

class HelicopterDrawingTest : public testing::DrawingTest {
 protected:
  void expectDrawings(bool upperCase) {
    for (const Drawing& d : kDrawings) {
      std::string macro = *d.macro;
      if (upperCase) {
        // The cast keeps toupper defined where char is signed.
        for (char& c : macro) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      SCOPED_TRACE(macro);
      screen.clearScreen();
      ASSERT_EQ(draw(macro), std::nullopt);
      EXPECT_EQ(pen(), d.pen);
      EXPECT_EQ(screen.surface().drawColor, 3);
      int count = 0;
      // Starting values lie off the screen, so the first pixel replaces all four and a blank
      // picture fails the bounds checks.
      int left = 999, right = -1, top = 999, bottom = -1;
      for (const auto& [x, y, colour] : pixels()) {
        ASSERT_EQ(colour, 3) << x << "," << y;
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      EXPECT_EQ(count, d.count);
      EXPECT_EQ(left, d.left);
      EXPECT_EQ(right, d.right);
      EXPECT_EQ(top, d.top);
      EXPECT_EQ(bottom, d.bottom);
    }
    EXPECT_EQ(macroState().angleDegrees, -24);
  }
  std::vector<int> row(int y) const {
    std::vector<int> columns;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (pixelAt(screen.surface(), x, y) == 3) columns.push_back(x);
    }
    return columns;
  }
};

TEST_F(HelicopterDrawingTest, FourFramesFromAClearedScreen) {
  expectDrawings(false);
}

TEST_F(HelicopterDrawingTest, UpperCaseMacrosDrawTheSame) {
  expectDrawings(true);
}

TEST_F(HelicopterDrawingTest, MainRotorDashedThenSolid) {
  screen.clearScreen();
  ASSERT_EQ(draw(kLevelMacroA), std::nullopt);
  // The gaps at 155, 158, 162 and 165 come from moves prefixed with b; 159 to 161 belong to the
  // opening g and r2 strokes.
  EXPECT_EQ(row(101), (std::vector<int>{153, 154, 156, 157, 159, 160, 161, 163, 164, 166, 167}));
  screen.clearScreen();
  ASSERT_EQ(draw(kLevelMacroB), std::nullopt);
  std::vector<int> solid;
  // r14 from x = 153 plots both ends, hence 15 columns.
  for (int x = 153; x <= 167; ++x) solid.push_back(x);
  EXPECT_EQ(row(101), solid);
}

}  // namespace
}  // namespace tavro
