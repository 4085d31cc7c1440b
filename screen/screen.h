// The screen layer: the one display surface and every operation on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/platform.h"
#include "screen/block_storage.h"
#include "screen/display_surface.h"
#include "screen/error.h"
#include "screen/macro_variables.h"
#include "screen/optional_args.h"
#include "screen/rounding.h"

namespace tavro {

// Owns the DisplaySurface for the whole run and shows it through the platform. Its operations
// live in files named after what they hold: modes.cpp, blocks.cpp, macro_interpreter.cpp,
// line_plot.cpp, text.cpp.
class Screen {
 public:
  // Takes over the display in the state the platform found it at start (its mode, its cursor).
  explicit Screen(Platform& platform);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  DisplaySurface& surface() { return surface_; }
  const DisplaySurface& surface() const { return surface_; }
  Platform& platform() { return platform_; }
  const Platform& platform() const { return platform_; }

  // The place in the program from which the next operations are called: the number that the
  // error report gives after "pgm-ctr:". Returns *this so that a call reads
  // screen.at(place).placeBlock(...).
  Screen& at(int place) {
    place_ = place;
    return *this;
  }
  int place() const { return place_; }
  [[noreturn]] void raise(int number) const { throw Error(number, place_); }

  // Display surface and modes.
  void setScreenMode(const ModeArgs& args);
  void setColors(const ColourArgs& args);
  void clearScreen();
  void hideKeyLine();
  // Gives the display back in the mode found at start, as the end of the program and the error
  // report do (palette, cursor, start mode).
  void giveBackDisplay();
  // Gives the display back and ends the process with exit status 0.
  [[noreturn]] void endProgram();

  // Blocks.
  struct ResolvedPoint {
    Point point;
    bool usable = false;
  };
  ResolvedPoint resolvePoint(float x, float y, bool relative);
  void captureBlock(float x1, float y1, float x2, float y2, int relativeFlags,
                    std::span<uint8_t> storage);
  void placeBlock(float x, float y, std::span<const uint8_t> storage, int action);
  // The same on a storage of the screen layer: the capture drops its prepared rows, and the
  // placement places from them (prepared at the first placement after a capture). Inline, below.
  void captureBlock(float x1, float y1, float x2, float y2, int relativeFlags,
                    BlockStorage& storage);
  void placeBlock(float x, float y, const BlockStorage& storage, int action);

  // Drawing macros.
  void drawMacro(std::string_view text);
  MacroVariables& variables() { return variables_; }

  // Lines.
  void plotLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour,
                uint16_t style = 0xFFFF);

  // Text at the text cursor: glyph cells in the four-colour mode, character cells (with
  // textAttribute) in the text modes; error 5 in the 640 x 200 mode. No byte is a control code.
  void printText(std::string_view text);
  void endLine();

 private:
  // placeBlock on a storage of the screen layer through every check in its order, preparing the
  // rows at the first placement after a capture: what the inline placement hands on.
  void placeBlockChecked(float x, float y, const BlockStorage& storage, int action);
  void loadModeParameters();
  void switchAdapterMode(uint8_t adapterMode);

  Platform& platform_;
  DisplaySurface surface_;
  MacroVariables variables_;
  int place_ = 0;
};

// The flight loop's placements, inline: a storage whose rows are prepared, at a point that passes
// every check. The checks are made here in one go before anything changes; whatever fails one
// (or has no prepared rows yet, or lies beyond the 16-bit range) goes the whole way through
// placeBlockChecked, which raises the error after storing lastPoint as the order of the checks
// has it.
[[gnu::always_inline]] inline void Screen::placeBlock(float x, float y, const BlockStorage& storage,
                                                      int action) {
  const PreparedRows& rows = storage.prepared_;
  const int code = action & 0x7F;
  if (rows.ready() && isFourColourMode(surface_) && withinInt16(x) && withinInt16(y) &&
      code <= static_cast<int>(BlockAction::copyInverted)) [[likely]] {
    Point p{roundWithinInt16(x), roundWithinInt16(y)};
    if ((action & kRelativePlacement) != 0) {
      p.x = static_cast<int16_t>(static_cast<uint16_t>(p.x) +
                                 static_cast<uint16_t>(surface_.lastPoint.x));
      p.y = static_cast<int16_t>(static_cast<uint16_t>(p.y) +
                                 static_cast<uint16_t>(surface_.lastPoint.y));
    }
    const int sx = p.x + surface_.viewportOrigin.x;
    const int sy = p.y + surface_.viewportOrigin.y;
    const Window& w = surface_.graphicsWindow;
    // The point inside the window and the far corner too (a prepared block is never empty).
    if (w.left <= sx && sx + rows.widthLess1() <= w.right && w.top <= sy &&
        sy + rows.heightLess1() <= w.bottom && (sx | sy) >= 0) [[likely]] {
      surface_.lastPoint = p;
      const auto ux = static_cast<unsigned>(sx);
      const unsigned shift = 2 * (ux % 4);
      rows.place(static_cast<BlockAction>(code),
                 surface_.pixels.data() + static_cast<unsigned>(sy) * kBytesPerRow + ux / 4, shift);
      platform_.surfaceWritten(rows.writtenBytes(shift));
      return;
    }
  }
  placeBlockChecked(x, y, storage, action);
}

}  // namespace tavro
