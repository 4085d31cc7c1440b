// Display modes, colours and clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <functional>
#include <limits>

#include "pc/bits.h"
#include "support/test_support.h"

namespace tavro {
namespace {

using testing::errorOf;
using testing::HeadlessScreen;

// Reads every visible position through pixelAt and stops at the first mismatch. Buffer bytes that
// belong to no pixel are not looked at, so the clearing test checks those itself.
bool allPixels(const DisplaySurface& s, uint8_t index) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (pixelAt(s, x, y) != index) return false;
    }
  }
  return true;
}

// Pins the state before any mode or colour call, which later tests build on: a scale of 4 and an
// angle of 0 are the macro defaults, and attribute 7 is colour 7 on background 0.
TEST(StartUp, DisplayFoundAtStartIsEightyColumnColourText) {
  HeadlessScreen h;
  const DisplaySurface& s = h.screen.surface();
  EXPECT_EQ(s.adapterMode, adapter::kText80);
  EXPECT_EQ(s.startMode, adapter::kText80);
  EXPECT_EQ(s.screenMode, 0);
  EXPECT_EQ(s.drawColor, 0);
  EXPECT_EQ(s.macro.scale, 4);
  EXPECT_EQ(s.macro.angleDegrees, 0);
  EXPECT_EQ(s.textAttribute, 7);
  EXPECT_FALSE(s.keyLineShown);
  EXPECT_EQ(s.textCursor, (TextCursor{1, 1}));
}

// With the colour switch left out, mode 1 entered from text ends in the Mono adapter mode. An
// explicit switch of 0 gives kGraphics320 instead, so absent and 0 are different requests.
TEST(SetScreenMode, ModeOneAloneFromTextSelectsColourSignalOff) {
  HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  const DisplaySurface& s = h.screen.surface();
  EXPECT_EQ(s.adapterMode, adapter::kGraphics320Mono);
  EXPECT_TRUE(s.colorBurstOff);
  EXPECT_TRUE(allPixels(s, 0));
  EXPECT_EQ(s.backgroundColor, 0);
  EXPECT_EQ(s.paletteSelect, 1);
  EXPECT_TRUE(s.brightPalette);
  EXPECT_EQ(s.lastPoint, (Point{160, 100}));
  EXPECT_EQ(s.textCursor, (TextCursor{1, 1}));
  EXPECT_EQ(s.drawColor, 3);
  EXPECT_EQ(s.textColor, 3);
  EXPECT_EQ(s.colorMask, 3);
  EXPECT_EQ(s.graphicsWindow, (Window{0, 319, 0, 199}));
  // The bit patterns are compared so that a difference in the last place also fails: 0x3F555555 is
  // the float nearest 5/6 and 0x3F99999A the one nearest 6/5.
  EXPECT_EQ(bitCast<uint32_t>(s.aspectXtoY), 0x3F555555u);
  EXPECT_EQ(bitCast<uint32_t>(s.aspectYtoX), 0x3F99999Au);
  // Light cyan, light red and bright white on black.
  EXPECT_EQ(shownColours(s), (std::array<uint8_t, 4>{0, 11, 12, 15}));
}

// The second call leads to the adapter mode already in force, so the picture, text cursor,
// background and palette stay. The last point, drawing colour, text colour and macro angle go back
// to their defaults all the same.
TEST(SetScreenMode, SameAdapterModeKeepsPictureAndColoursButResetsDrawingState) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  screen.setScreenMode(ModeArgs::leading(1));
  // Background 4 and palette 0 differ from the 0 and 1 that a real mode change sets, so the checks
  // below can tell kept colours from reset ones.
  screen.setColors(ColourArgs::leading(4, 0));
  DisplaySurface& s = screen.surface();
  setPixel(s, 10, 10, 2);
  s.textCursor = {5, 7};
  s.lastPoint = {3, 4};
  s.drawColor = 1;
  s.textColor = 2;
  s.macro.angleDegrees = 90;
  screen.setScreenMode(ModeArgs::leading(1));
  EXPECT_EQ(pixelAt(s, 10, 10), 2);
  EXPECT_EQ(s.textCursor, (TextCursor{5, 7}));
  EXPECT_EQ(s.backgroundColor, 4);
  EXPECT_EQ(s.paletteSelect, 0);
  EXPECT_FALSE(s.brightPalette);
  EXPECT_EQ(s.lastPoint, (Point{160, 100}));
  EXPECT_EQ(s.drawColor, 3);
  EXPECT_EQ(s.textColor, 3);
  EXPECT_EQ(s.macro.angleDegrees, 0);
}

