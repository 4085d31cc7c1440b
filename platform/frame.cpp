/*
 * Turns the adapter's packed pixels, or a text screen, into one colour index a pixel in indices_,
 * and notes in frame_ what differs from the frame before. The graphics take() first settles
 * whether everything must be redone, then passes rows from top to bottom to changeRow, which
 * relies on that order and brings packed_ up to date. The text take() leaves packed_ alone and
 * clears known_, so the next graphics frame is whole. Both return the same frame_, so the next
 * take overwrites an earlier result.
 */
#include "platform/frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tavro {
namespace {

// Each packed byte's pixels, the leftmost first: four of two bits, or eight of one bit.
struct Unpacking {
  std::array<std::array<uint8_t, kPixelsPerByte>, 256> four{};
  std::array<std::array<uint8_t, kWidePixelsPerByte>, 256> two{};
};
constexpr Unpacking makeUnpacking() {
  Unpacking u;
  for (int b = 0; b < 256; ++b) {
    for (int p = 0; p < kPixelsPerByte; ++p) {
      // The highest bits are the leftmost pixel: 0x1B (00 01 10 11) gives 0, 1, 2, 3.
      u.four[static_cast<std::size_t>(b)][static_cast<std::size_t>(p)] =
          static_cast<uint8_t>((b >> (6 - 2 * p)) & 0x03);
    }
    for (int p = 0; p < kWidePixelsPerByte; ++p) {
      u.two[static_cast<std::size_t>(b)][static_cast<std::size_t>(p)] =
          static_cast<uint8_t>((b >> (7 - p)) & 0x01);
    }
  }
  return u;
}
constexpr Unpacking kUnpacking = makeUnpacking();

}  // namespace

void FrameMaker::changeRow(int y, const uint8_t* now) {
  const bool wide = frame_.width == kWideScreenWidth;
  const int perByte = wide ? kWidePixelsPerByte : kPixelsPerByte;
  const int bitsPerPixel = wide ? 1 : 2;
  uint8_t* before = packed_.data() + static_cast<std::ptrdiff_t>(y) * kBytesPerRow;
  // Bytes [first, last] are unpacked again: all of them in a whole frame, else those from the
  // first that differs to the last (the others' pixels are as they were).
  int first = 0;
  int last = kBytesPerRow - 1;
  // The two scans have no bound of their own: they end because take() passes a row of a partial
  // frame only after memcmp found a difference in it.
  if (!frame_.whole) {
    // Where in the row the indices differ, to the pixel.
    while (before[first] == now[first]) ++first;
    while (before[last] == now[last]) --last;
    const auto firstBits = static_cast<uint8_t>(before[first] ^ now[first]);
    const auto lastBits = static_cast<uint8_t>(before[last] ^ now[last]);
    // With four pixels a byte, if only byte 2 differs, from 0x1B to 0x1F, the XOR is 0x04: left is
    // 8 + 5 / 2 = 10 and right is 8 + 4 - 2 / 2 = 11, so just pixel 10.
    const int left = first * perByte + std::countl_zero(firstBits) / bitsPerPixel;
    const int right = last * perByte + perByte - std::countr_zero(lastBits) / bitsPerPixel;
    PixelRect& r = frame_.changed;
    if (r.empty()) {
      r = {left, y, right, y + 1};
    } else {
      r = {std::min(r.left, left), r.top, std::max(r.right, right), y + 1};
    }
  }
  // Only after the comparison above, which needs the old bytes.
  std::memcpy(before + first, now + first, static_cast<std::size_t>(last + 1 - first));
  uint8_t* out = indices_.data() + static_cast<std::ptrdiff_t>(y) * frame_.width + first * perByte;
  for (int i = first; i <= last; ++i, out += perByte) {
    if (wide) {
      std::memcpy(out, kUnpacking.two[now[i]].data(), kWidePixelsPerByte);
    } else {
      std::memcpy(out, kUnpacking.four[now[i]].data(), kPixelsPerByte);
    }
  }
  // Adjoining rows share a span: rows 4, 5 and 9 give {4, 6} and {9, 10}.
  if (!frame_.changedRows.empty() && frame_.changedRows.back().end == y) {
    frame_.changedRows.back().end = y + 1;
  } else {
    frame_.changedRows.push_back({y, y + 1});
  }
}

const Frame& FrameMaker::take(const VideoState& s) {
  const int width = pictureWidth(s);
  std::array<uint8_t, 4> colours = pictureColours(s);
  for (uint8_t& c : colours) c &= 15u;
  // Must come before frame_ is overwritten below, as it still holds the previous width and
  // colours.
  frame_.whole = !known_ || width != frame_.width || s.adapterMode != adapterMode_ ||
                 colours != frame_.colours;
  frame_.width = width;
  frame_.height = kScreenHeight;
  frame_.colourCount = s.adapterMode == adapter::kGraphics640 ? 2 : 4;
  frame_.colours = colours;
  for (std::size_t i = 0; i < colours.size(); ++i) frame_.rgb[i] = rgbOfColour(colours[i]);
  indices_.resize(static_cast<std::size_t>(width) * kScreenHeight);
  // Taken again each time, since the resize may have moved the buffer.
  frame_.indices = indices_.data();
  frame_.changedRows.clear();
  frame_.changed = {};
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* now = s.pixels.data() + static_cast<std::ptrdiff_t>(y) * kBytesPerRow;
    const bool differs =
        frame_.whole || std::memcmp(packed_.data() + static_cast<std::ptrdiff_t>(y) * kBytesPerRow,
                                    now, kBytesPerRow) != 0;
    if (differs) changeRow(y, now);
  }
  // changeRow leaves the rectangle alone in a whole frame.
  if (frame_.whole) frame_.changed = {0, 0, width, kScreenHeight};
  adapterMode_ = s.adapterMode;
  known_ = true;
  return frame_;
}

const Frame& FrameMaker::take(const TextScreen& text, const GlyphSet& glyphs) {
  const int width = text.pixelWidth();
  const int height = text.pixelHeight();
  indices_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Glyph& g =
          glyphs.glyph[text.codeAt(y / TextScreen::kCellPixels, x / TextScreen::kCellPixels)];
      const int bits = g[static_cast<std::size_t>(y % TextScreen::kCellPixels)];
      indices_[static_cast<std::size_t>(y * width + x)] =
          static_cast<uint8_t>((bits >> (7 - x % TextScreen::kCellPixels)) & 1);
    }
  }
  frame_.width = width;
  frame_.height = height;
  frame_.indices = indices_.data();
  frame_.colourCount = 2;
  // Index 0 is the paper, from the attribute's high four bits, and index 1 the ink, from the low
  // four.
  frame_.colours = {static_cast<uint8_t>(TextScreen::kAttribute >> 4),
                    static_cast<uint8_t>(TextScreen::kAttribute & 15u), 0, 0};
  for (std::size_t i = 0; i < frame_.colours.size(); ++i) {
    frame_.rgb[i] = rgbOfColour(frame_.colours[i]);
  }
  frame_.whole = true;
  frame_.changedRows.assign(1, {0, height});
  frame_.changed = {0, 0, width, height};
  known_ = false;  // the pixels kept are not this picture's
  return frame_;
}

}  // namespace tavro
