// Display modes, colours, clearing, and giving the display back at the end.
#include <algorithm>
#include <cstdlib>

#include "pc/bits.h"
#include "screen/screen.h"
#include "screen/text.h"

namespace tavro {
namespace {

// The mode number that an absent mode argument takes from the current adapter mode.
int16_t modeNumberOf(uint8_t adapterMode) {
  if (adapterMode == adapter::kGraphics320 || adapterMode == adapter::kGraphics320Mono) return 1;
  if (adapterMode == adapter::kGraphics640) return 2;
  return 0;
}

bool isText40(uint8_t adapterMode) {
  return adapterMode == adapter::kText40Mono || adapterMode == adapter::kText40;
}

uint16_t blankCell(uint8_t attribute) {
  return static_cast<uint16_t>(attribute << 8 | ' ');
}

}  // namespace

Screen::Screen(Platform& platform) : platform_(platform) {
  platform_.attach(surface_);
  // The display is left in the mode it is in; its parameters are loaded, the colours of drawing
  // stay 0 until a mode is set.
  const DisplayStart start = platform_.displayStart();
  surface_.adapterMode = start.adapterMode;
  surface_.startMode = start.adapterMode;
  surface_.screenMode = modeNumberOf(start.adapterMode);
  surface_.colorBurstOff = start.adapterMode == adapter::kGraphics320Mono;
  loadModeParameters();
  surface_.drawColor = 0;
  surface_.textColor = 0;
  surface_.textAttribute = 7;
  surface_.borderColor = 0;
  surface_.keyLineShown = false;
  surface_.textCells.fill(blankCell(7));
  surface_.textCursor = start.cursor;
  // A cursor on the bottom row: rows 1 to 24 scroll up by one, and the cursor goes to the start
  // of row 24.
  if (surface_.textCursor.row >= surface_.textRows) scrollTextCells(surface_);
}

void Screen::loadModeParameters() {
  DisplaySurface& s = surface_;
  switch (s.adapterMode) {
    case adapter::kGraphics320:
    case adapter::kGraphics320Mono:
      s.colorMask = 3;
      s.pictureWidth = kScreenWidth;
      s.pictureHeight = kScreenHeight;
      s.textColumns = kPictureTextColumns;
      s.highestPage = 0;
      s.aspectXtoY = bitCast<float>(0x3F555555u);  // 5/6
      s.aspectYtoX = bitCast<float>(0x3F99999Au);  // 6/5
      break;
    case adapter::kGraphics640:
      s.colorMask = 1;
      s.pictureWidth = kWideScreenWidth;
      s.pictureHeight = kScreenHeight;
      s.textColumns = kTextColumnsMax;
      s.highestPage = 0;
      s.aspectXtoY = 5.0f / 12.0f;
      s.aspectYtoX = 12.0f / 5.0f;
      break;
    default:  // text: 16 colours, eight pages of 40 columns or four of 80
      s.colorMask = 15;
      s.textColumns = isText40(s.adapterMode) ? kTextColumnsMax / 2 : kTextColumnsMax;
      s.pictureWidth = static_cast<int16_t>(s.textColumns * kGlyphPixels);
      s.pictureHeight = kScreenHeight;
      s.highestPage = isText40(s.adapterMode) ? 7 : 3;
      s.aspectXtoY = bitCast<float>(0x3F555555u);
      s.aspectYtoX = bitCast<float>(0x3F99999Au);
      break;
  }
  s.textRows = kTextRowsMax;
  s.graphicsWindow = {0, static_cast<int16_t>(s.pictureWidth - 1), 0,
                      static_cast<int16_t>(s.pictureHeight - 1)};
  s.viewportOrigin = {0, 0};
  s.lastPoint = {static_cast<int16_t>(s.pictureWidth / 2),
                 static_cast<int16_t>(s.pictureHeight / 2)};
}

void Screen::switchAdapterMode(uint8_t adapterMode) {
  platform_.switchMode(adapterMode);
  DisplaySurface& s = surface_;
  s.adapterMode = adapterMode;
  s.pixels.fill(0);
  s.textCells.fill(blankCell(7));
  // The adapter's default colour state.
  s.backgroundColor = 0;
  s.paletteSelect = 1;
  s.brightPalette = true;
  s.textAttribute = 7;
  s.borderColor = 0;
  s.textCursor = {1, 1};
  s.activePage = 0;
  s.visiblePage = 0;
  s.colorBurstOff = adapterMode == adapter::kGraphics320Mono;
}

void Screen::setScreenMode(const ModeArgs& args) {
  DisplaySurface& s = surface_;
  const int16_t mode = args.has(0) ? args.value[0] : modeNumberOf(s.adapterMode);
  const int16_t colorSwitch = args.has(1) ? args.value[1] : (mode == 1 ? 1 : 0);

  // The adapter mode. This platform presents a colour graphics adapter: no monochrome card, no
  // Hercules card, and none of the adapter modes of the later cards (0Dh and above).
  uint8_t chosen = 0;
  switch (mode) {
    case 0:
      chosen = static_cast<uint8_t>((s.textColumns == 40 ? 0 : 2) + (colorSwitch != 0 ? 1 : 0));
      break;
    case 1:
      chosen = colorSwitch == 0 ? adapter::kGraphics320 : adapter::kGraphics320Mono;
      break;
    case 2:
      chosen = adapter::kGraphics640;
      break;
    default:
      // 3 (no Hercules card), 4 to 6, above 12 and negative numbers are no modes; 7 to 12 are
      // modes this adapter cannot show. Nothing has changed yet.
      raise(error::kIllegalCall);
  }

  if (chosen != s.adapterMode) switchAdapterMode(chosen);
  s.screenMode = mode;
  loadModeParameters();
  s.drawColor = s.colorMask;
  s.textColor = s.colorMask;

  // Pages, tested after the switch has taken effect.
  const auto page = [&](int i) {
    return static_cast<uint16_t>(args.value[static_cast<size_t>(i)]);
  };
  if ((args.has(2) && page(2) > s.highestPage) || (args.has(3) && page(3) > s.highestPage)) {
    platform_.surfaceWritten(0);
    raise(error::kIllegalCall);
  }
  if (args.has(2)) s.activePage = s.visiblePage = static_cast<uint8_t>(page(2));
  if (args.has(3)) s.visiblePage = static_cast<uint8_t>(page(3));

  s.macro.angleDegrees = 0;
  platform_.surfaceWritten(0);
}

void Screen::setColors(const ColourArgs& args) {
  DisplaySurface& s = surface_;
  const auto arg = [&](int i) { return static_cast<uint16_t>(args.value[static_cast<size_t>(i)]); };
  if (isFourColourMode(s)) {
    if (args.has(0)) {
      s.backgroundColor = static_cast<uint8_t>(arg(0) & 15);
      s.brightPalette = false;
    }
    if (args.has(1)) s.paletteSelect = static_cast<uint8_t>(arg(1) & 1);
    if (args.has(2)) s.textColor = static_cast<uint16_t>(arg(2) & 3);
  } else if (isGraphicsMode(s)) {
    raise(error::kIllegalCall);  // the 640 x 200 mode has no colours to choose
  } else {
    // Text modes: every argument is tested, as an unsigned number, before any takes effect.
    if ((args.has(0) && arg(0) > 31) || (args.has(1) && arg(1) > 15) ||
        (args.has(2) && arg(2) > 15)) {
      raise(error::kIllegalCall);
    }
    if (args.has(0)) {
      const bool blinking = arg(0) >= 16;
      const unsigned foreground = blinking ? arg(0) - 16u : arg(0);
      s.textAttribute =
          static_cast<uint8_t>((s.textAttribute & 0x70u) | foreground | (blinking ? 0x80u : 0u));
    }
    if (args.has(1)) {
      s.textAttribute = static_cast<uint8_t>((s.textAttribute & 0x8Fu) | ((arg(1) * 16u) & 0x70u));
    }
    if (args.has(2)) s.borderColor = static_cast<uint8_t>(arg(2));
  }
  platform_.surfaceWritten(0);
}

void Screen::clearScreen() {
  DisplaySurface& s = surface_;
  if (isGraphicsMode(s)) {
    // The graphics window is always the whole picture, so the clear is the whole picture.
    std::fill_n(s.pixels.begin(), kPixelBytes, uint8_t{0});
    s.lastPoint = {static_cast<int16_t>(s.pictureWidth / 2),
                   static_cast<int16_t>(s.pictureHeight / 2)};
    s.textCursor = {1, 1};
    platform_.surfaceWritten(kPixelBytes);
    return;
  }
  const auto columns = static_cast<long>(s.textColumns);
  const long rows = s.keyLineShown ? kTextRowsMax - 1 : kTextRowsMax;
  std::fill_n(s.textCells.begin(), columns * rows, blankCell(s.textAttribute));
  s.textCursor = {1, 1};
  platform_.surfaceWritten(0);
}

void Screen::hideKeyLine() {
  DisplaySurface& s = surface_;
  const bool wasShown = s.keyLineShown;
  s.keyLineShown = false;
  if (!wasShown) return;
  // Blank the bottom text row as if blanks were printed across it.
  if (isFourColourMode(s)) {
    constexpr int kRowBytes = kGlyphPixels * kBytesPerRow;
    std::fill_n(s.pixels.begin() + (kTextRowsMax - 1) * kRowBytes, kRowBytes, uint8_t{0});
    platform_.surfaceWritten(kRowBytes);
  } else {
    std::fill_n(s.textCells.begin() + (kTextRowsMax - 1) * s.textColumns, s.textColumns,
                blankCell(s.textAttribute));
    platform_.surfaceWritten(0);
  }
}

void Screen::giveBackDisplay() {
  DisplaySurface& s = surface_;
  // The colour graphics adapter has no programmable palette registers to reload, and the cursor
  // shape found at start was never changed; so what remains is the mode found at start.
  if (s.adapterMode != s.startMode) {
    switchAdapterMode(s.startMode);
    s.screenMode = modeNumberOf(s.startMode);
    loadModeParameters();
  }
  platform_.surfaceWritten(0);
}

void Screen::endProgram() {
  if (surface_.keyLineShown) hideKeyLine();
  giveBackDisplay();
  platform_.exit(0, EndReason::programEnd);
  std::abort();  // a platform's exit never returns
}

}  // namespace tavro