// What decides about clearing is the adapter mode, not the mode number: both calls ask for mode 1,
// yet the second moves from kGraphics320Mono to kGraphics320 and loses the pixel and the chosen
// colours.
TEST(SetScreenMode, ColourSwitchZeroIsAnotherAdapterModeAndClears) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  screen.setScreenMode(ModeArgs::leading(1));
  screen.setColors(ColourArgs::leading(4, 0));
  setPixel(screen.surface(), 10, 10, 2);
  screen.setScreenMode(ModeArgs::leading(1, 0));
  const DisplaySurface& s = screen.surface();
  EXPECT_EQ(s.adapterMode, adapter::kGraphics320);
  EXPECT_FALSE(s.colorBurstOff);
  EXPECT_TRUE(allPixels(s, 0));
  EXPECT_EQ(s.backgroundColor, 0);
  EXPECT_EQ(s.paletteSelect, 1);
  EXPECT_TRUE(s.brightPalette);
}

// Fixes the order inside setScreenMode: the adapter mode is switched and the screen cleared first,
// then the pages are tested, and the macro angle is reset last. A caller that catches this error 5
// is therefore already in the new mode, with the old angle.
TEST(SetScreenMode, PageErrorComesAfterTheSwitch) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  screen.setScreenMode(ModeArgs::leading(1));
  setPixel(screen.surface(), 10, 10, 2);
  screen.surface().macro.angleDegrees = 45;
  EXPECT_EQ(errorOf([&] { screen.setScreenMode(ModeArgs::leading(1, 0, 1)); }), 5);
  const DisplaySurface& s = screen.surface();
  EXPECT_EQ(s.adapterMode, adapter::kGraphics320);
  EXPECT_TRUE(allPixels(s, 0));
  EXPECT_EQ(s.drawColor, 3);
  EXPECT_EQ(s.activePage, 0);
  EXPECT_EQ(s.macro.angleDegrees, 45);  // the failing call stopped before the angle
  // A visible page alone is tested the same way.
  EXPECT_EQ(errorOf([&] {
              ModeArgs a;
              a.value = {1, 0, 0, 1};
              // Marks the first and the last of the four values as given. The two zeros between
              // them count as absent, so the error can come from the visible page alone.
              a.presence = 0b1001;
              screen.setScreenMode(a);
            }),
            5);
}

// Unlike a bad page, a bad mode is refused before anything is touched: the adapter mode, the pixel
// and the last point must all survive error 5.
TEST(SetScreenMode, ModesWithoutEntryOrThatTheAdapterCannotShowChangeNothing) {
  for (int mode : {3, 4, 5, 6, 7, 9, 12, 13, -1, 255}) {
    // A new screen for each number keeps one refused mode from influencing the next.
    HeadlessScreen h;
    Screen& screen = h.screen;
    screen.setScreenMode(ModeArgs::leading(1));
    setPixel(screen.surface(), 1, 1, 3);
    // Away from the centre (160, 100), where a successful call would put it, so that a partial
    // reset would show.
    screen.surface().lastPoint = {5, 5};
    EXPECT_EQ(errorOf([&] { screen.setScreenMode(ModeArgs::leading(mode)); }), 5) << mode;
    EXPECT_EQ(screen.surface().adapterMode, adapter::kGraphics320Mono) << mode;
    EXPECT_EQ(pixelAt(screen.surface(), 1, 1), 3) << mode;
    EXPECT_EQ(screen.surface().lastPoint, (Point{5, 5})) << mode;
  }
}

TEST(SetScreenMode, AbsentModeIsTakenFromTheCurrentAdapterMode) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  screen.setScreenMode(ModeArgs::leading(1, 0));
  setPixel(screen.surface(), 1, 1, 3);
  ModeArgs colourSwitchOnly;
  colourSwitchOnly.value = {0, 0, 0, 0};
  // Since the bit for the mode is clear, the 0 in value[0] is not a request for text mode; mode 1
  // is derived from kGraphics320. The pixel surviving shows that no switch took place.
  colourSwitchOnly.presence = 0b0100;
  screen.setScreenMode(colourSwitchOnly);  // mode 1 again, colour switch 0: adapter mode 4 kept
  EXPECT_EQ(screen.surface().adapterMode, adapter::kGraphics320);
  EXPECT_EQ(pixelAt(screen.surface(), 1, 1), 3);
}

