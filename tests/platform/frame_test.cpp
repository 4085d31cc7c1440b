// The frame every display draws: the indices unpacked from the packed picture, the colours they
// show, and what changed since the frame before, to the row and to the pixel.
#include "platform/frame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/test_support.h"

namespace tavro {

// Draws known pictures through a FrameMaker and compares the frame with what the picture functions
// give pixel by pixel, then checks what it reports as changed. The maker remembers the frame
// before, so the order of the take() calls matters: the first gives a whole frame, and later ones
// report differences until new colours, a new size, a text screen or forget() make the next one
// whole again.
void PrintTo(const RowSpan& s, std::ostream* os) {
  *os << "[" << s.first << ", " << s.end << ")";
}
// These printers stand outside the unnamed namespace because GoogleTest finds them by the
// namespace of their argument's type.
void PrintTo(const PixelRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ") to (" << r.right << ", " << r.bottom << ")";
}

namespace {

VideoState fourColourPicture() {
  VideoState s;
  s.adapterMode = adapter::kGraphics320;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The index varies along both x and y, so a shifted row or column shows up as wrong pixels.
      // At (4, 3) it is (1 + 0 + 12) % 4 = 1.
      setPixel(s, x, y, static_cast<uint8_t>((x / 3 + y / 5 + x * y) % 4));
    }
  }
  return s;
}

TEST(Frame, EveryIndexAndColourAsTheAdapterShowsThem) {
  VideoState s = fourColourPicture();
  s.backgroundColor = 4;
  s.paletteSelect = 0;
  VideoState wide;
  wide.adapterMode = adapter::kGraphics640;
  // 7 is odd, so any 256 bytes in a row take every value once, and with them every pattern of
  // eight pixels.
  for (int i = 0; i < kPixelBytes; ++i) wide.pixels[static_cast<std::size_t>(i)] = uint8_t(i * 7);
  for (const VideoState* v : {&s, &wide}) {
    // A new maker for each picture: with a shared one, the second would not be tested as a first
    // frame.
    FrameMaker frames;
    const Frame& f = frames.take(*v);
    ASSERT_EQ(f.width, pictureWidth(*v));
    ASSERT_EQ(f.height, kScreenHeight);
    EXPECT_EQ(f.colourCount, v == &wide ? 2 : 4);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(f.colours[i], pictureColours(*v)[i]);
      EXPECT_EQ(f.rgb[i], kColourRgb[pictureColours(*v)[i]]);
    }
    // Mismatches are counted and checked once; a check per pixel could print tens of thousands of
    // failures.
    int wrong = 0;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) wrong += f.at(x, y) != pictureIndex(*v, x, y);
    }
    EXPECT_EQ(wrong, 0) << f.width;
    EXPECT_TRUE(f.whole);
    EXPECT_EQ(f.changedRows, (std::vector<RowSpan>{{0, kScreenHeight}}));
    EXPECT_EQ(f.changed, (PixelRect{0, 0, f.width, kScreenHeight}));
  }
}

// Spans and rectangles leave out their end, so pixel (4, 3) alone gives row span {3, 4} and
// rectangle {4, 3, 5, 4}. Changed rows that touch merge: rows 1, 2 and 4 give {1, 3} and {4, 5},
// while the one rectangle encloses them all, unchanged row 3 included.
TEST(Frame, OnlyWhatDiffersFromTheFrameBefore) {
  struct Case {
    const char* what;
    bool wide;
    std::vector<std::pair<int, int>> pixelsWritten;  // each given another index
    std::vector<RowSpan> rows;
    PixelRect rect;
  };
  const Case cases[] = {
      {"nothing", false, {}, {}, {}},
      {"one pixel, the first of its byte", false, {{4, 3}}, {{3, 4}}, {4, 3, 5, 4}},
      {"one pixel, the last of its byte", false, {{7, 3}}, {{3, 4}}, {7, 3, 8, 4}},
      {"neighbouring rows run together",
       false,
       {{10, 1}, {2, 2}, {300, 4}},
       {{1, 3}, {4, 5}},
       {2, 1, 301, 5}},
      {"the corners", false, {{0, 0}, {319, 199}}, {{0, 1}, {199, 200}}, {0, 0, 320, 200}},
      {"two-colour mode, one bit", true, {{13, 9}}, {{9, 10}}, {13, 9, 14, 10}},
      {"two-colour mode, the row's ends", true, {{0, 50}, {639, 50}}, {{50, 51}}, {0, 50, 640, 51}},
  };
  for (const Case& c : cases) {
    VideoState s = fourColourPicture();
    // Only the mode changes; the same bytes are now read as one bit per pixel.
    if (c.wide) s.adapterMode = adapter::kGraphics640;
    FrameMaker frames;
    frames.take(s);
    for (const auto& [x, y] : c.pixelsWritten) {
      if (c.wide) {
        // The leftmost pixel is the highest bit: x = 13 lies in byte 1 of its row, under mask 0x80
        // >> 5 = 0x04. Flipping the bit always changes the pixel.
        s.pixels[static_cast<std::size_t>(y * kBytesPerRow + x / 8)] ^= uint8_t(0x80 >> (x % 8));
      } else {
        // 3 - p differs from p for every index 0 to 3, so the write is sure to be a change.
        setPixel(s, x, y, static_cast<uint8_t>(3 - pixelAt(s, x, y)));
      }
    }
    const Frame& f = frames.take(s);
    EXPECT_FALSE(f.whole) << c.what;
    EXPECT_EQ(f.changedRows, c.rows) << c.what;
    EXPECT_EQ(f.changed, c.rect) << c.what;
    EXPECT_EQ(f.unchanged(), c.rows.empty()) << c.what;
    int wrong = 0;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) wrong += f.at(x, y) != pictureIndex(s, x, y);
    }
    EXPECT_EQ(wrong, 0) << c.what << ": the indices are the picture's";
    EXPECT_TRUE(frames.take(s).unchanged()) << c.what << ": taken again, nothing is new";
  }
}

TEST(Frame, WholeAfterNewColoursNewSizeOrForgetting) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each may alter the
    // picture, the maker or both.
    void (*change)(VideoState&, FrameMaker&);
  };
  const Case cases[] = {
      {"another background", [](VideoState& s, FrameMaker&) { s.backgroundColor = 1; }},
      {"the other palette", [](VideoState& s, FrameMaker&) { s.paletteSelect = 0; }},
      {"the colour burst off", [](VideoState& s, FrameMaker&) { s.colorBurstOff = true; }},
      {"the two-colour mode", [](VideoState& s, FrameMaker&) { s.adapterMode = 6; }},
      {"forgotten", [](VideoState&, FrameMaker& f) { f.forget(); }},
      {"a text screen between",
       [](VideoState&, FrameMaker& f) { f.take(TextScreen(80), testing::pcGlyphs()); }},
  };
  for (const Case& c : cases) {
    VideoState s = fourColourPicture();
    FrameMaker frames;
    // Uses up the whole frame that a new maker gives first, so that a whole frame after the change
    // can only come from the change.
    frames.take(s);
    c.change(s, frames);
    const Frame& f = frames.take(s);
    EXPECT_TRUE(f.whole) << c.what;
    EXPECT_EQ(f.changedRows, (std::vector<RowSpan>{{0, kScreenHeight}})) << c.what;
    EXPECT_EQ(f.changed, (PixelRect{0, 0, f.width, kScreenHeight})) << c.what;
    EXPECT_FALSE(frames.take(s).whole) << c.what << ": once";
  }
}

}  // namespace
}  // namespace tavro
