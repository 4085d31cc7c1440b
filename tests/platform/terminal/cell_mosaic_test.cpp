// The cell picture's finer splits: which block characters a terminal gets, the characters of the
// patterns, the two colours a cell chooses, and where the 4:3 picture stands.
#include "platform/terminal/cell_mosaic.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/terminal/terminal_picture.h"

namespace tavro {
namespace {

// What a terminal tells of itself, and the split it should get. A null `term`, `program` or `vte`
// stands for a value not given, while `version` is a string in every row, empty when there is
// none.
struct IdentityCase {
  bool utf8;
  const char* term;
  const char* program;
  const char* vte;
  const char* version;
  CellSymbols expected;
};

// The rows pin which evidence wins. Without UTF-8 even kitty gets blanks; a version text naming
// kitty, foot or WezTerm lifts a plain xterm-256color to sextants; a `vte` of 7000 counts inside
// tmux too. The VTE limit lies above 6003 and no higher than 6400. A terminal nothing is known of
// gets quadrants, not sextants.
const IdentityCase kIdentities[] = {
    {false, "xterm-kitty", nullptr, nullptr, "kitty(0.26.5)", CellSymbols::blanks},
    {true, "xterm-kitty", nullptr, nullptr, "", CellSymbols::sextants},
    {true, "xterm-256color", nullptr, nullptr, "kitty(0.26.5)", CellSymbols::sextants},
    {true, "foot-extra", nullptr, nullptr, "", CellSymbols::sextants},
    {true, "xterm-256color", nullptr, nullptr, "foot(1.13.1)", CellSymbols::sextants},
    {true, "xterm-256color", "WezTerm", nullptr, "", CellSymbols::sextants},
    {true, "xterm-256color", nullptr, nullptr, "WezTerm 20230712", CellSymbols::sextants},
    {true, "xterm-ghostty", nullptr, nullptr, "", CellSymbols::sextants},
    {true, "xterm-256color", nullptr, "6400", "", CellSymbols::sextants},   // VTE 0.64
    {true, "xterm-256color", nullptr, "7600", "", CellSymbols::sextants},   // later
    {true, "xterm-256color", nullptr, "6003", "", CellSymbols::quadrants},  // VTE 0.60
    {true, "xterm-256color", nullptr, "64xx", "", CellSymbols::quadrants},  // not a number
    {true, "tmux-256color", "tmux", "7000", "", CellSymbols::sextants},     // in GNOME Terminal
    {true, "xterm-256color", nullptr, nullptr, "xterm(379)", CellSymbols::quadrants},
    {true, "screen", nullptr, nullptr, "", CellSymbols::quadrants},
    {true, "linux", nullptr, nullptr, "", CellSymbols::halfBlocks},
    {true, nullptr, nullptr, nullptr, "", CellSymbols::quadrants},
};

TEST(CellSymbols, FromTheTerminalsNameVersionAndLocale) {
  for (const IdentityCase& c : kIdentities) {
    const TerminalIdentity id{c.utf8, c.term, c.program, c.vte, c.version};
    EXPECT_EQ(cellSymbolsFor(id), c.expected)
        << (c.term ? c.term : "-") << " " << (c.program ? c.program : "-") << " "
        << (c.vte ? c.vte : "-") << " " << c.version << " utf8 " << c.utf8;
  }
}

TEST(CellSymbols, EveryPatternItsOwnCharacter) {
  struct Known {
    uint8_t pattern;
    char32_t character;
  };
  // Bits go row by row from the upper left: 1 upper left, 2 upper right, 4 lower left, 8 lower
  // right. So 6 is 2 + 4, the rising diagonal, and 9 is 1 + 8, the falling one.
  for (const Known k :
       {Known{0, U' '}, Known{1, U'▘'}, Known{3, U'▀'}, Known{5, U'▌'}, Known{6, U'▞'},
        Known{9, U'▚'}, Known{10, U'▐'}, Known{12, U'▄'}, Known{14, U'▟'}, Known{15, U'█'}}) {
    EXPECT_EQ(quadrantCharacter(k.pattern), k.character) << int(k.pattern);
  }
  // The same bit order over three rows. Patterns 0, 21 (left column), 42 (right column) and 63
  // have characters elsewhere, so the run from U+1FB00 skips them, and the cases stand on both
  // sides of each gap: 20 gives 0x13, 22 gives 0x14, as 21 takes no place; 41 gives 0x27 and 43
  // gives 0x28.
  for (const Known k :
       {Known{0, U' '}, Known{1, U'\U0001FB00'}, Known{20, U'\U0001FB13'}, Known{21, U'▌'},
        Known{22, U'\U0001FB14'}, Known{41, U'\U0001FB27'}, Known{42, U'▐'},
        Known{43, U'\U0001FB28'}, Known{62, U'\U0001FB3B'}, Known{63, U'█'}}) {
    EXPECT_EQ(sextantCharacter(k.pattern), k.character) << int(k.pattern);
  }
  std::set<char32_t> quadrants, sextants;
  for (uint8_t p = 0; p < 16; ++p) quadrants.insert(quadrantCharacter(p));
  for (uint8_t p = 0; p < 64; ++p) sextants.insert(sextantCharacter(p));
  EXPECT_EQ(quadrants.size(), 16u);
  EXPECT_EQ(sextants.size(), 64u);
  // U+1FB00 to U+1FB3B are 60 characters, and with the four others make 64. As the set holds 64
  // different ones, each of these is used exactly once.
  for (const char32_t c : sextants) {
    EXPECT_TRUE(c == U' ' || c == U'█' || c == U'▌' || c == U'▐' || (c >= 0x1FB00 && c <= 0x1FB3B))
        << std::hex << static_cast<uint32_t>(c);
  }
}

// `colours` has the colour of each sub-pixel, `counts` how many of its pixels have each of the
// four colours; both need one entry a sub-pixel. The expected cell is ink, paper, pattern, where a
// set bit shows the ink.
struct ChoiceCase {
  const char* what;
  std::vector<uint8_t> colours;
  std::vector<ColourCounts> counts;
  MosaicCell expected;
};

// In the second row the last sub-pixel is colour 3, which is not kept: it has 10 pixels of colour
// 1 and none of 2, so it joins 1. In the third, colours 1 and 2 have one sub-pixel each, but 2 has
// 64 + 20 = 84 pixels against 64 and is kept beside 3.
const ChoiceCase kChoices[] = {
    {"one colour: paper alone",
     {2, 2, 2, 2},
     {{0, 0, 64, 0}, {0, 0, 64, 0}, {0, 0, 64, 0}, {0, 0, 64, 0}},
     {2, 2, 0}},
    {"the two most sub-pixels; the third goes to the one more of its pixels have",
     {1, 1, 2, 3},
     {{0, 64, 0, 0}, {0, 64, 0, 0}, {0, 0, 64, 0}, {0, 10, 0, 54}},
     {2, 1, 0b0100}},
    {"a tie of sub-pixels goes to the colour with more pixels",
     {1, 2, 3, 3},
     {{0, 64, 0, 0}, {0, 0, 64, 0}, {0, 0, 0, 64}, {0, 0, 20, 44}},
     {2, 3, 0b0010}},
    {"a 2 x 3 checker: the first sub-pixel's colour is the paper",
     {1, 2, 2, 1, 1, 2},
     {{0, 9, 0, 0}, {0, 0, 9, 0}, {0, 0, 9, 0}, {0, 9, 0, 0}, {0, 9, 0, 0}, {0, 0, 9, 0}},
     {2, 1, 0b100110}},
};

TEST(CellMosaic, TwoColoursKeepingTheMostSubPixels) {
  for (const ChoiceCase& c : kChoices) {
    // The function gets bare pointers and one length, taken from `colours`, so a row with fewer
    // `counts` would be read past its end.
    EXPECT_EQ(chooseCell(c.colours.data(), c.counts.data(), static_cast<int>(c.colours.size())),
              c.expected)
        << c.what;
  }
}

// A 320 x 200 picture of `across` x `down` blocks, block k in colour blocks[k]; block j of n
// begins at pixel j * size / n, as the sub-pixels do.
int blockOf(int pixel, int n, int size) {
  // Searching for the last beginning not past the pixel agrees with the rounded-down borders,
  // where pixel * n / size would not. With n = 3 and size = 200 the blocks begin at 0, 66 and 133:
  // pixel 66 is in block 1, but 66 * 3 / 200 is 0.
  int j = 0;
  while (j + 1 < n && (j + 1) * size / n <= pixel) ++j;
  return j;
}
struct BlockPicture {
  BlockPicture(int across, int down, const std::vector<uint8_t>& blocks) : indices(320 * 200) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        indices[static_cast<size_t>(y * 320 + x)] =
            blocks[static_cast<size_t>(blockOf(y, down, 200) * across + blockOf(x, across, 320))];
      }
    }
    frame.width = 320;
    frame.height = 200;
    // The frame points into this object's own vector, so pixels changed later are seen through it.
    // The vector must not be resized, and a copy's frame would still point at the source's pixels.
    frame.indices = indices.data();
    frame.changedRows = {{0, 200}};
    frame.changed = {0, 0, 320, 200};
  }
  std::vector<uint8_t> indices;
  Frame frame;
};