// Mode 0 names no width, so it is taken from the mode being left: 40 columns after mode 1, 80
// after mode 2. The colour switch then picks the variant, and here 0 means Mono, the reverse of
// its effect in mode 1.
TEST(SetScreenMode, TextModeFollowsTheTextColumnsOfTheCurrentMode) {
  struct Case {
    int fromMode;
    int colourSwitch;
    uint8_t adapterMode;
  };
  // From the 40-column grid of the four-colour mode: 40-column text; from 80 columns: 80.
  for (const Case c : {Case{1, 0, adapter::kText40Mono}, Case{1, 1, adapter::kText40},
                       Case{2, 0, adapter::kText80Mono}, Case{2, 1, adapter::kText80}}) {
    HeadlessScreen h;
    h.screen.setScreenMode(ModeArgs::leading(c.fromMode));
    h.screen.setScreenMode(ModeArgs::leading(0, c.colourSwitch));
    EXPECT_EQ(h.screen.surface().adapterMode, c.adapterMode) << c.fromMode << "," << c.colourSwitch;
    // Text uses 16 colours, hence a mask of 15 in place of the four-colour mode's 3.
    EXPECT_EQ(h.screen.surface().colorMask, 15);
  }
}

// Out-of-range values are cut down to their low bits here rather than refused as in text mode.
// Setting colours leaves the drawing colour alone, which is why it is first moved off its default
// of 3.
TEST(SetColors, FourColourModeMasksEveryValue) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  screen.setScreenMode(ModeArgs::leading(1));
  screen.surface().drawColor = 1;
  screen.setColors(ColourArgs::leading(4, 0));
  const DisplaySurface& s = screen.surface();
  EXPECT_EQ(s.backgroundColor, 4);
  EXPECT_FALSE(s.brightPalette);
  EXPECT_EQ(s.paletteSelect, 0);
  EXPECT_EQ(s.textColor, 3);
  EXPECT_EQ(s.drawColor, 1);
  // Red background; with the colour signal off: cyan, red, white.
  EXPECT_EQ(shownColours(s), (std::array<uint8_t, 4>{4, 3, 4, 7}));

  // Four bits are kept for the background: 20 & 15 = 4.
  screen.setColors(ColourArgs::leading(20));
  EXPECT_EQ(s.backgroundColor, 4);
  // -1 & 15 = 15 for the background, 3 & 1 = 1 for the palette and 6 & 3 = 2 for the text colour.
  screen.setColors(ColourArgs::leading(-1, 3, 6));
  EXPECT_EQ(s.backgroundColor, 15);
  EXPECT_EQ(s.paletteSelect, 1);
  EXPECT_EQ(s.textColor, 2);
}

// Entry 0 is the background, whatever the palette. Brightness adds 8 to the other three, as in 2,
// 4, 6 becoming 10, 12, 14; with the colour signal off the base colours are 3, 4, 7.
TEST(ShownColours, TableOfPalettesBrightnessAndColourSignal) {
  struct Case {
    bool burstOff;
    uint8_t palette;
    bool bright;
    std::array<uint8_t, 4> colours;
  };
  const Case cases[] = {
      {false, 0, false, {9, 2, 4, 6}}, {false, 0, true, {9, 10, 12, 14}},
      {false, 1, false, {9, 3, 5, 7}}, {false, 1, true, {9, 11, 13, 15}},
      {true, 0, false, {9, 3, 4, 7}},  {true, 1, true, {9, 11, 12, 15}},
  };
  for (const Case& c : cases) {
    DisplaySurface s;
    // No palette in the table contains 9, so a background that turned up in the wrong entry would
    // be noticed.
    s.backgroundColor = 9;
    s.colorBurstOff = c.burstOff;
    s.paletteSelect = c.palette;
    s.brightPalette = c.bright;
    EXPECT_EQ(shownColours(s), c.colours) << c.burstOff << c.palette << c.bright;
  }
}

// The attribute holds the foreground in its low four bits, the background from bit 4 up and
// blinking in bit 7. Thus 17 = 16 + 1 gives 0x80 | 1 = 0x81, and foreground 2 on background 6
// gives 0x62. The third argument is the border here, but the text colour in the four-colour mode.
TEST(SetColors, TextModeRangesAndAttribute) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  screen.setColors(ColourArgs::leading(17));  // blinking blue
  EXPECT_EQ(screen.surface().textAttribute, 0x81);
  screen.setColors(ColourArgs::leading(2, 6, 9));
  EXPECT_EQ(screen.surface().textAttribute, 0x62);
  EXPECT_EQ(screen.surface().borderColor, 9);
  // Some of these pair a valid foreground of 0 with a bad later value; had the 0 been stored
  // early, the attribute would no longer be 0x62.
  for (const auto& bad : {ColourArgs::leading(32), ColourArgs::leading(0, 16),
                          ColourArgs::leading(0, 0, 16), ColourArgs::leading(-1)}) {
    EXPECT_EQ(errorOf([&] { screen.setColors(bad); }), 5);
    EXPECT_EQ(screen.surface().textAttribute, 0x62);  // tested before anything takes effect
    EXPECT_EQ(screen.surface().borderColor, 9);
  }
}

