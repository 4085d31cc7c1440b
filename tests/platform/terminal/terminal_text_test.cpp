// The text of a reduced picture shown as characters: which cells hold a glyph, where their
// characters land in terminals of several sizes, and that everything else is drawn as before.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "flight/program.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_text_cells.h"
#include "screen/text.h"
#include "support/test_support.h"

namespace tavro {

void PrintTo(const PictureCell& c, std::ostream* os) {
  *os << "{" << int{c.upper} << "," << int{c.lower} << ",U+" << std::hex
      << static_cast<uint32_t>(c.character) << std::dec << "}";
}

namespace {

using testing::pcGlyphs;

bool anyCharacter(char32_t) {
  return true;
}

const GlyphLookup& pcLookup() {
  static const GlyphLookup lookup(pcGlyphs(), anyCharacter);
  return lookup;
}

uint64_t rowsOf(const Glyph& g) {
  uint64_t rows = 0;
  for (const uint8_t bits : g) rows = rows << 8 | bits;
  return rows;
}

// The UTF-8 text of one character, for messages and expectations.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(GlyphLookup, KnowsTheCharactersButNotBlanksBlocksOrRefusedOnes) {
  const GlyphSet& g = pcGlyphs();
  struct Case {
    uint8_t code;
    bool known;
  };
  const Case cases[] = {
      {'A', true},   {'g', true},   {'-', true},   {0x97, true},   // ù
      {0x01, true},                                                // the smiley
      {0x00, false}, {' ', false},  {0xFF, false},                 // blank
      {0xDB, false}, {0xDC, false}, {0xDF, false}, {0xB0, false},  // block elements
  };
  for (const Case& c : cases) {
    const std::optional<uint8_t> code = pcLookup().codeOf(rowsOf(g.glyph[c.code]));
    EXPECT_EQ(code.has_value(), c.known) << std::hex << int{c.code};
    if (code && c.known) {
      EXPECT_EQ(*code, c.code);
    }
  }
  // A locale that writes ASCII only: ù is not known, A still is.
  const GlyphLookup ascii(g, [](char32_t c) { return c < 0x80; });
  EXPECT_FALSE(ascii.codeOf(rowsOf(g.glyph[0x97])).has_value());
  EXPECT_EQ(ascii.codeOf(rowsOf(g.glyph['A'])), std::optional<uint8_t>('A'));
  EXPECT_TRUE(GlyphLookup().empty());
}

TEST(GlyphLookup, AmongCodesOfTheSameGlyphThePrintableAscii) {
  GlyphSet g;
  const Glyph bar = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
  g.glyph[0x05] = bar;  // below, above and between the ASCII one
  g.glyph['|'] = bar;
  g.glyph[0xB3] = bar;
  g.glyph[0x06] = {0x10, 0, 0, 0, 0, 0, 0, 0};
  g.glyph[0xC0] = g.glyph[0x06];  // no ASCII one: the lowest code
  const GlyphLookup lookup(g, anyCharacter);
  EXPECT_EQ(lookup.codeOf(rowsOf(bar)), std::optional<uint8_t>('|'));
  EXPECT_EQ(lookup.codeOf(rowsOf(g.glyph[0x06])), std::optional<uint8_t>(0x06));
}

class TextCellRecognition : public ::testing::Test {
 protected:
  TextCellRecognition() { surface.adapterMode = adapter::kGraphics320; }
  void draw(uint8_t code, int column, int row, uint16_t ink) {
    surface.textColor = ink;
    drawGlyph(surface, pcGlyphs().glyph[code], column + 1, row + 1);
  }
  TextCell at(int column, int row) const {
    FrameMaker frames;
    return recogniseTextCell(frames.take(surface), pcLookup(), column, row);
  }
  DisplaySurface surface;
};

TEST_F(TextCellRecognition, AGlyphInOneInkOnIndexZeroAndNothingElse) {
  draw('A', 0, 0, 3);
  draw(0x97, 39, 24, 1);  // the last cell, in ink 1
  draw('g', 5, 3, 2);
  draw('B', 7, 3, 2);
  setPixel(surface, 8 * 7 + 7, 8 * 3 + 7, 2);  // one pixel more in the same ink: no glyph
  draw('C', 9, 3, 2);
  setPixel(surface, 8 * 9 + 1, 8 * 3 + 1, 1);  // a pixel of a second ink (the glyph is in 2)
  draw('D', 11, 3, 3);
  for (int y = 24; y < 32; ++y) {  // the inverse, index 0 on a solid colour: a picture, not text
    for (int x = 88; x < 96; ++x) setPixel(surface, x, y, pixelAt(surface, x, y) == 0 ? 3 : 0);
  }
  draw(0xDB, 13, 3, 3);  // a solid cell
  draw(' ', 15, 3, 3);

  EXPECT_EQ(at(0, 0), (TextCell{'A', 3}));
  EXPECT_EQ(at(39, 24), (TextCell{0x97, 1}));
  EXPECT_EQ(at(5, 3), (TextCell{'g', 2}));
  for (const int column : {7, 9, 11, 13}) {
    EXPECT_FALSE(at(column, 3).glyph()) << column;
    EXPECT_FALSE(at(column, 3).blank) << column;
  }
  // Blank: a blank glyph, an untouched cell, text in ink 0.
  draw('E', 20, 20, 0);
  for (const auto& [column, row] : {std::pair{15, 3}, std::pair{0, 1}, std::pair{20, 20}}) {
    EXPECT_EQ(at(column, row), (TextCell{0, 0, true})) << column << "," << row;
  }
}

// What a terminal shows of the picture, cell by cell, and the pixels that each of its columns
// and cell rows covers.
struct Shown {
  PictureLayout layout;
  std::vector<PictureCell> cells;
  const PictureCell& at(int x, int r) const {
    return cells[static_cast<size_t>(r * layout.width + x)];
  }
  // The characters of cell row r, blanks for the cells without one.
  std::string text(int r) const {
    std::string out;
    for (int x = 0; x < layout.width; ++x) {
      const char32_t c = at(x, r).character;
      out += c == 0 ? std::string(" ") : utf8(c);
    }
    return out.substr(0, out.find_last_not_of(' ') + 1);
  }
  // Pixels [first, end) of column x, of cell row r.
  std::pair<int, int> columnPixels(int x) const {
    const auto start = [&](int k) { return k * 320 / layout.width; };
    return {start(x), x + 1 < layout.width ? start(x + 1) : 320};
  }
  std::pair<int, int> rowPixels(int r) const {
    const int blocksDown = layout.halfBlocks() ? layout.height : layout.cellRows();
    const auto start = [&](int k) { return (layout.halfBlocks() ? 2 * k : k) * 200 / blocksDown; };
    return {start(r), r + 1 < layout.cellRows() ? start(r + 1) : 200};
  }
  // The first cell row whose first pixel lies in text row j.
  int firstRowOf(int j) const {
    for (int r = 0; r < layout.cellRows(); ++r) {
      if (rowPixels(r).first / 8 == j) return r;
    }
    return -1;
  }
};

Shown render(PictureRenderer& renderer, const VideoState& s, int columns, int rows,
             bool halfBlocks = true) {
  Shown out;
  out.layout = layoutPicture(columns, rows, halfBlocks);
  FrameMaker frames;
  renderer.render(frames.take(s), out.layout, out.cells);
  return out;
}

// The letters of a text: its characters without the blanks.
std::string letters(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// The program's title screen: six lines in index 3 on index 0, background 4 and palette 0.
struct TitleScreen {
  TitleScreen() {
    screen().setScreenMode(ModeArgs::leading(1));
    screen().clearScreen();
    screen().setColors(ColourArgs::leading(4, 0));
    for (std::string_view line : kTitleLines) {
      screen().printText(line);
      screen().endLine();
    }
  }
  Screen& screen() { return h.screen; }
  DisplaySurface& surface() { return h.screen.surface(); }
  // The character printed at text cell (i, j): 0 for a blank.
  static char32_t printed(int i, int j) {
    if (j >= static_cast<int>(kTitleLines.size())) return 0;
    const std::string_view line = kTitleLines[static_cast<size_t>(j)];
    if (i >= static_cast<int>(line.size()) || line[static_cast<size_t>(i)] == ' ') return 0;
    return kCodePage437[static_cast<uint8_t>(line[static_cast<size_t>(i)])];
  }
  testing::HeadlessScreen h;
};

class TitleInTerminal : public ::testing::Test, public TitleScreen {};

struct TitleCase {
  int columns, rows;
  std::vector<int> lineRows;      // the cell row of each title line's characters
  std::vector<int> firstColumns;  // the column of each of the first 7 text columns' character
};

const TitleCase kTitleCases[] = {
    {80, 25, {0, 1, 2, 3, 4, 5}, {0, 2, 4, 6, 8, 10, 12}},        // 2 x 1 cells a text cell
    {120, 40, {0, 2, 3, 5, 6, 8}, {0, 3, 6, 9, 12, 15, 18}},      // 3 x 1 or 2
    {200, 60, {0, 3, 5, 8, 10, 12}, {0, 5, 10, 15, 20, 24, 29}},  // 5 or 4 x 3 or 2
    {160, 50, {0, 2, 4, 6, 8, 10}, {0, 4, 8, 12, 16, 20, 24}},    // 4 x 2
};

TEST_F(TitleInTerminal, EachCharacterInTheFirstCellOfItsTextCellInItsInkOnThePaper) {
  for (const TitleCase& c : kTitleCases) {
    PictureRenderer renderer{pcLookup()};
    const Shown shown = render(renderer, surface(), c.columns, c.rows);
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    for (int j = 0; j < static_cast<int>(kTitleLines.size()); ++j) {
      const int r = c.lineRows[static_cast<size_t>(j)];
      std::string expected;
      for (int i = 0; i < kPictureTextColumns; ++i) {
        if (printed(i, j) != 0) expected += utf8(printed(i, j));
      }
      EXPECT_EQ(letters(shown.text(r)), expected) << size << " line " << j;
      for (int x = 0; x < shown.layout.width; ++x) {
        const PictureCell& cell = shown.at(x, r);
        if (cell.character == 0) {
          EXPECT_EQ(cell, PictureCell{}) << size << " row " << r << " column " << x;
        } else {
          EXPECT_EQ(cell.upper, 3);  // the ink
          EXPECT_EQ(cell.lower, 0);  // the paper
        }
      }
      for (int i = 0; i < static_cast<int>(c.firstColumns.size()); ++i) {
        if (printed(i, j) == 0) continue;
        EXPECT_EQ(shown.at(c.firstColumns[static_cast<size_t>(i)], r).character, printed(i, j))
            << size << " line " << j << " text column " << i;
      }
    }
    // The other cell rows of the title's text rows, and those below, are paper.
    for (int r = 0; r < shown.layout.cellRows(); ++r) {
      if (std::find(c.lineRows.begin(), c.lineRows.end(), r) != c.lineRows.end()) continue;
      for (int x = 0; x < shown.layout.width; ++x) {
        EXPECT_EQ(shown.at(x, r), PictureCell{}) << size << " row " << r << " column " << x;
      }
    }
  }
}

TEST_F(TitleInTerminal, ReadsAsSpacedLettersIn80By25) {
  PictureRenderer renderer{pcLookup()};
  const Shown shown = render(renderer, surface(), 80, 25);
  EXPECT_EQ(shown.text(0), "T a v r o   -   H e l i c o p t e r   m o v i n g");
  EXPECT_EQ(shown.text(1), "P o r t e d   t o   C + +   i n   2 0 2 6");
  EXPECT_EQ(shown.text(2), "C o n t r o l l i :");
  EXPECT_EQ(shown.text(3), "o   -   s i n i s t r a   - -   p   -   d e s t r a");
  EXPECT_EQ(shown.text(4), "q   -   s u   - -   a   -   g i ù");
  EXPECT_EQ(shown.text(5), "x   -   u s c i t a");
  EXPECT_EQ(shown.text(6), "");
}

// Where a terminal column or cell row also covers a text column or row that has no terminal
// cell of its own, it stands for both: it shows the plain picture, and no character.
TEST_F(TitleInTerminal, TooSmallForTheTextGridShowsThePlainPictureThere) {
  struct Small {
    int columns, rows;
    bool someText;  // else every cell stands for more than one text row or column
  };
  for (const Small c :
       {Small{64, 20, true}, Small{100, 15, true}, Small{39, 12, false}, Small{30, 40, false}}) {
    PictureRenderer renderer{pcLookup()};
    PictureRenderer plain;
    const Shown shown = render(renderer, surface(), c.columns, c.rows);
    const Shown before = render(plain, surface(), c.columns, c.rows);
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    ASSERT_GT(shown.layout.width, 0) << size;
    std::vector<bool> ownColumn(kPictureTextColumns), ownRow(kPictureTextRows);
    for (int x = 0; x < shown.layout.width; ++x) ownColumn[shown.columnPixels(x).first / 8] = true;
    for (int r = 0; r < shown.layout.cellRows(); ++r) ownRow[shown.rowPixels(r).first / 8] = true;
    int characters = 0;
    for (int r = 0; r < shown.layout.cellRows(); ++r) {
      const auto [y0, y1] = shown.rowPixels(r);
      bool owned = true;
      for (int j = y0 / 8; j <= (y1 - 1) / 8; ++j) owned = owned && ownRow[j];
      for (int x = 0; x < shown.layout.width; ++x) {
        const auto [x0, x1] = shown.columnPixels(x);
        bool cellOwned = owned;
        for (int i = x0 / 8; i <= (x1 - 1) / 8; ++i) cellOwned = cellOwned && ownColumn[i];
        const PictureCell& cell = shown.at(x, r);
        if (!cellOwned) {
          EXPECT_EQ(cell, before.at(x, r)) << size << " row " << r << " column " << x;
        } else if (cell.character != 0) {
          // A character only ever shows the text cell in which its terminal cell begins.
          EXPECT_EQ(cell.character, printed(x0 / 8, y0 / 8)) << size;
          ++characters;
        }
      }
    }
    EXPECT_EQ(characters > 0, c.someText) << size;
  }
  // 64 x 20: text rows 3 and 4 (pixel rows 24 to 39) share cell row 3, so the lines there, the
  // one with ù among them, are not shown as characters; the lines around them are.
  PictureRenderer renderer{pcLookup()};
  const Shown shown = render(renderer, surface(), 64, 20);
  std::string all;
  for (int r = 0; r < shown.layout.cellRows(); ++r) all += letters(shown.text(r)) + "\n";
  EXPECT_EQ(all, "Tavro-Helicoptermoving\nPortedtoC++in2026\nControlli:\n\nx-uscita\n" +
                     std::string(15, '\n'));
}

// The cells that cover no glyph come out as without text, and every cell of a full-size
// picture; the helicopter below the title among them.
TEST_F(TitleInTerminal, EverythingButTheGlyphsAsBefore) {
  screen().drawMacro(std::string(kLevelMacroA) + std::string(kRotorSuffix));
  setPixel(surface(), 8 * 2 + 7, 8 * 2, 3);  // the n of "Controlli:", one pixel more
  FrameMaker frames;
  const Frame& frame = frames.take(surface());
  ASSERT_FALSE(recogniseTextCell(frame, pcLookup(), 2, 2).glyph());
  struct Case {
    int columns, rows;
    bool halfBlocks;
  };
  for (const Case c : {Case{80, 25, true}, Case{120, 40, true}, Case{200, 60, true},
                       Case{80, 25, false}, Case{320, 100, true}, Case{330, 105, true}}) {
    PictureRenderer withText{pcLookup()};
    PictureRenderer without;
    const Shown shown = render(withText, surface(), c.columns, c.rows, c.halfBlocks);
    const Shown before = render(without, surface(), c.columns, c.rows, c.halfBlocks);
    const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    ASSERT_EQ(shown.cells.size(), before.cells.size()) << size;
    const bool fullSize = shown.layout.width == 320 && c.halfBlocks;
    int characters = 0;
    for (int r = 0; r < shown.layout.cellRows(); ++r) {
      const auto [y0, y1] = shown.rowPixels(r);
      for (int x = 0; x < shown.layout.width; ++x) {
        const auto [x0, x1] = shown.columnPixels(x);
        bool coversGlyph = false;
        for (int j = y0 / 8; j <= (y1 - 1) / 8; ++j) {
          for (int i = x0 / 8; i <= (x1 - 1) / 8; ++i) {
            coversGlyph = coversGlyph || recogniseTextCell(frame, pcLookup(), i, j).glyph();
          }
        }
        characters += shown.at(x, r).character != 0 ? 1 : 0;
        if (fullSize || !coversGlyph) {
          EXPECT_EQ(shown.at(x, r), before.at(x, r)) << size << " row " << r << " column " << x;
        }
      }
    }
    EXPECT_EQ(characters == 0, fullSize) << size;
    if (!fullSize) {
      // The n is a picture as before, between characters.
      const int r = shown.firstRowOf(2);
      EXPECT_EQ(letters(shown.text(r)), "Cotrolli:") << size;
      bool seen = false;
      for (int x = 0; x < shown.layout.width; ++x) {
        seen = seen || (shown.columnPixels(x).first / 8 == 2 && shown.at(x, r) != PictureCell{});
      }
      EXPECT_TRUE(seen) << size;
    }
  }
}

// Working only on the rows that changed gives what working out every cell gives, as text cells
// become glyphs, stop being glyphs and are cleared.
TEST_F(TitleInTerminal, RowsWorkedOutAgainAsTheTextChanges) {
  struct Step {
    const char* what;
    std::function<void(TitleScreen&)> change;
  };
  const Step steps[] = {
      {"nothing", nullptr},
      {"a pixel more on a letter's last row",
       [](TitleScreen& t) { setPixel(t.surface(), 8 * 3 + 7, 8 * 1 + 7, 3); }},
      {"the pixel taken off again",
       [](TitleScreen& t) { setPixel(t.surface(), 8 * 3 + 7, 8 * 1 + 7, 0); }},
      {"a line printed over row 3",
       [](TitleScreen& t) {
         t.surface().textCursor = {3, 1};
         t.screen().printText("Altro");
       }},
      {"a stroke across the title's rows",
       [](TitleScreen& t) { t.screen().plotLine(100, 0, 100, 60, 2); }},
      {"the helicopter", [](TitleScreen& t) { t.screen().drawMacro(kLevelMacroA); }},
      {"the screen cleared", [](TitleScreen& t) { t.screen().clearScreen(); }},
  };
  for (const TitleCase& c : kTitleCases) {
    TitleScreen title;
    PictureRenderer renderer{pcLookup()};
    Shown kept;         // the same cells from one render to the next, as the backend keeps them
    FrameMaker frames;  // and the frames, as the backend takes them
    kept.layout = layoutPicture(c.columns, c.rows, true);
    renderer.render(frames.take(title.surface()), kept.layout, kept.cells);
    for (const Step& step : steps) {
      if (step.change) step.change(title);
      const bool changed = renderer.render(frames.take(title.surface()), kept.layout, kept.cells);
      PictureRenderer anew{pcLookup()};
      const Shown all = render(anew, title.surface(), c.columns, c.rows);
      EXPECT_EQ(kept.cells, all.cells) << c.columns << "x" << c.rows << " after " << step.what;
      EXPECT_EQ(changed, step.change != nullptr) << step.what;
    }
  }
}

// The cells that a change reaches, worked out alone, give what working out every cell gives:
// random rectangles, pixels, lines and letters over the title, in every split and in layouts
// with and without the text as characters, full size and with blocks narrower than a pixel.
// The cells of rows the renderer did not redo are the ones the backend leaves as they stand; a
// redone span begins and ends with a changed cell, and a render that changed no cell says so.
TEST_F(TitleInTerminal, ChangesWorkedOutWhereTheyReachGiveTheWholePicture) {
  struct LayoutCase {
    const char* what;
    PictureLayout layout;
  };
  const LayoutCase layouts[] = {
      {"full size", layoutPicture(320, 100, true)},
      {"half blocks 80x25, text", layoutPicture(80, 25, true)},
      {"half blocks 200x60, text", layoutPicture(200, 60, true)},
      {"one colour a cell", layoutPicture(80, 25, false)},
      {"quadrants 80x25", layoutCells(80, 25, CellSymbols::quadrants)},
      {"quadrants 200x60", layoutCells(200, 60, CellSymbols::quadrants)},
      {"quadrants 300x100", layoutCells(300, 100, CellSymbols::quadrants)},
      {"sextants 80x25", layoutCells(80, 25, CellSymbols::sextants)},
      {"sextants, text", layoutCells(80, 25, CellSymbols::sextants, 10, 12)},
  };
  std::mt19937 random(20261226);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (const LayoutCase& c : layouts) {
    TitleScreen title;
    PictureRenderer renderer{pcLookup()};
    FrameMaker frames;
    std::vector<PictureCell> kept;
    renderer.render(frames.take(title.surface()), c.layout, kept);
    for (int step = 0; step < 120; ++step) {
      const int x = below(320);
      const int y = below(200);
      switch (below(4)) {
        case 0:  // a rectangle of random pixels, as the rotor turns
          for (int j = y; j < std::min(y + 1 + below(12), 200); ++j) {
            for (int i = x; i < std::min(x + 1 + below(24), 320); ++i) {
              setPixel(title.surface(), i, j, static_cast<uint8_t>(below(4)));
            }
          }
          break;
        case 1:
          setPixel(title.surface(), x, y, static_cast<uint8_t>(below(4)));
          break;
        case 2:
          title.screen().plotLine(x, y, below(320), below(200), below(4));
          break;
        default:
          title.surface().textCursor = {static_cast<int16_t>(below(6) + 1),
                                        static_cast<int16_t>(below(40) + 1)};
          title.screen().printText(below(2) == 0 ? "A" : " ");
      }
      const std::vector<PictureCell> before = kept;
      const bool changed = renderer.render(frames.take(title.surface()), c.layout, kept);
      PictureRenderer anew{pcLookup()};
      FrameMaker fresh;
      std::vector<PictureCell> all;
      anew.render(fresh.take(title.surface()), c.layout, all);
      ASSERT_EQ(kept, all) << c.what << ", step " << step;
      ASSERT_EQ(changed, kept != before) << c.what << ", step " << step;
      for (int r = 0; r < c.layout.cellRows(); ++r) {
        const CellSpan span = renderer.redone(r);
        const auto at = [&](int i) { return static_cast<size_t>(r * c.layout.width + i); };
        for (int i = 0; i < c.layout.width; ++i) {
          if (i < span.first || i >= span.end) {
            ASSERT_EQ(kept[at(i)], before[at(i)]) << c.what;
          }
        }
        if (span.empty()) continue;
        ASSERT_NE(kept[at(span.first)], before[at(span.first)]) << c.what << ", row " << r;
        ASSERT_NE(kept[at(span.end - 1)], before[at(span.end - 1)]) << c.what << ", row " << r;
      }
    }
  }
}

// A pixel changed in the middle of the picture has only the cells around it worked out again.
TEST_F(TitleInTerminal, OnePixelRedoesOnlyTheCellsAroundIt) {
  for (const CellSymbols symbols :
       {CellSymbols::halfBlocks, CellSymbols::quadrants, CellSymbols::sextants}) {
    const PictureLayout layout = layoutCells(200, 60, symbols);
    PictureRenderer renderer{pcLookup()};
    FrameMaker frames;
    std::vector<PictureCell> cells;
    renderer.render(frames.take(surface()), layout, cells);
    setPixel(surface(), 160, 150, 2);
    ASSERT_TRUE(renderer.render(frames.take(surface()), layout, cells));
    int redone = 0;
    int rows = 0;
    for (int r = 0; r < layout.cellRows(); ++r) {
      const CellSpan span = renderer.redone(r);
      EXPECT_LE(span.end - span.first, 3) << cellSymbolsName(symbols) << " row " << r;
      redone += span.end - span.first;
      rows += !span.empty();
    }
    EXPECT_GE(redone, 1) << cellSymbolsName(symbols);
    EXPECT_LE(rows, 3) << cellSymbolsName(symbols);
    setPixel(surface(), 160, 150, 0);
  }
}

// Pixels that change but leave every cell as it was (a pixel moved within its block, a stroke
// turning within the cells that show it, as the rotor does) redo no cell.
TEST_F(TitleInTerminal, PixelsThatLeaveTheCellsAsTheyWereRedoNone) {
  const PictureLayout layout = layoutCells(80, 25, CellSymbols::quadrants);  // blocks of 4 rows
  PictureRenderer renderer{pcLookup()};
  FrameMaker frames;
  std::vector<PictureCell> cells;
  setPixel(surface(), 161, 148, 2);
  renderer.render(frames.take(surface()), layout, cells);
  const std::vector<PictureCell> before = cells;
  setPixel(surface(), 161, 148, 0);
  setPixel(surface(), 161, 149, 2);
  EXPECT_FALSE(renderer.render(frames.take(surface()), layout, cells));
  EXPECT_EQ(cells, before);
  for (int r = 0; r < layout.cellRows(); ++r) EXPECT_TRUE(renderer.redone(r).empty()) << r;
}

}  // namespace
}  // namespace tavro
