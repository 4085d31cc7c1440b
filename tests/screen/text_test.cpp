// Text output at the text cursor: glyph cells on the four-colour screen, the fit test, the wrap,
// the pending scroll, the bottom row; character cells in the text modes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flight/program.h"
#include "screen/text.h"
#include "support/test_support.h"

namespace tavro {
namespace {

using testing::HeadlessScreen;
using testing::pcGlyphs;
using Picture = std::array<uint8_t, kPixelBytes + kPixelSlack>;

const Glyph& glyphOf(uint8_t code) {
  return pcGlyphs().glyph[code];
}

// The cell at (column, row) shows `glyph` opaquely: ink in `colour`, index 0 elsewhere.
::testing::AssertionResult cellShows(const DisplaySurface& s, const Glyph& glyph, int column,
                                     int row, uint8_t colour = 3) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inked = (glyph[static_cast<size_t>(y)] >> (7 - x)) & 1;
      const int px = 8 * (column - 1) + x;
      const int py = 8 * (row - 1) + y;
      const uint8_t expected = inked ? colour : 0;
      if (pixelAt(s, px, py) != expected) {
        return ::testing::AssertionFailure()
               << "cell (column " << column << ", row " << row << ") pixel (" << px << ", " << py
               << ") is " << int{pixelAt(s, px, py)} << ", not " << int{expected};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Pixel rows [from, to) of the picture equal rows [from + shift, to + shift) of `before`.
::testing::AssertionResult rowsMatch(const DisplaySurface& s, const Picture& before, int from,
                                     int to, int shift = 0) {
  for (int y = from; y < to; ++y) {
    for (int b = 0; b < kBytesPerRow; ++b) {
      const uint8_t now = s.pixels[static_cast<size_t>(y * kBytesPerRow + b)];
      const uint8_t was = before[static_cast<size_t>((y + shift) * kBytesPerRow + b)];
      if (now != was) {
        return ::testing::AssertionFailure()
               << "pixel row " << y << " byte " << b << " is " << int{now} << ", not " << int{was}
               << " (row " << y + shift << " before)";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult rowsBlank(const DisplaySurface& s, int from, int to) {
  Picture zero{};
  return rowsMatch(s, zero, from, to, -from);
}

// A picture in which every byte of the 200 rows differs from its neighbours above and below.
void fillPattern(DisplaySurface& s) {
  for (int i = 0; i < kPixelBytes; ++i) {
    s.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i / kBytesPerRow * 7 + i % 13 + 1);
  }
}

// A text of n different characters (letters and digits), for seeing where each one went.
std::string lettering(size_t n, char first = 'A') {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  const size_t start = kAlphabet.find(first);
  for (size_t k = 0; k < n; ++k) text += kAlphabet[(start + k) % kAlphabet.size()];
  return text;
}

class TextOnPicture : public ::testing::Test {
 protected:
  void SetUp() override { screen.setScreenMode(ModeArgs::leading(1)); }
  DisplaySurface& surface() { return screen.surface(); }
  TextCursor& cursor() { return screen.surface().textCursor; }

  HeadlessScreen h;
  Screen& screen = h.screen;
};

// A run of characters on one row.
struct Segment {
  int row;
  int column;
  int count;
};
struct FitCase {
  const char* name;
  TextCursor start;
  size_t length;
  std::vector<Segment> segments;  // where the characters land, in order
  TextCursor after;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class FitAndWrap : public TextOnPicture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitAndWrap, CharactersLandInTheirCellsAndNowhereElse) {
  const FitCase& c = GetParam();
  cursor() = c.start;
  const std::string text = lettering(c.length);
  const size_t before = h.platform.bytesWritten();
  screen.printText(text);
  EXPECT_EQ(cursor(), c.after) << cursor().row << "," << cursor().column;
  EXPECT_EQ(h.platform.bytesWritten() - before, 16 * c.length);

  // Every character in its cell; every pixel outside those cells still 0.
  DisplaySurface expectedBlank = surface();
  size_t k = 0;
  for (const Segment& seg : c.segments) {
    for (int i = 0; i < seg.count; ++i, ++k) {
      const int column = seg.column + i;
      EXPECT_TRUE(cellShows(surface(), glyphOf(static_cast<uint8_t>(text[k])), column, seg.row));
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
          setPixel(expectedBlank, 8 * (column - 1) + x, 8 * (seg.row - 1) + y, 0);
      }
    }
  }
  EXPECT_EQ(k, c.length);
  EXPECT_TRUE(rowsBlank(expectedBlank, 0, kScreenHeight));
}

INSTANTIATE_TEST_SUITE_P(
    Text, FitAndWrap,
    ::testing::Values(
        FitCase{"TenAtColumn35StartTheNextRow", {5, 35}, 10, {{6, 1, 10}}, {6, 11}},
        FitCase{"FortyOneAtColumn35WrapAfterSix", {5, 35}, 41, {{5, 35, 6}, {6, 1, 35}}, {6, 36}},
        FitCase{"SixAtColumn35FillTheRow", {5, 35}, 6, {{5, 35, 6}}, {6, 1}},
        FitCase{"SevenAtColumn35StartTheNextRow", {5, 35}, 7, {{6, 1, 7}}, {6, 8}},
        FitCase{"FortyOnRow3LeaveTheCursorOnRow4", {3, 1}, 40, {{3, 1, 40}}, {4, 1}},
        FitCase{"FortyAtColumn2StartTheNextRow", {5, 2}, 40, {{6, 1, 40}}, {7, 1}},
        FitCase{
            "EightyStartWhereTheCursorIs", {5, 2}, 80, {{5, 2, 39}, {6, 1, 40}, {7, 1, 1}}, {7, 2}},
        FitCase{"OneAtColumn40", {1, 40}, 1, {{1, 40, 1}}, {2, 1}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(TextOnPicture, FortyCharactersThenEndLineLeaveAnEmptyRow) {
  cursor() = {3, 1};
  screen.printText(lettering(40));
  screen.endLine();
  EXPECT_EQ(cursor(), (TextCursor{5, 1}));
  EXPECT_TRUE(rowsBlank(surface(), 24, kScreenHeight));  // row 4 and below untouched
}

TEST_F(TextOnPicture, EndLineMovesToTheNextRowWithoutDrawing) {
  cursor() = {3, 17};
  screen.endLine();
  EXPECT_EQ(cursor(), (TextCursor{4, 1}));
  EXPECT_TRUE(rowsBlank(surface(), 0, kScreenHeight));
}

TEST_F(TextOnPicture, EmptyTextChangesNothing) {
  cursor() = {5, 35};  // the fit test does not apply to an empty text
  const size_t before = h.platform.bytesWritten();
  screen.printText("");
  EXPECT_EQ(cursor(), (TextCursor{5, 35}));
  EXPECT_EQ(h.platform.bytesWritten(), before);
  EXPECT_TRUE(rowsBlank(surface(), 0, kScreenHeight));
}

// endLine on row 24, and from row 25: one scroll of rows 1 to 24, row 25 left alone.
class EndLineAtTheBottom : public TextOnPicture, public ::testing::WithParamInterface<int16_t> {};

TEST_P(EndLineAtTheBottom, ScrollsTheTextAreaAndLeavesRow25) {
  fillPattern(surface());
  const Picture before = surface().pixels;
  surface().lastPoint = {12, 34};
  cursor() = {GetParam(), 5};
  const size_t written = h.platform.bytesWritten();
  screen.endLine();
  EXPECT_TRUE(rowsMatch(surface(), before, 0, 184, 8));
  EXPECT_TRUE(rowsBlank(surface(), 184, 192));
  EXPECT_TRUE(rowsMatch(surface(), before, 192, 200));
  EXPECT_EQ(cursor(), (TextCursor{24, 1}));
  EXPECT_EQ(surface().lastPoint, (Point{12, 34}));
  EXPECT_EQ(h.platform.bytesWritten() - written, size_t{192 * kBytesPerRow});
}

INSTANTIATE_TEST_SUITE_P(Text, EndLineAtTheBottom, ::testing::Values(int16_t{24}, int16_t{25}));

// Forty characters on row 24 leave the scroll pending; what comes next decides.
struct PendingCase {
  const char* name;
  std::function<void(Screen&)> next;
  int scrolls;
  std::string row23;  // after two scrolls: what row 23 shows from column 1
  std::string row24;  // after a scroll: what row 24 shows from column 1
  TextCursor after;
};

void PrintTo(const PendingCase& c, std::ostream* os) {
  *os << c.name;
}

class PendingScroll : public TextOnPicture, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingScroll, ScrollsOnlyWhenMoreTextOrALineEndComes) {
  const PendingCase& c = GetParam();
  fillPattern(surface());
  const Picture before = surface().pixels;
  cursor() = {24, 1};
  const std::string line = lettering(40);
  screen.printText(line);
  EXPECT_EQ(cursor(), (TextCursor{24, 0}));
  c.next(screen);
  EXPECT_EQ(cursor(), c.after) << cursor().row << "," << cursor().column;

  // The pattern above moved up by `scrolls` rows, the line with it; the rows below it show
  // what came after, blank where nothing did.
  const int lineRow = 24 - c.scrolls;
  EXPECT_TRUE(rowsMatch(surface(), before, 0, 8 * (lineRow - 1), 8 * c.scrolls));
  const auto expectRow = [&](int row, const std::string& text) {
    for (int column = 1; column <= 40; ++column) {
      const auto k = static_cast<size_t>(column - 1);
      const Glyph g = k < text.size() ? glyphOf(static_cast<uint8_t>(text[k])) : Glyph{};
      EXPECT_TRUE(cellShows(surface(), g, column, row));
    }
  };
  expectRow(lineRow, line);
  if (c.scrolls == 2) expectRow(23, c.row23);
  if (c.scrolls >= 1) expectRow(24, c.row24);
  EXPECT_TRUE(rowsMatch(surface(), before, 192, 200));
}

INSTANTIATE_TEST_SUITE_P(
    Text, PendingScroll,
    ::testing::Values(
        PendingCase{"NothingMore", [](Screen&) {}, 0, "", "", {24, 0}},
        PendingCase{
            "EmptyTextKeepsItPending", [](Screen& s) { s.printText(""); }, 0, "", "", {24, 0}},
        PendingCase{"TextScrollsFirst", [](Screen& s) { s.printText("X"); }, 1, "", "X", {24, 2}},
        PendingCase{"EndLineScrollsTwice", [](Screen& s) { s.endLine(); }, 2, "", "", {24, 1}},
        PendingCase{"EmptyTextThenEndLine",
                    [](Screen& s) {
                      s.printText("");
                      s.endLine();
                    },
                    2,
                    "",
                    "",
                    {24, 1}},
        PendingCase{"FortyMoreScrollOnceAndPendAgain",
                    [](Screen& s) { s.printText(lettering(40, 'a')); },
                    1,
                    "",
                    lettering(40, 'a'),
                    {24, 0}},
        PendingCase{"FortyOneMoreScrollTwice",
                    [](Screen& s) { s.printText(lettering(41, 'a')); },
                    2,
                    lettering(40, 'a'),
                    lettering(41, 'a').substr(40),
                    {24, 2}}),
    [](const auto& c) { return std::string(c.param.name); });

// From row 25 a wrap comes back to row 24: at once when more text follows, else pending.
TEST_F(TextOnPicture, WrapFromRow25ComesBackToRow24) {
  fillPattern(surface());
  const Picture before = surface().pixels;
  cursor() = {25, 39};
  screen.printText("AB");
  EXPECT_EQ(cursor(), (TextCursor{24, 0}));
  EXPECT_TRUE(rowsMatch(surface(), before, 0, 192));  // nothing scrolled yet
  EXPECT_TRUE(cellShows(surface(), glyphOf('A'), 39, 25));
  EXPECT_TRUE(cellShows(surface(), glyphOf('B'), 40, 25));

  // A whole row on row 25, and one more character: the scroll comes between them and leaves
  // row 25 as it was drawn.
  fillPattern(surface());
  const Picture beforeLong = surface().pixels;
  cursor() = {25, 1};
  const std::string text = lettering(41);
  screen.printText(text);
  EXPECT_EQ(cursor(), (TextCursor{24, 2}));
  EXPECT_TRUE(rowsMatch(surface(), beforeLong, 0, 184, 8));
  EXPECT_TRUE(cellShows(surface(), glyphOf(static_cast<uint8_t>(text[40])), 1, 24));
  for (int column = 2; column <= 40; ++column) {
    EXPECT_TRUE(cellShows(surface(), Glyph{}, column, 24));
  }
  for (int column = 1; column <= 40; ++column) {
    EXPECT_TRUE(cellShows(surface(),
                          glyphOf(static_cast<uint8_t>(text[static_cast<size_t>(column - 1)])),
                          column, 25));
  }
}

// The fit test on row 25 ends the line there first: back to row 24, after a scroll.
TEST_F(TextOnPicture, FitTestOnRow25ScrollsFirst) {
  fillPattern(surface());
  const Picture before = surface().pixels;
  cursor() = {25, 40};
  screen.printText("CD");
  EXPECT_EQ(cursor(), (TextCursor{24, 3}));
  EXPECT_TRUE(rowsMatch(surface(), before, 0, 184, 8));
  EXPECT_TRUE(cellShows(surface(), glyphOf('C'), 1, 24));
  EXPECT_TRUE(cellShows(surface(), glyphOf('D'), 2, 24));
  EXPECT_TRUE(rowsMatch(surface(), before, 192, 200));
}

TEST_F(TextOnPicture, NoByteHasAControlMeaning) {
  const std::string text("A\rB\n\a\t\b\x1b\x7f\0Z", 11);
  cursor() = {2, 1};
  screen.printText(text);
  EXPECT_EQ(cursor(), (TextCursor{2, 12}));
  for (size_t k = 0; k < text.size(); ++k) {
    EXPECT_TRUE(
        cellShows(surface(), glyphOf(static_cast<uint8_t>(text[k])), static_cast<int>(k) + 1, 2));
  }
}

TEST_F(TextOnPicture, Byte97IsTheUWithGrave) {
  ASSERT_NE(glyphOf(0x97), glyphOf('u'));
  screen.printText("gi\x97");
  EXPECT_TRUE(cellShows(surface(), glyphOf(0x97), 3, 1));
}

// Cells are opaque: a stroke under a glyph survives only where the glyph has ink.
TEST_F(TextOnPicture, GlyphReplacesWhatWasInItsCell) {
  for (int x = 0; x < 24; ++x) {
    setPixel(surface(), x, 3, 2);          // a horizontal stroke through three cells
    setPixel(surface(), 8 + x / 3, x, 1);  // and a steep one down through the cell
  }
  const DisplaySurface before = surface();
  cursor() = {1, 2};
  screen.printText("A");
  EXPECT_TRUE(cellShows(surface(), glyphOf('A'), 2, 1));
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      if (x >= 8 && x < 16 && y < 8) continue;
      EXPECT_EQ(pixelAt(surface(), x, y), pixelAt(before, x, y)) << x << "," << y;
    }
  }
}

// Text is drawn in textColor AND colorMask; it ignores the graphics window and lastPoint.
class TextColour : public TextOnPicture, public ::testing::WithParamInterface<int> {};

TEST_P(TextColour, InkTakesTheTextColour) {
  ColourArgs third;
  third.value[2] = static_cast<int16_t>(GetParam());
  third.presence = 1;
  screen.setColors(third);
  surface().graphicsWindow = {100, 200, 100, 150};
  surface().lastPoint = {-5, 7};
  screen.printText("\x01W");
  const auto colour = static_cast<uint8_t>(GetParam() & 3);
  EXPECT_TRUE(cellShows(surface(), glyphOf(0x01), 1, 1, colour));
  EXPECT_TRUE(cellShows(surface(), glyphOf('W'), 2, 1, colour));
  EXPECT_EQ(surface().lastPoint, (Point{-5, 7}));
}

INSTANTIATE_TEST_SUITE_P(Text, TextColour, ::testing::Values(0, 1, 2, 3, 6));

// The six title lines after a clear and the title colours: rows 1 to 6 from column 1, nothing
// else on the screen, the cursor at row 7, column 1.
TEST_F(TextOnPicture, TitleLinesFillTheirRows) {
  screen.clearScreen();
  screen.setColors(ColourArgs::leading(4, 0));
  for (std::string_view line : kTitleLines) {
    screen.printText(line);
    screen.endLine();
  }
  EXPECT_EQ(cursor(), (TextCursor{7, 1}));
  EXPECT_EQ(surface().lastPoint, (Point{160, 100}));

  const std::array<size_t, 6> lengths = {25, 21, 10, 26, 17, 10};
  DisplaySurface expectedBlank = surface();
  for (size_t r = 0; r < kTitleLines.size(); ++r) {
    const std::string_view line = kTitleLines[r];
    ASSERT_EQ(line.size(), lengths[r]);
    const int row = static_cast<int>(r) + 1;
    for (size_t k = 0; k < line.size(); ++k) {
      const int column = static_cast<int>(k) + 1;
      EXPECT_TRUE(cellShows(surface(), glyphOf(static_cast<uint8_t>(line[k])), column, row));
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
          setPixel(expectedBlank, 8 * (column - 1) + x, 8 * (row - 1) + y, 0);
      }
    }
  }
  EXPECT_EQ(static_cast<uint8_t>(kTitleLines[4].back()), 0x97);
  EXPECT_TRUE(cellShows(surface(), glyphOf(0x97), 17, 5));
  EXPECT_TRUE(rowsBlank(expectedBlank, 0, kScreenHeight));
}

// A cursor that no operation leaves is brought onto the grid before anything is drawn.
TEST_F(TextOnPicture, CursorOffTheGridComesToTheNearestCell) {
  cursor() = {30, 60};
  screen.printText("A");  // from (25, 40): the wrap after it leaves a scroll pending
  EXPECT_TRUE(cellShows(surface(), glyphOf('A'), 40, 25));
  EXPECT_EQ(cursor(), (TextCursor{24, 0}));

  cursor() = {-3, -7};
  screen.printText("C");
  EXPECT_TRUE(cellShows(surface(), glyphOf('C'), 1, 1));
  EXPECT_EQ(cursor(), (TextCursor{1, 2}));
}

// The steps on their own.
TEST_F(TextOnPicture, DrawGlyphWritesTwoWholeBytesOfEightRows) {
  fillPattern(surface());
  const Picture before = surface().pixels;
  EXPECT_EQ(drawGlyph(surface(), glyphOf(0xDB), 40, 25), 16u);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int b = 0; b < kBytesPerRow; ++b) {
      const auto i = static_cast<size_t>(y * kBytesPerRow + b);
      const bool inCell = y >= 192 && b >= 78;
      EXPECT_EQ(surface().pixels[i], inCell ? 0xFF : before[i]) << y << "," << b;
    }
  }
  EXPECT_EQ(surface().pixels[kPixelBytes], 0);  // nothing past the picture
}

TEST(TextInTextMode, CharactersGoIntoTheCellsWithTheAttribute) {
  HeadlessScreen h;  // 80-column colour text, as found at start
  Screen& screen = h.screen;
  DisplaySurface& s = screen.surface();
  screen.setColors(ColourArgs::leading(14, 1));
  const uint16_t attribute = 0x1E00;
  screen.printText("Hi\x97");
  EXPECT_EQ(s.textCells[0], attribute | 'H');
  EXPECT_EQ(s.textCells[1], attribute | 'i');
  EXPECT_EQ(s.textCells[2], attribute | 0x97);
  EXPECT_EQ(s.textCursor, (TextCursor{1, 4}));

  // The fit test and the wrap use the 80 columns.
  s.textCursor = {3, 75};
  screen.printText(lettering(10));
  EXPECT_EQ(s.textCells[3 * 80], attribute | 'A');
  EXPECT_EQ(s.textCursor, (TextCursor{4, 11}));
  Picture zero{};
  EXPECT_EQ(s.pixels, zero);
}

TEST(TextInTextMode, ScrollsRows1To24AndLeavesRow25) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  DisplaySurface& s = screen.surface();
  for (size_t i = 0; i < s.textCells.size(); ++i) s.textCells[i] = static_cast<uint16_t>(i);
  const auto before = s.textCells;
  s.textCursor = {24, 1};
  screen.printText(lettering(80));
  EXPECT_EQ(s.textCursor, (TextCursor{24, 0}));
  EXPECT_EQ(s.textCells[23 * 80], 0x0700 | 'A');
  screen.endLine();  // the pending scroll, then the line end's own
  EXPECT_EQ(s.textCursor, (TextCursor{24, 1}));
  for (size_t i = 0; i < 21 * 80; ++i) EXPECT_EQ(s.textCells[i], before[i + 2 * 80]) << i;
  EXPECT_EQ(s.textCells[21 * 80], 0x0700 | 'A');
  for (size_t i = 22 * 80; i < 24 * 80; ++i) EXPECT_EQ(s.textCells[i], 0x0720) << i;
  for (size_t i = 24 * 80; i < 25 * 80; ++i) EXPECT_EQ(s.textCells[i], before[i]) << i;
}

TEST(TextIn640Mode, IsRefused) {
  HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(2));
  for (const auto& op : std::vector<std::function<void(Screen&)>>{
           [](Screen& s) { s.printText("A"); }, [](Screen& s) { s.printText(""); },
           [](Screen& s) { s.endLine(); }}) {
    try {
      op(h.screen.at(77));
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), error::kIllegalCall);
      EXPECT_EQ(e.place(), 77);
    }
  }
  EXPECT_EQ(h.screen.surface().textCursor, (TextCursor{1, 1}));
}

}  // namespace
}  // namespace tavro