// The refusal depends on the mode alone: an empty argument list has no value that could be out of
// range.
TEST(SetColors, HighResolutionModeRefusesEvenWithoutArguments) {
  HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(2));
  EXPECT_EQ(h.screen.surface().adapterMode, adapter::kGraphics640);
  EXPECT_EQ(errorOf([&] { h.screen.setColors(ColourArgs{}); }), 5);
}

TEST(ClearScreen, GraphicsClearHomesBothCursorsAndKeepsColours) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  screen.setScreenMode(ModeArgs::leading(1));
  screen.setColors(ColourArgs::leading(4, 0));
  DisplaySurface& s = screen.surface();
  // 0xE4 is 11 10 01 00 in binary, so each byte holds one pixel of every colour and a clear that
  // missed some bits would be seen.
  std::fill_n(s.pixels.begin(), kPixelBytes, uint8_t{0xE4});
  s.lastPoint = {7, 9};
  s.textCursor = {12, 30};
  s.drawColor = 2;
  screen.clearScreen();
  EXPECT_TRUE(allPixels(s, 0));
  EXPECT_EQ(s.lastPoint, (Point{160, 100}));
  EXPECT_EQ(s.textCursor, (TextCursor{1, 1}));
  EXPECT_EQ(s.drawColor, 2);
  EXPECT_EQ(s.backgroundColor, 4);
  // Bytes past the first kPixelBytes were not filled above; the clear must leave them at 0.
  EXPECT_TRUE(std::all_of(s.pixels.begin() + kPixelBytes, s.pixels.end(),
                          [](uint8_t b) { return b == 0; }));
}

// A cell is the attribute in the high byte and the character in the low one. Colour 1 on
// background 2 makes 0x21, and a blank is 0x20, hence 0x2120. In text mode the last point stays,
// whereas a graphics clear centres it.
TEST(ClearScreen, TextClearBlanksInTheAttributeAndKeepsLastPoint) {
  HeadlessScreen h;
  Screen& screen = h.screen;
  DisplaySurface& s = screen.surface();
  screen.setColors(ColourArgs::leading(1, 2));
  s.textCells.fill(0x0741);
  s.textCursor = {10, 10};
  // A copy is needed, as s refers to the live surface that clearScreen works on.
  const Point before = s.lastPoint;
  screen.clearScreen();
  EXPECT_EQ(s.textCells[0], 0x2120);
  EXPECT_EQ(s.textCells[80 * 25 - 1], 0x2120);
  EXPECT_EQ(s.textCursor, (TextCursor{1, 1}));
  EXPECT_EQ(s.lastPoint, before);
}

// While keyLineShown is false, hideKeyLine must not touch the bottom rows or the cursor, even
// though there is something there to erase.
TEST(HideKeyLine, ChangesNothingAfterStartUp) {
  HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  DisplaySurface& s = h.screen.surface();
  std::fill_n(s.pixels.begin(), kPixelBytes, uint8_t{0xFF});
  s.textCursor = {3, 4};
  h.screen.hideKeyLine();
  EXPECT_TRUE(allPixels(s, 3));
  EXPECT_EQ(s.textCursor, (TextCursor{3, 4}));
}

TEST(HideKeyLine, ShownLineIsBlankedInTheFourColourMode) {
  HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  DisplaySurface& s = h.screen.surface();
  std::fill_n(s.pixels.begin(), kPixelBytes, uint8_t{0xFF});
  s.keyLineShown = true;
  h.screen.hideKeyLine();
  EXPECT_FALSE(s.keyLineShown);
  // The key line is the last text row, 8 pixels high: 200 - 8 = 192 is its first pixel row, and
  // row 191 above it must keep its colour.
  EXPECT_EQ(pixelAt(s, 0, 191), 3);
  EXPECT_EQ(pixelAt(s, 0, 192), 0);
  EXPECT_EQ(pixelAt(s, 319, 199), 0);
}