// One cell standing for the whole picture.
PictureLayout oneCell(CellSymbols symbols) {
  PictureLayout l;
  l.columns = l.rows = 1;
  // A height of 2 is still one cell row, as the test using this layout expects a single cell.
  l.width = 1;
  l.height = 2;
  l.symbols = symbols;
  l.textAsCharacters = false;
  return l;
}

TEST(CellMosaic, OneCellOfEachSplitShowsItsBlocks) {
  struct Case {
    CellSymbols symbols;
    int across, down;
    std::vector<uint8_t> blocks;
    PictureCell expected;
  };
  // With quadrants and sextants the first two values are ink and paper, as in `chooseCell`. With
  // half blocks they are the upper and lower halves and the pattern stays 0; with blanks both are
  // the one colour.
  const Case cases[] = {
      {CellSymbols::sextants, 2, 3, {1, 2, 2, 1, 1, 2}, {2, 1, 0, 0b100110}},  // 🬤
      {CellSymbols::sextants, 2, 3, {3, 0, 3, 0, 3, 0}, {0, 3, 0, 0b101010}},  // ▐
      {CellSymbols::quadrants, 2, 2, {1, 1, 1, 2}, {2, 1, 0, 0b1000}},         // ▗
      {CellSymbols::quadrants, 2, 2, {1, 1, 2, 3}, {2, 1, 0, 0b0100}},         // majority 1, then 2
      {CellSymbols::halfBlocks, 1, 2, {3, 1}, {3, 1, 0, 0}},
      {CellSymbols::blanks, 1, 1, {2}, {2, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    const BlockPicture picture(c.across, c.down, c.blocks);
    // A new renderer for each case, so no earlier picture can bear on the result.
    PictureRenderer renderer;
    std::vector<PictureCell> cells;
    ASSERT_TRUE(renderer.render(picture.frame, oneCell(c.symbols), cells));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], c.expected) << cellSymbolsName(c.symbols) << " " << int(c.blocks[0]);
  }
}

