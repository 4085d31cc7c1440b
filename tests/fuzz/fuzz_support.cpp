/*
 * Holds the checks that fuzz targets run after their operation, and a shared screen in mode 1.
 * Every check reports through fail, which ends the process, so a caller has no result to test. A
 * target copies the surface and clears the floating-point flags beforehand; afterwards the copy is
 * compared with the surface and the flags are read. The picture itself is not compared, since
 * drawing may change it.
 */
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless_platform.h"

namespace tavro::fuzz {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  // Aborting, rather than exiting, makes the fuzzer treat the input as a crash and keep it.
  std::abort();
}

namespace {

template <typename T>
void same(const T& a, const T& b, const char* field) {
  if (!(a == b)) fail(field);
}

}  // namespace

void checkSurface(const DisplaySurface& before, const DisplaySurface& after, Allowed allowed) {
  // Word-wide row operations may read and write back the slack after the picture, unchanged.
  if (!std::equal(after.pixels.begin() + kPixelBytes, after.pixels.end(),
                  before.pixels.begin() + kPixelBytes)) {
    fail("a byte after the picture changed");
  }
  same(before.adapterMode, after.adapterMode, "adapterMode");
  same(before.screenMode, after.screenMode, "screenMode");
  same(before.colorBurstOff, after.colorBurstOff, "colorBurstOff");
  same(before.startMode, after.startMode, "startMode");
  same(before.textCells, after.textCells, "textCells");
  same(before.backgroundColor, after.backgroundColor, "backgroundColor");
  same(before.paletteSelect, after.paletteSelect, "paletteSelect");
  same(before.brightPalette, after.brightPalette, "brightPalette");
  same(before.textAttribute, after.textAttribute, "textAttribute");
  same(before.borderColor, after.borderColor, "borderColor");
  same(before.colorMask, after.colorMask, "colorMask");
  same(before.pictureWidth, after.pictureWidth, "pictureWidth");
  same(before.pictureHeight, after.pictureHeight, "pictureHeight");
  same(before.textColumns, after.textColumns, "textColumns");
  same(before.textRows, after.textRows, "textRows");
  same(before.highestPage, after.highestPage, "highestPage");
  same(before.aspectXtoY, after.aspectXtoY, "aspectXtoY");
  same(before.aspectYtoX, after.aspectYtoX, "aspectYtoX");
  same(before.textColor, after.textColor, "textColor");
  same(before.textCursor, after.textCursor, "textCursor");
  same(before.activePage, after.activePage, "activePage");
  same(before.visiblePage, after.visiblePage, "visiblePage");
  same(before.keyLineShown, after.keyLineShown, "keyLineShown");
  same(before.graphicsWindow, after.graphicsWindow, "graphicsWindow");
  same(before.viewportOrigin, after.viewportOrigin, "viewportOrigin");
  // With pixelsOnly the drawing state must be unchanged too. Otherwise a macro may alter it, and
  // only its ranges are checked below.
  if (allowed == Allowed::pixelsOnly) {
    same(before.drawColor, after.drawColor, "drawColor");
    same(before.lastPoint, after.lastPoint, "lastPoint");
    same(before.macro.angleDegrees, after.macro.angleDegrees, "angleDegrees");
    same(before.macro.angleRadians, after.macro.angleRadians, "angleRadians");
    same(before.macro.scale, after.macro.scale, "scale");
    return;
  }
  // With a mask of 3, for example, a drawColor of 4 leaves bit 2 set and fails.
  if ((after.drawColor & ~after.colorMask) != 0) fail("drawColor beyond the colour mask");
  if (after.macro.scale < 1 || after.macro.scale > 255) fail("scale out of 1..255");
  if (after.macro.angleDegrees < -359 || after.macro.angleDegrees > 359) {
    fail("angleDegrees out of -359..359");
  }
}

void checkNoArithmeticFault() {
  // A fault that the operation turned into an error must have had its flag cleared, so a flag
  // still raised here belongs to a fault that was never reported.
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) {
    fail("an arithmetic fault flag was left raised");
  }
}

void checkErrorNumber(int number) {
  if (number != 5 && number != 6 && number != 11 && number != 201) fail("foreign error number");
}

Screen& fourColourScreen() {
  static const GlyphSet noGlyphs{};
  static HeadlessPlatform platform(noGlyphs);
  static Screen screen(platform);
  // The comma expression sets the mode once, on the first call, after platform and screen exist.
  // Later calls return the same screen as earlier use left it, so a comparison needs a copy taken
  // just before the operation.
  static const bool modeSet = (screen.setScreenMode(ModeArgs::leading(1)), true);
  (void)modeSet;
  return screen;
}

}  // namespace tavro::fuzz
