// The picture in terminal cells: where it stands, what each cell shows at full size and reduced,
// and the colours it is shown in.
#include "platform/terminal/terminal_picture.h"

#include <gtest/gtest.h>

#include "platform/terminal/terminal_colours.h"

namespace tavro {
namespace {

struct LayoutCase {
  int columns, rows;
  int left, top, width, height;
};

const LayoutCase kLayoutCases[] = {
    {80, 25, 0, 0, 80, 50},        // the usual terminal: a quarter in each direction
    {320, 100, 0, 0, 320, 200},    // just large enough: every pixel
    {400, 130, 40, 15, 320, 200},  // larger: every pixel, centred
    {319, 100, 0, 0, 319, 198},    // one column short: reduced, the height kept even
    {320, 99, 2, 0, 316, 198},     // one row short
    {200, 100, 0, 19, 200, 124},   // narrow and tall
    {160, 30, 32, 0, 96, 60},      // wide and low
    {1, 1, 0, 0, 0, 0},            // too small for a cell pair: nothing drawn
    {0, 0, 0, 0, 0, 0},
};

TEST(PictureLayout, LargestFitKeepingTheShapeAndFullSizeFrom320By100) {
  for (const LayoutCase& c : kLayoutCases) {
    const PictureLayout l = layoutPicture(c.columns, c.rows, true);
    EXPECT_EQ(l.left, c.left) << c.columns << "x" << c.rows;
    EXPECT_EQ(l.top, c.top) << c.columns << "x" << c.rows;
    EXPECT_EQ(l.width, c.width) << c.columns << "x" << c.rows;
    EXPECT_EQ(l.height, c.height) << c.columns << "x" << c.rows;
    // Never beyond the last column or row.
    EXPECT_LE(l.left + l.width, c.columns);
    EXPECT_LE(l.top + l.cellRows(), c.rows);
    EXPECT_EQ(l.height % 2, 0);
  }
}

class PictureCells : public ::testing::Test {
 protected:
  PictureCells() { surface.adapterMode = adapter::kGraphics320Mono; }
  void fill(int x0, int y0, int x1, int y1, uint8_t index) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) setPixel(surface, x, y, index);
    }
  }
  std::vector<PictureCell> render(int columns, int rows) {
    layout = layoutPicture(columns, rows, true);
    std::vector<PictureCell> cells;
    renderer.render(frames.take(surface), layout, cells);
    return cells;
  }
  PictureCell at(const std::vector<PictureCell>& cells, int x, int row) const {
    return cells[static_cast<size_t>(row * layout.width + x)];
  }
  VideoState surface;
  FrameMaker frames;
  PictureLayout layout;
  PictureRenderer renderer;
};

TEST_F(PictureCells, FullSizeShowsEachPixelPairInOneCell) {
  setPixel(surface, 0, 0, 1);
  setPixel(surface, 0, 1, 2);
  setPixel(surface, 319, 199, 3);
  setPixel(surface, 100, 51, 3);  // lower pixel of cell row 25
  const std::vector<PictureCell> cells = render(320, 100);
  ASSERT_EQ(cells.size(), 320u * 100u);
  EXPECT_EQ(at(cells, 0, 0), (PictureCell{1, 2}));
  EXPECT_EQ(at(cells, 319, 99), (PictureCell{0, 3}));
  EXPECT_EQ(at(cells, 100, 25), (PictureCell{0, 3}));
  EXPECT_EQ(at(cells, 100, 24), (PictureCell{0, 0}));
}

// A reduced picture keeps strokes one pixel wide, which samples taken every fourth pixel would
// miss: the helicopter's strokes of index 0 cut out of a block of index 3, and text of index 3
// on the background.
TEST_F(PictureCells, ReducedPictureKeepsStrokesOnePixelWide) {
  fill(40, 40, 119, 119, 3);  // a block
  fill(62, 40, 62, 119, 0);   // a vertical stroke through it, in a column no sample would hit
  fill(200, 81, 260, 81, 3);  // a horizontal stroke on the background
  const std::vector<PictureCell> cells = render(80, 25);  // blocks of 4 x 4 pixels
  ASSERT_EQ(layout.width, 80);
  for (int row = 11; row <= 28; ++row) {  // block rows 11..28: pixel rows 44..115
    const int r = row / 2;
    const PictureCell c = at(cells, 15, r);  // column 15 covers pixels 60..63
    EXPECT_EQ(row % 2 == 0 ? c.upper : c.lower, 0) << "stroke lost at pixel row " << row * 4;
    const PictureCell left = at(cells, 14, r);
    const PictureCell right = at(cells, 16, r);
    EXPECT_EQ(row % 2 == 0 ? left.upper : left.lower, 3);
    EXPECT_EQ(row % 2 == 0 ? right.upper : right.lower, 3);
  }
  // Pixel row 81 is in block row 20, the upper half of cell row 10.
  for (int x = 50; x <= 65; ++x) EXPECT_EQ(at(cells, x, 10).upper, 3) << x;
  EXPECT_EQ(at(cells, 5, 10).upper, 0);
  EXPECT_EQ(at(cells, 70, 10).upper, 0);
}

TEST_F(PictureCells, WithoutHalfBlocksEachCellShowsItsBothPixelsAsOne) {
  fill(0, 0, 319, 199, 3);
  fill(100, 0, 100, 199, 0);
  layout = layoutPicture(80, 25, false);
  std::vector<PictureCell> cells;
  renderer.render(frames.take(surface), layout, cells);
  ASSERT_EQ(cells.size(), 80u * 25u);
  for (const PictureCell& c : cells) EXPECT_EQ(c.upper, c.lower);
  EXPECT_EQ(at(cells, 25, 12).upper, 0);
  EXPECT_EQ(at(cells, 24, 12).upper, 3);
}

// The terminal colour numbers of the sixteen colours in a terminal of `colours` colours.
std::array<int, 16> terminalColours(int colours) {
  std::array<int, 16> out{};
  for (uint8_t i = 0; i < 16; ++i) out[i] = terminalColour(i, kColourRgb[i], colours);
  return out;
}

TEST(TerminalColours, NearestFixedEntriesOrTheTerminalsOwnColours) {
  // Black, blue, green, cyan, red, magenta, brown, white, then the bright ones.
  const std::array<int, 16> palette256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                          240, 63, 83, 87, 203, 207, 227, 231};
  EXPECT_EQ(terminalColours(256), palette256);
  EXPECT_EQ(terminalColours(65536), palette256);
  const std::array<int, 16> ansi16 = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  EXPECT_EQ(terminalColours(16), ansi16);
  const std::array<int, 16> ansi8 = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
  EXPECT_EQ(terminalColours(8), ansi8);
  for (int c : terminalColours(2)) EXPECT_EQ(c, -1);
  // A direct-colour terminal: the colours as RGB, none below 256 (a palette entry there).
  const std::array<int, 16> direct = {0x000100, 0x0001AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  EXPECT_EQ(terminalColours(1 << 24), direct);
  // The user's own palette (0 to 15) is never chosen for a 256-colour terminal.
  for (uint32_t rgb : {0x000000u, 0x808080u, 0xFFFFFFu, 0xC0C0C0u, 0x800000u}) {
    EXPECT_GE(nearestPaletteEntry(rgb), 16) << std::hex << rgb;
  }
  EXPECT_TRUE(isLightColour(kColourRgb[15]));
  EXPECT_TRUE(isLightColour(kColourRgb[7]));
  EXPECT_FALSE(isLightColour(kColourRgb[0]));
  EXPECT_FALSE(isLightColour(kColourRgb[4]));
}

}  // namespace
}  // namespace tavro