// At 80 x 25 in quadrants and sextants a line one pixel wide stays in every cell row it crosses,
// while a lone pixel gives way to the colour around it.
TEST(CellMosaic, StrokesStayDotsGo) {
  for (const CellSymbols symbols : {CellSymbols::quadrants, CellSymbols::sextants}) {
    BlockPicture picture(1, 1, {1});
    // At 67 x 25 cells a quadrant is 2 or 3 pixels wide and 4 high, so a line one pixel wide has
    // at most half of it, and a plain majority of pixels would lose the line.
    for (int y = 0; y < 200; ++y) picture.indices[static_cast<size_t>(y * 320 + 100)] = 2;
    for (int x = 0; x < 320; ++x) picture.indices[static_cast<size_t>(37 * 320 + x)] = 2;
    picture.indices[150 * 320 + 250] = 3;
    const PictureLayout layout = layoutCells(80, 25, symbols);
    PictureRenderer renderer;
    std::vector<PictureCell> cells;
    renderer.render(picture.frame, layout, cells);
    const uint8_t all = symbols == CellSymbols::sextants ? 63 : 15;
    // A colour stored in a cell need not be visible: pattern 0 shows no ink, and the full pattern
    // shows no paper.
    const auto shows = [&](const PictureCell& c, uint8_t colour) {
      return (c.upper == colour && c.pattern != 0) || (c.lower == colour && c.pattern != all);
    };
    int strokeRows = 0, strokeColumns = 0, dots = 0;
    for (int r = 0; r < layout.cellRows(); ++r) {
      bool seen = false;
      for (int x = 0; x < layout.width; ++x) {
        const PictureCell& c = cells[static_cast<size_t>(r * layout.width + x)];
        seen = seen || shows(c, 2);
        dots += shows(c, 3);
      }
      // Only the upright line can reach every cell row, since the level one lies in a single row.
      // The column count below tests the level line in the same way.
      strokeRows += seen;
    }
    for (int x = 0; x < layout.width; ++x) {
      bool seen = false;
      for (int r = 0; r < layout.cellRows(); ++r) {
        seen = seen || shows(cells[static_cast<size_t>(r * layout.width + x)], 2);
      }
      strokeColumns += seen;
    }
    EXPECT_EQ(strokeRows, layout.cellRows()) << cellSymbolsName(symbols);
    EXPECT_EQ(strokeColumns, layout.width) << cellSymbolsName(symbols);
    EXPECT_EQ(dots, 0) << cellSymbolsName(symbols);
  }
}

