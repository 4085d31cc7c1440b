// The text screen that the browser shows at the end: teletype writing and its picture.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/frame.h"
#include "support/test_support.h"

namespace tavro {
namespace {

// Writes strings to a TextScreen and checks which cells they fill, where the cursor stops and
// which pixels a frame lights. The first two tests read rows back through rowText, which drops
// trailing blanks, so an untouched row reads as empty. The last compares a whole frame with the
// glyph bits.
std::string rowText(const TextScreen& t, int row) {
  std::string out;
  for (int c = 0; c < t.columns(); ++c) out += static_cast<char>(t.codeAt(row, c));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(TextScreen, WritesLikeTheTeletype) {
  TextScreen t(80);
  t.write("Error 5 at pgm-ctr: 12");
  EXPECT_EQ(rowText(t, 0), "Error 5 at pgm-ctr: 12");
  EXPECT_EQ(t.cursorRow(), 0);
  EXPECT_EQ(t.cursorColumn(), 22);
  // The backspace steps back onto the b, so the c replaces it; the bell takes no cell.
  t.write("\r\nab\bc\x07");
  EXPECT_EQ(rowText(t, 1), "ac");
  t.clear(40);
  EXPECT_EQ(t.pixelWidth(), 320);
  EXPECT_EQ(rowText(t, 0), "");
  t.write(std::string(41, 'w'));  // the 41st wraps to the next row
  EXPECT_EQ(rowText(t, 0), std::string(40, 'w'));
  EXPECT_EQ(rowText(t, 1), "w");
}

TEST(TextScreen, ScrollsAtTheBottom) {
  TextScreen t(80);
  // 26 line ends carry the cursor two rows past the bottom row, 24: 0 and 1 scroll away and 25
  // ends up in row 23.
  for (int i = 0; i < 26; ++i) t.write(std::to_string(i) + "\r\n");
  EXPECT_EQ(rowText(t, 0), "2");
  EXPECT_EQ(rowText(t, 23), "25");
  EXPECT_EQ(rowText(t, 24), "");
  EXPECT_EQ(t.cursorRow(), 24);
}

// Each cell shows its code's glyph, light grey on black.
TEST(TextScreen, DrawsTheCellsWithThePcGlyphs) {
  const GlyphSet& glyphs = testing::pcGlyphs();
  TextScreen t(80);
  t.write("\r\n  E\x97");
  FrameMaker frames;
  const Frame& frame = frames.take(t, glyphs);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 200);
  const auto lit = [&](int x, int y) {
    const std::array<uint8_t, 3> p = rgbBytes(frame.rgb[frame.at(x, y)]);
    if (p[0] == 0xAA && p[1] == 0xAA && p[2] == 0xAA) return true;
    EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << x << "," << y;
    return false;
  };
  int inkPixels = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int column = x / 8, row = y / 8;
      const uint8_t code = row == 1 && column == 2 ? 'E' : row == 1 && column == 3 ? 0x97 : ' ';
      // Bit 7 is the leftmost pixel: x = 17 lies in column 2 with x % 8 = 1, so the shift is 6.
      const bool on = (glyphs.glyph[code][y % 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(lit(x, y), on) << x << "," << y;
      inkPixels += on;
    }
  }
  // Blank glyphs would match an all-black frame, so some ink is required.
  EXPECT_GT(inkPixels, 20);
}

}  // namespace
}  // namespace tavro
