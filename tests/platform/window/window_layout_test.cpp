// Where the picture goes in the window: 4:3, as large as fits, centred.
#include "platform/window/window_layout.h"

#include <gtest/gtest.h>

namespace tavro {

void PrintTo(const PictureRect& r, std::ostream* os) {
  *os << r.width << "x" << r.height << " at (" << r.x << ", " << r.y << ")";
}

namespace {

TEST(WindowLayout, PictureAtFourToThreeAsLargeAsFitsAndCentred) {
  struct Case {
    int width, height;
    PictureRect expected;
  };
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}},        // exactly the shape
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 900, {0, 150, 800, 600}},      // tall: bars above and below
      {321, 240, {0, 0, 320, 240}},        // one column too many: the odd column left over
      {3, 2, {0, 0, 2, 2}},
      {0, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letterboxPicture(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

TEST(WindowLayout, FirstSizeIsAWholeMultipleThatLeavesRoom) {
  EXPECT_EQ(firstWindowSize(1920, 1050), (PictureRect{0, 0, 960, 720}));
  EXPECT_EQ(firstWindowSize(2560, 1400), (PictureRect{0, 0, 1600, 1200}));
  EXPECT_EQ(firstWindowSize(1024, 768), (PictureRect{0, 0, 640, 480}));
  EXPECT_EQ(firstWindowSize(300, 200), (PictureRect{0, 0, 320, 240}));
}

}  // namespace
}  // namespace tavro