// On the headless platform the end of the program arrives as a thrown HeadlessEnd, which lets the
// test go on to inspect the surface. By then the start mode is back, so the drawn pixel can be
// found only in the picture the platform kept.
TEST(EndProgram, GivesBackTheStartModeBlankAndExitsWithZero) {
  HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  setPixel(h.screen.surface(), 5, 5, 3);
  try {
    h.screen.endProgram();
    FAIL() << "endProgram returned";
  } catch (const HeadlessEnd& end) {
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.kind, HeadlessEnd::Kind::exit);
  }
  const DisplaySurface& s = h.screen.surface();
  EXPECT_EQ(s.adapterMode, adapter::kText80);
  EXPECT_EQ(s.colorMask, 15);
  EXPECT_EQ(s.textColumns, 80);
  EXPECT_EQ(s.textCells[0], 0x0720);
  // The last graphics picture is what the platform kept of the run.
  ASSERT_TRUE(h.platform.lastGraphicsPicture().has_value());
  EXPECT_EQ(pixelAt(*h.platform.lastGraphicsPicture(), 5, 5), 3);
}

TEST(CheckPendingFault, FloatingPointFlagsBecomeErrors) {
#if !TAVRO_HAS_FP_FLAGS
  GTEST_SKIP() << "this platform has no floating-point exception flags to raise (WebAssembly)";
#else
  struct Case {
    int flag;
    int number;
  };
  for (const Case c : {Case{FE_OVERFLOW, 6}, Case{FE_DIVBYZERO, 11}, Case{FE_INVALID, 6}}) {
    // Flags left by earlier arithmetic would otherwise be reported in place of the one raised
    // here.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(c.flag);
    try {
      checkPendingFault(77);
      ADD_FAILURE() << "no error for flag " << c.flag;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.place(), 77);
      EXPECT_EQ(errorReportText(e), "Error " + std::to_string(c.number) + " at pgm-ctr: 77");
    }
    // FE_INEXACT is left out because raising overflow may set it too, and the check does not treat
    // it as a fault.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);  // the fault was taken
  }
  std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);  // rounding is no fault
  EXPECT_NO_THROW(checkPendingFault(1));
  std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

// Extended precision computes on the x87 unit, whose flags lie apart from those of single and
// double precision: a fault there is found as well, and taken.
TEST(CheckPendingFault, FaultsOfExtendedPrecisionToo) {
#if !TAVRO_HAS_FP_FLAGS
  GTEST_SKIP() << "this platform has no floating-point exception flags to raise (WebAssembly)";
#else
  struct Case {
    long double a, b;
    bool multiply;
    int number;
  };
  const long double huge = std::numeric_limits<long double>::max();
  // 1/0 is a division by zero, error 11; 0/0 is an invalid operation and huge * huge an overflow,
  // both error 6.
  for (const Case c : {Case{1, 0, false, 11}, Case{0, 0, false, 6}, Case{huge, huge, true, 6}}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    // Volatile operands make the calculation happen at run time; a result folded by the compiler
    // would set no flag.
    volatile long double a = c.a, b = c.b;
    volatile long double r = c.multiply ? a * b : a / b;
    (void)r;
    try {
      checkPendingFault(12);
      ADD_FAILURE() << "no error for " << static_cast<double>(c.a) << (c.multiply ? " * " : " / ")
                    << static_cast<double>(c.b);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.place(), 12);
    }
    // A second check must find nothing: reporting a fault also clears it, so it is not blamed on a
    // later place.
    EXPECT_NO_THROW(checkPendingFault(13));
  }
  std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

// The check of a step that computed in single precision reads only the status where single
// precision flags its faults; each of them is found there, and taken.
TEST(CheckPendingFault, FaultsOfSinglePrecisionByItsOwnCheck) {
#if !TAVRO_HAS_FP_FLAGS
  GTEST_SKIP() << "this platform has no floating-point exception flags to raise (WebAssembly)";
#else
  struct Case {
    float a, b;
    bool multiply;
    int number;
  };
  const float huge = std::numeric_limits<float>::max();
  for (const Case c : {Case{1, 0, false, 11}, Case{0, 0, false, 6}, Case{huge, huge, true, 6}}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile float a = c.a, b = c.b;
    volatile float r = c.multiply ? a * b : a / b;
    (void)r;
    try {
      // The template argument selects the narrower check, which suffices because the operands and
      // the result are all float.
      checkPendingFault<fault::Precision::single>(21);
      ADD_FAILURE() << "no error for " << c.a << (c.multiply ? " * " : " / ") << c.b;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.place(), 21);
    }
    // This is the general check, so it also shows that the narrower one cleared the fault and did
    // not merely report it.
    EXPECT_NO_THROW(checkPendingFault(22));
  }
  // The flags belong to the thread and outlive the test, so they are cleared for whatever runs
  // next.
  std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

}  // namespace
}  // namespace tavro