// The terminal's size in cells and a cell's size in pixels, 0 when not reported, then the place
// and size expected of the picture, in cells.
struct LetterboxCase {
  int columns, rows, cellWidth, cellHeight;
  int left, top, width, cellRows;
  bool text;
};

// For 80 x 25 at 1:2 cells, the height is 50 cell widths, 50 * 4 / 3 is 66.7, so 67 columns, and
// (80 - 67) / 2 leaves 6 at the left. At 10 x 25 pixels full height would need 83 columns, so the
// width rules: 800 * 3 / 4 / 25 is 24 rows.
const LetterboxCase kLetterboxes[] = {
    {80, 25, 0, 0, 6, 0, 67, 25, false},    // the usual terminal: 67 x 25 at 1:2 cells
    {120, 40, 0, 0, 6, 0, 107, 40, false},  // 106.7 to the nearest
    {80, 25, 9, 18, 6, 0, 67, 25, false},   // a reported cell as tall as the guess
    {80, 25, 10, 25, 0, 0, 80, 24, false},  // taller cells: the width fills the terminal
    {80, 25, 10, 12, 20, 0, 40, 25, true},  // cells of the text cells' shape
    {200, 30, 0, 0, 60, 0, 80, 30, false},  // wide and low: black left and right
    {60, 40, 0, 0, 0, 8, 60, 23, false},    // narrow and tall: black above and below
    {1, 1, 0, 0, 0, 0, 0, 0, false},        // too small for a row
    {0, 0, 0, 0, 0, 0, 0, 0, false},
};

TEST(PictureLayout, FourByThreeLetterboxedInTheCells) {
  for (const LetterboxCase& c : kLetterboxes) {
    const PictureLayout l =
        layoutCells(c.columns, c.rows, CellSymbols::sextants, c.cellWidth, c.cellHeight);
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows) + " cell " +
                             std::to_string(c.cellWidth) + "x" + std::to_string(c.cellHeight);
    EXPECT_EQ(l.left, c.left) << size;
    EXPECT_EQ(l.top, c.top) << size;
    EXPECT_EQ(l.width, c.width) << size;
    EXPECT_EQ(l.cellRows(), c.cellRows) << size;
    EXPECT_EQ(l.textAsCharacters, c.text) << size;
    EXPECT_EQ(l.symbols, CellSymbols::sextants);
    EXPECT_LE(l.left + l.width, c.columns) << size;
    EXPECT_LE(l.top + l.cellRows(), c.rows) << size;
    // An empty layout has no shape, and the divisions below would be by zero.
    if (l.width == 0) continue;
    // The shape in the terminal's pixels within half a cell of 4:3 either way.
    const double cw = c.cellWidth > 0 ? c.cellWidth : 1;
    const double ch = c.cellHeight > 0 ? c.cellHeight : 2;
    const double shape = l.width * cw / (l.cellRows() * ch);
    // Rounding one side to whole cells moves it by up to half a cell, which weighs most on the
    // shorter count. The 60 x 40 case uses the whole allowance: 22.5 rows become 23.
    EXPECT_NEAR(shape, 4.0 / 3.0, 4.0 / 3.0 * 0.5 / std::min(l.width, l.cellRows())) << size;
  }
}

}  // namespace
}  // namespace tavro
