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

TEST(WindowLayout, WholePixelsTheLargestThatFitNearestFourToThree) {
  struct Case {
    int width, height, sourceWidth;
    PictureRect expected;
  };
  const Case cases[] = {
      {1280, 1000, 320, {0, 0, 1280, 1000}},     // 4 x 5
      {1280, 960, 320, {0, 80, 1280, 800}},      // 4 x 4: no room for a fifth row
      {1920, 1080, 320, {160, 40, 1600, 1000}},  // 5 x 5 is nearer 4:3 than 6 x 5
      {960, 720, 320, {0, 60, 960, 600}},        // 3 x 3, since 3 x 4 needs 800 rows
      {1000, 1300, 320, {20, 250, 960, 800}},    // 3 x 4 (1.2) is nearer 4:3 than 3 x 3 (1.6)
      {1280, 960, 640, {0, 80, 1280, 800}},      // 640 across: 2 x 4
      {320, 200, 320, {0, 0, 320, 200}},
      {319, 1000, 320, {0, 0, 0, 0}},  // not one pixel across
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integerPicture(c.width, c.height, c.sourceWidth, 200), c.expected)
        << c.width << "x" << c.height << " of " << c.sourceWidth;
  }
  // Too small for whole pixels: the 4:3 fit; and the fit is the default layout.
  EXPECT_EQ(placePicture(PictureScale::integer, 300, 300, 320, 200), letterboxPicture(300, 300));
  EXPECT_EQ(placePicture(PictureScale::fit, 1280, 1000, 320, 200), letterboxPicture(1280, 1000));
}

TEST(WindowLayout, ScaleLookAndPutSettings) {
  EXPECT_EQ(parsePictureScale(nullptr).setting, PictureScale::fit);
  EXPECT_EQ(parsePictureScale("").setting, PictureScale::fit);
  EXPECT_EQ(parsePictureScale("fit").setting, PictureScale::fit);
  EXPECT_EQ(parsePictureScale("integer").setting, PictureScale::integer);
  EXPECT_EQ(parsePictureScale("Integer").problem,
            "TAVRO_SCALE=Integer: use fit (the 4:3 picture as large as fits, the default) or "
            "integer (every pixel a whole number of device pixels)");
  EXPECT_EQ(parsePictureLook(nullptr).setting, PictureLook::plain);
  EXPECT_EQ(parsePictureLook("plain").setting, PictureLook::plain);
  EXPECT_EQ(parsePictureLook("crt").setting, PictureLook::crt);
  EXPECT_EQ(parsePictureLook("crt ", "look").problem,
            "look=crt : use plain (the default) or crt (scan lines and a soft beam)");
  EXPECT_EQ(parseWindowPut(nullptr).setting, WindowPut::shm);
  EXPECT_EQ(parseWindowPut("").setting, WindowPut::shm);
  EXPECT_EQ(parseWindowPut("shm").setting, WindowPut::shm);
  EXPECT_EQ(parseWindowPut("sdl").setting, WindowPut::sdl);
  EXPECT_EQ(parseWindowPut("SDL").problem,
            "TAVRO_WINDOW_PUT=SDL: use shm (X11 shared memory where the server has it, the "
            "default) or sdl (SDL's window surface)");
}

TEST(WindowLayout, FirstSizeIsAWholeMultipleThatLeavesRoom) {
  EXPECT_EQ(firstWindowSize(1920, 1050), (PictureRect{0, 0, 960, 720}));
  EXPECT_EQ(firstWindowSize(2560, 1400), (PictureRect{0, 0, 1600, 1200}));
  EXPECT_EQ(firstWindowSize(1024, 768), (PictureRect{0, 0, 640, 480}));
  EXPECT_EQ(firstWindowSize(300, 200), (PictureRect{0, 0, 320, 240}));
}

// Each drawn pixel shows the source pixel under its centre; seen from the source, the drawn pixels
// of each source pixel follow one another without gap or overlap.
TEST(WindowLayout, NearestScalingAtWholeAndBrokenScales) {
  struct Case {
    int from, to;
    std::vector<int> sources;
  };
  const Case cases[] = {
      {2, 4, {0, 0, 1, 1}},
      {2, 5, {0, 0, 1, 1, 1}},  // the middle pixel's centre is exactly on the edge: the right one
      {3, 7, {0, 0, 1, 1, 1, 2, 2}},
      {4, 2, {1, 3}},  // fewer pixels than the source: every other one
      {3, 3, {0, 1, 2}},
      {5, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestSources(c.from, c.to), c.sources) << c.from << " onto " << c.to;
    const std::vector<int> spans = nearestSpans(c.from, c.to);
    ASSERT_EQ(spans.size(), static_cast<std::size_t>(c.from) + 1);
    EXPECT_EQ(spans.front(), 0);
    EXPECT_EQ(spans.back(), c.to);
    for (int s = 0; s < c.from; ++s) {
      for (int d = spans[static_cast<std::size_t>(s)]; d < spans[static_cast<std::size_t>(s) + 1];
           ++d) {
        EXPECT_EQ(c.sources[static_cast<std::size_t>(d)], s) << c.from << " onto " << c.to;
      }
    }
  }
  // The picture's own sizes onto the window's: 320 onto 1440 (4.5 each) and 200 onto 1080 (5.4).
  const std::vector<int> wide = nearestSpans(320, 1440);
  EXPECT_EQ(wide[1] - wide[0], 4);
  EXPECT_EQ(wide[2] - wide[1], 5);
  const std::vector<int> tall = nearestSpans(200, 1080);
  EXPECT_EQ(tall[200], 1080);
}

}  // namespace
}  // namespace tavro
