// Block capture and placement on the packed picture, whole bytes at a time.
#include "screen/blocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "screen/block_rows.h"
#include "screen/rounding.h"
#include "screen/screen.h"

namespace tavro {
namespace {

// The point conversion of both operations, inlined into them: as a call, its small result went
// through the stack in pieces and cost the flight loop a stalled load on every placement.
[[gnu::always_inline]] inline Screen::ResolvedPoint resolveOn(DisplaySurface& s, float x, float y,
                                                              bool relative) {
  const std::optional<int16_t> py = roundSingleToInt16(y);
  const std::optional<int16_t> px = roundSingleToInt16(x);
  if (!px || !py) return {s.lastPoint, false};  // nothing representable to store
  Point p{*px, *py};
  if (relative) {
    p.x = static_cast<int16_t>(static_cast<uint16_t>(p.x) + static_cast<uint16_t>(s.lastPoint.x));
    p.y = static_cast<int16_t>(static_cast<uint16_t>(p.y) + static_cast<uint16_t>(s.lastPoint.y));
  }
  s.lastPoint = p;  // a refused point still becomes the last point
  const int sx = p.x + s.viewportOrigin.x;
  const int sy = p.y + s.viewportOrigin.y;
  const Window& w = s.graphicsWindow;
  const bool inside = w.left <= sx && sx <= w.right && w.top <= sy && sy <= w.bottom;
  return {{static_cast<int16_t>(sx), static_cast<int16_t>(sy)}, inside};
}

}  // namespace

Screen::ResolvedPoint Screen::resolvePoint(float x, float y, bool relative) {
  return resolveOn(surface_, x, y, relative);
}

void Screen::captureBlock(float x1, float y1, float x2, float y2, int relativeFlags,
                          std::span<uint8_t> storage) {
  // Blocks are stored in the packed form of the four-colour mode; the 640 x 200 mode has no
  // block format here, so it refuses them like the text modes.
  if (!isFourColourMode(surface_)) raise(error::kIllegalCall);
  const ResolvedPoint second = resolveOn(surface_, x2, y2, (relativeFlags & 1) != 0);
  if (!second.usable) raise(error::kIllegalCall);
  const ResolvedPoint first = resolveOn(surface_, x1, y1, (relativeFlags & 2) != 0);
  if (!first.usable) raise(error::kIllegalCall);

  const int left = std::min(first.point.x, second.point.x);
  const int right = std::max(first.point.x, second.point.x);
  const int top = std::min(first.point.y, second.point.y);
  const int bottom = std::max(first.point.y, second.point.y);
  const auto width = static_cast<unsigned>(right - left + 1);
  const auto height = static_cast<unsigned>(bottom - top + 1);
  const std::size_t needed = blockBytes(width, height);
  if (needed > 0xFFFF || storage.size() < needed) raise(error::kIllegalCall);

  storage[0] = static_cast<uint8_t>(width);
  storage[1] = static_cast<uint8_t>(width >> 8);
  storage[2] = static_cast<uint8_t>(height);
  storage[3] = static_cast<uint8_t>(height >> 8);
  const std::size_t rowBytes = blockRowBytes(width);
  const unsigned shift = 2 * static_cast<unsigned>(left % 4);
  const auto tailMask = static_cast<uint8_t>(0xFFu << (8 * rowBytes - 2 * width));
  uint8_t* out = storage.data() + kBlockHeaderBytes;
  for (int y = top; y <= bottom; ++y, out += rowBytes) {
    // Two screen bytes at a time bring the rectangle's first pixel into the top bits; the byte
    // after the row's end is read but masked away (the picture has slack after its last row).
    const uint8_t* in = surface_.pixels.data() + y * kBytesPerRow + left / 4;
    for (std::size_t k = 0; k < rowBytes; ++k) {
      const unsigned pair = static_cast<unsigned>(in[k] << 8 | in[k + 1]);
      out[k] = static_cast<uint8_t>(pair >> (8 - shift));
    }
    out[rowBytes - 1] &= tailMask;
  }
}

void Screen::captureBlock(float x1, float y1, float x2, float y2, int relativeFlags,
                          BlockStorage& storage) {
  captureBlock(x1, y1, x2, y2, relativeFlags, storage.writableBytes());
}

namespace {

// A placement that passed its checks, and the bytes it writes.
struct CheckedPlacement {
  BlockRows rows;
  BlockAction action;
  std::size_t writtenBytes() const { return rows.height * ((rows.shift + 2 * rows.width + 7) / 8); }
};

// The checks of a placement, in their order; raises the first that fails. Empty when the block
// covers no pixel: then nothing changes, wherever it is placed.
[[gnu::always_inline]] inline std::optional<CheckedPlacement> checkPlacement(
    const Screen& screen, DisplaySurface& surface, float x, float y,
    std::span<const uint8_t> storage, int action) {
  if (!isFourColourMode(surface)) screen.raise(error::kIllegalCall);
  const Screen::ResolvedPoint at = resolveOn(surface, x, y, (action & kRelativePlacement) != 0);
  if (!at.usable) screen.raise(error::kIllegalCall);
  if (storage.empty()) screen.raise(error::kIllegalCall);
  // A storage too short for its own header or for the rows the header claims is refused rather
  // than read past its end; so are the action codes 5 to 127, which name no action.
  if (storage.size() < kBlockHeaderBytes) screen.raise(error::kIllegalCall);
  const unsigned w = blockWidth(storage);
  const unsigned h = blockHeight(storage);
  if (blockBytes(w, h) > storage.size()) screen.raise(error::kIllegalCall);
  const int code = action & 0x7F;
  if (code > static_cast<int>(BlockAction::copyInverted)) screen.raise(error::kIllegalCall);
  if (w == 0 || h == 0) return std::nullopt;
  const Window& win = surface.graphicsWindow;
  const int farX = at.point.x + static_cast<int>(w) - 1;
  const int farY = at.point.y + static_cast<int>(h) - 1;
  if (farX < win.left || farX > win.right || farY < win.top || farY > win.bottom) {
    screen.raise(error::kIllegalCall);
  }
  return CheckedPlacement{{surface.pixels.data() + at.point.y * kBytesPerRow + at.point.x / 4,
                           storage.data() + kBlockHeaderBytes, storage.data() + storage.size(), w,
                           h, 2 * static_cast<unsigned>(at.point.x % 4)},
                          static_cast<BlockAction>(code)};
}

}  // namespace

void Screen::placeBlock(float x, float y, std::span<const uint8_t> storage, int action) {
  const std::optional<CheckedPlacement> p = checkPlacement(*this, surface_, x, y, storage, action);
  if (!p) return;
  placeBlockRows(kFastestRowLoop, p->action, p->rows);
  platform_.surfaceWritten(p->writtenBytes());
}

void Screen::placeBlockChecked(float x, float y, const BlockStorage& storage, int action) {
  const std::optional<CheckedPlacement> p =
      checkPlacement(*this, surface_, x, y, storage.bytes(), action);
  if (!p) return;
  storage.preparedRows().place(p->action, p->rows.screen, p->rows.shift);
  platform_.surfaceWritten(p->writtenBytes());
}

}  // namespace tavro
